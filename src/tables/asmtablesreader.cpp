#include "asmtablesreader.h"

#include "export/bytelist.h"
#include "model/quotedtext.h"
#include "textfile/linereader.h"
#include "textfile/windows1252.h"

#include <array>

namespace {

enum class Table { None, Entrys, Text, CmdPos, Cmd };

struct TableLabel
{
    QStringView label;
    QStringView directive;
    Table table;
};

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

QStringView withoutSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

Outcome refused(int lineNumber, const QString &reason)
{
    return Outcome::failure(QStringLiteral("Zeile %1: %2").arg(lineNumber).arg(reason));
}

Outcome refusedAt(int lineNumber, qsizetype column, const QString &reason)
{
    return Outcome::failure(QStringLiteral("Zeile %1, Spalte %2: %3").arg(lineNumber).arg(column + 1).arg(reason));
}

// A number as the assembler reads it, any value above FFFFh as 10000h; anything else is a
// symbol.
bool readNumber(QStringView token, quint32 &value)
{
    const qint32 number = assemblerNumber(token, 0xFFFF);
    if (number < 0)
        return false;
    value = quint32(number);
    return true;
}

class TableReader
{
public:
    explicit TableReader(DeviceTables &tables) : m_tables(tables) {}

    Outcome readLine(QStringView line, int lineNumber)
    {
        const qsizetype start = skipBlanks(line, 0);
        if (start == line.size() || line[start] == u';')
            return Outcome::success();
        qsizetype end = start;
        while (end < line.size() && isWordCharacter(line[end]))
            ++end;
        const QStringView word = line.sliced(start, end - start);
        if (end < line.size() && line[end] == u':')
            return startTable(line, lineNumber, word, end + 1);
        if (m_table == Table::None)
            return refused(lineNumber, QStringLiteral("Erwartet wird „MenueEntrys:“ mit „DB“ und den Textlängen."));
        if (word.compare(currentLabel().directive, Qt::CaseInsensitive) != 0 || (end < line.size() && !isBlank(line[end])))
            return refusedAt(lineNumber, start,
                             QStringLiteral("Erwartet wird eine weitere „%1“-Zeile der Tabelle „%2“ oder %3.")
                                 .arg(currentLabel().directive, currentLabel().label, nextLabelName()));
        return readOperands(line, lineNumber, end);
    }

    Outcome finish() const
    {
        if (m_next < int(tableOrder.size()))
            return Outcome::failure(QStringLiteral("Die Tabelle „%1“ fehlt.").arg(tableOrder[size_t(m_next)].label));
        return Outcome::success();
    }

private:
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
        const qsizetype start = skipBlanks(line, afterColon);
        if (start == line.size() || line[start] == u';')
            return Outcome::success();
        const qsizetype directiveEnd = start + 2;
        const QStringView directive = currentLabel().directive;
        if (line.sliced(start).left(2).compare(directive, Qt::CaseInsensitive) != 0
            || (directiveEnd < line.size() && !isBlank(line[directiveEnd])))
            return refusedAt(lineNumber, start,
                             QStringLiteral("Erwartet wird „%1“ hinter „%2:“.").arg(directive, label));
        return readOperands(line, lineNumber, directiveEnd);
    }

    Outcome readOperands(QStringView line, int lineNumber, qsizetype directiveEnd)
    {
        // The one blank behind the directive belongs to the directive, so that the operands
        // are what the export wrote behind "DB ".
        const qsizetype start = std::min(directiveEnd + 1, line.size());
        const QStringView operands = line.sliced(start);
        if (m_table == Table::Cmd)
            return readCommands(operands, lineNumber);
        if (m_table == Table::Entrys)
            return readByteValues(operands, start, lineNumber, m_tables.menueEntrys);
        if (m_table == Table::CmdPos)
            return readByteValues(operands, start, lineNumber, m_tables.menueCmdPos);
        const ByteList list = assembleByteList(operands);
        if (!list.ok())
            return refusedAt(lineNumber, start + std::max<qsizetype>(list.errorPosition, 0), list.error);
        m_tables.textLines.push_back({lineNumber, operands.toString(), m_tables.menueText.size(), list.bytes.size()});
        m_tables.menueText += list.bytes;
        return Outcome::success();
    }

    // Text lengths and entry counts. The export writes a value whose first digit is a letter
    // without a leading 0 (C8h), which an assembler takes for a label; it is read as the
    // value meant, and kept so that the check can point to it.
    Outcome readByteValues(QStringView operands, qsizetype start, int lineNumber, QByteArray &values)
    {
        qsizetype position = 0;
        for (;;) {
            const qsizetype comma = operands.indexOf(u',', position);
            const qsizetype end = comma < 0 ? operands.size() : comma;
            const QStringView value = trimmedBlanks(operands.sliced(position, end - position));
            quint32 number = 0;
            const bool letterFirst = !value.isEmpty() && !value.front().isDigit() && readNumber(QString(u'0') + value.toString(), number);
            if (!letterFirst && !readNumber(value, number))
                return refusedAt(lineNumber, start + skipBlanks(operands, position),
                                 QStringLiteral("%1 ist kein Bytewert.").arg(QuotedText::quoted(value)));
            if (number > 255)
                return refusedAt(lineNumber, start + skipBlanks(operands, position),
                                 QStringLiteral("%1 ist größer als 255.").arg(QuotedText::quoted(value)));
            if (letterFirst)
                m_tables.labelLikeValues.push_back({lineNumber, value.toString()});
            values += char(number);
            if (comma < 0)
                return Outcome::success();
            position = comma + 1;
        }
    }

    Outcome readCommands(QStringView operands, int lineNumber)
    {
        MenuCommandLine commandLine{lineNumber, qsizetype(m_tables.menueCmd.size()), 0};
        qsizetype position = 0;
        for (;;) {
            qsizetype comma = operands.indexOf(u',', position);
            const qsizetype end = comma < 0 ? operands.size() : comma;
            MenuCommand command;
            // The export keeps tabs around a routine; an assembler skips them before a number.
            const QStringView text = withoutSpaces(operands.sliced(position, end - position));
            quint32 value = 0;
            if (readNumber(trimmedBlanks(text), value)) {
                if (value > 0xFFFF)
                    return refused(lineNumber,
                                   QStringLiteral("Der Wert %1 passt nicht in ein Wort.")
                                       .arg(QuotedText::quoted(text)));
                command.isNumber = true;
                command.value = quint16(value);
            }
            command.text = text.toString();
            m_tables.menueCmd.push_back(std::move(command));
            ++commandLine.count;
            if (comma < 0)
                break;
            position = comma + 1;
        }
        m_tables.commandLines.push_back(commandLine);
        return Outcome::success();
    }

    DeviceTables &m_tables;
    Table m_table = Table::None;
    int m_next = 0;
};

} // namespace

Outcome readDeviceTables(QByteArrayView bytes, DeviceTables &tables)
{
    tables = DeviceTables();
    const QString text = Windows1252::decode(bytes);
    TableReader reader(tables);
    // A line ends at CR LF, LF or a CR alone, as in the menu file, so that no CR reaches a
    // text or a command that a recovered menu file would have to hold.
    LineReader lines(text);
    while (!lines.atEnd()) {
        const QStringView line = lines.nextLine();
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

bool looksLikeAsmFile(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    const QByteArrayView rest = bytes.sliced(i);
    return rest.startsWith(";") || rest.startsWith("MenueEntrys");
}
