#include "asmtablesreader.h"

#include "asmoperand.h"
#include "bytelist.h"
#include "quotedtext.h"
#include "linereader.h"
#include "windows1252.h"

#include <algorithm>
#include <array>

namespace {

enum class Table { None, Entrys, Text, CmdPos, Cmd };

struct TableLabel
{
    QStringView label;
    QStringView directive;
    Table table;
};

// The order here is the order the file must keep, since m_next walks through this array. Labels
// are compared with their case, directives without.
constexpr std::array<TableLabel, 4> tableOrder{{
    {u"MenueEntrys", u"DB", Table::Entrys},
    {u"MenueText", u"DB", Table::Text},
    {u"MenueCmdPos", u"DB", Table::CmdPos},
    {u"MenueCmd", u"DW", Table::Cmd},
}};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

qsizetype skipBlanks(QStringView line, qsizetype position)
{
    while (position < line.size() && isBlank(line[position]))
        ++position;
    return position;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'?' || c == u'@' || c == u'$';
}

// The result is a view into the same characters, which lets callers subtract the data pointers to
// find its column. Text of blanks alone gives an empty view at its end.
QStringView trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

Outcome refused(int lineNumber, const QString &reason)
{
    return Outcome::failure(QStringLiteral("Zeile %1: %2").arg(lineNumber).arg(reason));
}

// Columns count from 0 inside the reader and from 1 in messages; the one is added here and in
// fault, so callers pass the plain index.
Outcome refusedAt(int lineNumber, qsizetype column, const QString &reason)
{
    return Outcome::failure(QStringLiteral("Zeile %1, Spalte %2: %3").arg(lineNumber).arg(column + 1).arg(reason));
}

// The comments the export writes itself; others are the user's.
const QStringView exportComments[] = {
    u"; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)",
    u"; Menütexte",
    u"; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)",
    u"; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine",
};

// The line up to a ";" outside quotes, which begins a comment; start is where the comment
// begins, or -1. bytes are the line's bytes: a line without a ";" has no comment, and its
// quotes need not be read for one.
QStringView withoutComment(QStringView line, QByteArrayView bytes, qsizetype &start)
{
    start = bytes.contains(';') ? commentStart(line) : -1;
    return start < 0 ? line : line.first(start);
}

// The words a DW operand of known value gives: a number one, a text one for every two bytes.
void appendWords(const AsmOperand &operand, QByteArrayView text, std::vector<MenuCommand> &commands)
{
    if (operand.kind != AsmOperand::Kind::Text) {
        commands.push_back({text, true, operand.word()});
        return;
    }
    const QByteArray bytes = operand.bytes();
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto low = quint8(bytes[i]);
        const auto high = i + 1 < bytes.size() ? quint8(bytes[i + 1]) : quint8(0);
        commands.push_back({text, true, quint16(low | high << 8)});
    }
}

class TableReader
{
public:
    explicit TableReader(DeviceTables &tables) : m_tables(tables) {}

    // bytes: a line of source. The grammar reads characters; each line is decoded into one
    // string kept for the next, and what the tables keep of it are views into bytes.
    Outcome readLine(QByteArrayView bytes, int lineNumber)
    {
        m_lineBytes = bytes;
        m_line.resize(bytes.size());
        Windows1252::decodeTo(m_line.data(), bytes);
        const QStringView fullLine = m_line;
        qsizetype comment = -1;
        const QStringView line = withoutComment(fullLine, bytes, comment);
        m_commentColumn = comment + 1;
        if (comment >= 0
            && std::find(std::begin(exportComments), std::end(exportComments), fullLine.sliced(comment))
                   == std::end(exportComments))
            ++m_tables.handComments;
        const qsizetype start = skipBlanks(line, 0);
        if (start == line.size())
            return Outcome::success();
        qsizetype end = start;
        while (end < line.size() && isWordCharacter(line[end]))
            ++end;
        const QStringView word = line.sliced(start, end - start);
        if (end < line.size() && line[end] == u':')
            return startTable(line, lineNumber, word, end + 1);
        if (m_table == Table::None)
            return refused(lineNumber, QStringLiteral("Erwartet wird „MenueEntrys:“ mit „DB“ und den Textlängen."));
        if (word.compare(currentLabel().directive, Qt::CaseInsensitive) != 0
            || (end < line.size() && !isBlank(line[end])))
            return refusedAt(lineNumber, start,
                             QStringLiteral("Erwartet wird eine weitere „%1“-Zeile der Tabelle „%2“ oder %3.")
                                 .arg(currentLabel().directive, currentLabel().label, nextLabelName()));
        return readOperands(line, lineNumber, end);
    }

    Outcome finish()
    {
        // m_next is also the number of labels seen, so it points at the first missing table. A
        // label without any values still counts as seen.
        if (m_next < int(tableOrder.size()))
            return Outcome::failure(QStringLiteral("Die Tabelle „%1“ fehlt.").arg(tableOrder[size_t(m_next)].label));
        m_tables.computeOffsets();
        return Outcome::success();
    }

private:
    // Valid only once a label has been read, since m_next is 0 before that; readLine tests for
    // Table::None first.
    const TableLabel &currentLabel() const { return tableOrder[size_t(m_next - 1)]; }

    QString nextLabelName() const
    {
        return m_next < int(tableOrder.size()) ? QStringLiteral("die Marke „%1:“").arg(tableOrder[size_t(m_next)].label)
                                               : QStringLiteral("das Ende der Datei");
    }

    Outcome startTable(QStringView line, int lineNumber, QStringView label, qsizetype afterColon)
    {
        if (m_next >= int(tableOrder.size()) || label != tableOrder[size_t(m_next)].label) {
            const QString expected = m_next < int(tableOrder.size())
                                         ? QStringLiteral("die Marke „%1:“").arg(tableOrder[size_t(m_next)].label)
                                         : QStringLiteral("keine weitere Marke");
            return refused(lineNumber, QStringLiteral("Erwartet wird %1, nicht %2.")
                                           .arg(expected, QuotedText::quoted(label.toString() + u':')));
        }
        m_table = tableOrder[size_t(m_next)].table;
        ++m_next;
        if (m_table == Table::Entrys)
            m_tables.entrysLine = lineNumber;
        else if (m_table == Table::CmdPos)
            m_tables.cmdPosLine = lineNumber;
        reserveTable(line);
        const qsizetype start = skipBlanks(line, afterColon);
        if (start == line.size())
            return Outcome::success();
        const qsizetype directiveEnd = start + 2;
        const QStringView directive = currentLabel().directive;
        if (line.sliced(start).left(2).compare(directive, Qt::CaseInsensitive) != 0
            || (directiveEnd < line.size() && !isBlank(line[directiveEnd])))
            return refusedAt(lineNumber, start,
                             QStringLiteral("Erwartet wird „%1“ hinter „%2:“.").arg(directive, label));
        return readOperands(line, lineNumber, directiveEnd);
    }

    // The tables read so far say how large the next one is, each length in MenueEntrys and
    // each count in MenueCmdPos; the rest of the file bounds it, a text byte taking at least a
    // character and a command two.
    void reserveTable(QStringView line)
    {
        const qsizetype rest = m_tables.source.size() - (rawOf(line) - m_tables.source.constData());
        const auto sum = [](const QByteArray &values) {
            qsizetype total = 0;
            for (const char value : values)
                total += quint8(value);
            return total;
        };
        if (m_table == Table::Text)
            m_tables.menueText.reserve(std::min(sum(m_tables.menueEntrys), rest));
        else if (m_table == Table::Cmd)
            m_tables.menueCmd.reserve(size_t(std::min(sum(m_tables.menueCmdPos), rest / 2)));
    }

    Outcome readOperands(QStringView line, int lineNumber, qsizetype directiveEnd)
    {
        // The one blank behind the directive belongs to the directive, so that the operands
        // are what the export wrote behind "DB ".
        const qsizetype start = std::min(directiveEnd + 1, line.size());
        const QStringView operands = line.sliced(start);
        if (m_table == Table::Cmd)
            return readCommands(operands, start, lineNumber);
        if (m_table == Table::Entrys)
            return readByteValues(operands, start, lineNumber, m_tables.menueEntrys);
        if (m_table == Table::CmdPos)
            return readByteValues(operands, start, lineNumber, m_tables.menueCmdPos);
        const qsizetype first = m_tables.menueText.size();
        if (!appendByteList(operands, rawOf(operands), m_tables.menueText, m_failure))
            return refusedAt(lineNumber, start + std::max<qsizetype>(m_failure.errorPosition, 0), m_failure.error);
        m_tables.textLines.push_back({lineNumber, bytesOf(operands), first, m_tables.menueText.size() - first});
        return Outcome::success();
    }

    // Text lengths and entry counts. The export once wrote a value whose first digit is a
    // letter without a leading 0 (C8h), which an assembler takes for a label; it is read as the
    // value meant, and kept so that the check can point to it.
    Outcome readByteValues(QStringView operands, qsizetype start, int lineNumber, QByteArray &values)
    {
        if (appendByteList(operands, rawOf(operands), values, m_failure))
            return Outcome::success();
        ByteList list = std::move(m_failure);
        // Each value with a letter first gets its 0, all in one copy of the line, so that a
        // position in the line is the position read less the 0s put in before it.
        QString patched;
        std::vector<qsizetype> zeros;
        qsizetype copied = 0;
        forEachOperand(operands, [&](QStringView operand, qsizetype position) {
            const QStringView value = trimmedBlanks(operand);
            if (value.isEmpty() || !value.front().isLetter() || value.size() > 64
                || readOperand(QString(u'0') + value.toString()).kind != AsmOperand::Kind::Number)
                return;
            const qsizetype at = position + (value.data() - operand.data());
            patched += operands.sliced(copied, at - copied);
            patched += u'0';
            copied = at;
            zeros.push_back(at);
            m_tables.labelLikeValues.push_back({lineNumber, value.toString()});
        });
        if (zeros.empty())
            return refusedAt(lineNumber, start + list.errorPosition, list.error);
        patched += operands.sliced(copied);
        list = assembleByteList(patched);
        if (!list.ok()) {
            qsizetype position = list.errorPosition;
            for (size_t i = 0; i < zeros.size() && zeros[i] + qsizetype(i) < list.errorPosition; ++i)
                --position;
            return refusedAt(lineNumber, start + position, list.error);
        }
        values += list.bytes;
        return Outcome::success();
    }

    // Records a fault without stopping the reading. The size of menueCmd is stored as the place of
    // the command concerned, so this has to be called before that command is appended.
    void fault(int lineNumber, qsizetype column, QString message)
    {
        m_tables.operandFaults.push_back(
            {lineNumber, column + 1, std::move(message), qsizetype(m_tables.menueCmd.size())});
    }

    // Each operand gives the words the assembler writes for it; one that gives none or other
    // than one is a fault where it stands. An empty operand between commas, or one no assembler
    // reads, stands for the one word meant, so that the later commands keep their places.
    Outcome readCommands(QStringView operands, qsizetype start, int lineNumber)
    {
        MenuCommandLine commandLine{lineNumber, qsizetype(m_tables.menueCmd.size()), 0, m_commentColumn};
        splitOperands(operands, m_operands);
        const OperandList &list = m_operands;
        if (list.unclosedQuote >= 0)
            fault(
                lineNumber, start + list.unclosedQuote,
                QStringLiteral("Das Anführungszeichen %1 wird nicht geschlossen; der Assembler liest die Zeile nicht.")
                    .arg(quoteName(operands[list.unclosedQuote])));
        const qsizetype count = qsizetype(list.operands.size());
        for (qsizetype i = 0; i < count; ++i) {
            const OperandList::Operand &operand = list.operands[size_t(i)];
            // The export keeps tabs around a routine; an assembler skips them.
            const QStringView text = withoutSurroundingSpaces(operand.text);
            const QStringView value = trimmedBlanks(text);
            const qsizetype column = start + operand.position + (value.data() - operand.text.data());
            if (value.isEmpty()) {
                const bool onlyOperand = count == 1 && list.unclosedQuote < 0;
                const bool trailing = i == count - 1 && i > 0 && list.unclosedQuote < 0;
                if (onlyOperand)
                    fault(lineNumber, column, QStringLiteral("Die „DW“-Zeile hat kein Kommando."));
                else if (trailing)
                    fault(lineNumber, column,
                          QStringLiteral("Nach dem letzten Komma fehlt ein Kommando; ein "
                                         "Assembler lehnt die Zeile ab oder schreibt ein Wort mehr."));
                else if (i < count - 1 || list.unclosedQuote < 0)
                    fault(lineNumber, column,
                          QStringLiteral("Das Kommando fehlt; kein Assembler liest ein leeres "
                                         "Kommando."));
                if (!onlyOperand && !trailing && (i < count - 1 || list.unclosedQuote < 0))
                    m_tables.menueCmd.push_back({QByteArrayView(), false, 0});
                continue;
            }
            // The export writes the same placeholder for every entry without a routine. The
            // bytes are compared, as the one before stood on a line decoded before.
            const QByteArrayView written = bytesOf(text);
            if (bytesOf(value) == m_lastUnknown) {
                m_tables.menueCmd.push_back({written, false, 0});
                continue;
            }
            const AsmOperand read = readOperand(value);
            switch (read.kind) {
            case AsmOperand::Kind::Number:
                if (!read.fitsWord())
                    fault(lineNumber, column,
                          QStringLiteral("Der Wert %1 passt nicht in ein Wort.").arg(QuotedText::quoted(value)));
                appendWords(read, written, m_tables.menueCmd);
                break;
            case AsmOperand::Kind::Text:
                if (!read.isKnownWord()) {
                    const qsizetype words = (read.byteCount + 1) / 2;
                    fault(lineNumber, column,
                          QStringLiteral("Der Text %1 ergibt %2 statt eines: jedes spätere Kommando der Tabelle "
                                         "verschiebt sich. Als Wert passen ein oder zwei Zeichen.")
                              .arg(QuotedText::quoted(value))
                              .arg(words == 0 ? QStringLiteral("kein Wort") : QStringLiteral("%1 Wörter").arg(words)));
                }
                appendWords(read, written, m_tables.menueCmd);
                break;
            case AsmOperand::Kind::Unknown:
                m_lastUnknown = bytesOf(value);
                m_tables.menueCmd.push_back({written, false, 0});
                break;
            case AsmOperand::Kind::Unreadable:
                fault(lineNumber, column + std::max<qsizetype>(read.errorPosition, 0),
                      QStringLiteral("%1 ist kein Kommando, wie es das Gerät braucht: %2 %3")
                          .arg(QuotedText::quoted(value), read.error, commandAdvice()));
                m_tables.menueCmd.push_back({written, false, 0});
                break;
            }
        }
        commandLine.count = qsizetype(m_tables.menueCmd.size()) - commandLine.first;
        m_tables.commandLines.push_back(commandLine);
        return Outcome::success();
    }

    // Where a part of the decoded line stands in the line's bytes.
    const char *rawOf(QStringView text) const { return m_lineBytes.data() + (text.data() - m_line.constData()); }
    QByteArrayView bytesOf(QStringView text) const { return QByteArrayView(rawOf(text), text.size()); }

    DeviceTables &m_tables;
    QByteArrayView m_lineBytes;
    QString m_line;
    // Kept from line to line for their room.
    ByteList m_failure;
    OperandList m_operands;
    // The last operand that depends on a name: read alike again.
    QByteArrayView m_lastUnknown;
    qsizetype m_commentColumn = 0;
    Table m_table = Table::None;
    // Index in tableOrder of the label expected next; 4 when all have been read.
    int m_next = 0;
};

} // namespace

namespace {

QByteArrayView withoutUtf8Mark(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

} // namespace

Outcome readDeviceTables(const QByteArray &bytes, DeviceTables &tables)
{
    tables = DeviceTables();
    tables.source = bytes;
    // The assembler copies a UTF-8 file's bytes as they stand, so its texts are read byte for
    // byte as well; only the mark goes.
    const QByteArrayView raw = withoutUtf8Mark(tables.source);
    TableReader reader(tables);
    // A line ends at CR LF, LF or a CR alone, as in the menu file, so that no CR reaches a
    // text or a command that a recovered menu file would have to hold.
    ByteLineReader lines(raw);
    while (!lines.atEnd()) {
        const QByteArrayView line = lines.nextLine();
        if (Outcome read = reader.readLine(line, int(lines.lineNumber())); !read) {
            tables = DeviceTables();
            return read;
        }
    }
    if (Outcome finished = reader.finish(); !finished) {
        tables = DeviceTables();
        return finished;
    }
    return Outcome::success();
}

// Looks only at the first characters behind the mark, blanks and line breaks, so a yes does not
// promise that readDeviceTables accepts the file. The label must have its exact case, and an empty
// file gives false.
bool looksLikeAsmFile(QByteArrayView bytes)
{
    bytes = withoutUtf8Mark(bytes);
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    const QByteArrayView rest = bytes.sliced(i);
    return rest.startsWith(";") || rest.startsWith("MenueEntrys");
}
