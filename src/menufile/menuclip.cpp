#include "menuclip.h"

#include "menufile.h"
#include "nodetag.h"
#include "quotedtext.h"
#include "filefailure.h"
#include "linereader.h"
#include "windows1252.h"

#include <vector>

namespace {

const QString privateHeader = QStringLiteral("Menüeditor-Einträge 1");

Outcome refusedLine(qsizetype lineNumber, const QString &reason)
{
    return Outcome::failure(
        QStringLiteral("Zeile %1 des eingefügten Textes: %2 Nichts wurde eingefügt.").arg(lineNumber).arg(reason));
}

// The outline number of each entry in turn, as the menu file's writer counts them: "1" for the
// first, ".1" appended for a first child, the last number raised for a sibling.
class OutlineCounter
{
public:
    // The entries must be well formed: each at most one level below the one before.
    void step(int level)
    {
        const auto depth = size_t(level) + 1;
        Q_ASSERT(depth <= m_counts.size() + 1);
        if (depth > m_counts.size()) {
            if (!m_number.isEmpty())
                m_number.append(u'.');
            m_starts.push_back(m_number.size());
            m_counts.push_back(0);
        } else {
            m_starts.resize(depth);
            m_counts.resize(depth);
        }
        m_number.truncate(m_starts.back());
        m_number.append(QString::number(++m_counts.back()));
    }
    const QString &number() const { return m_number; }

private:
    QString m_number;
    // Where each level's number starts in m_number, and how far it has counted.
    std::vector<qsizetype> m_starts;
    std::vector<int> m_counts;
};

QStringView functionIn(const QString &tag)
{
    const qsizetype bar = tag.indexOf(u'|');
    return bar < 0 ? QStringView() : QStringView(tag).sliced(bar + 1);
}

void appendEscaped(QString &out, QStringView text)
{
    for (const QChar c : text) {
        if (c == u'\\' || c == u'|' || c == u'\r' || c == u'\n')
            out += QStringLiteral("\\%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            out += c;
    }
}

// The escapes of appendEscaped read back; false for a "\" without two hexadecimal digits.
bool unescaped(QStringView text, QString &out)
{
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        bool ok = false;
        const uint code = i + 2 < text.size() ? text.sliced(i + 1, 2).toUInt(&ok, 16) : 0;
        if (!ok)
            return false;
        out += QChar(char16_t(code));
        i += 2;
    }
    return true;
}

QString describedCharacter(QStringView text, qsizetype position)
{
    const QStringView character = Windows1252::characterAt(text, position);
    const char32_t codePoint = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                                     : character[0].unicode();
    return QStringLiteral("„%1“ (U+%2)")
        .arg(character, QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0'));
}

// Why a text of a pasted entry cannot be stored, or an empty text when it can.
QString unstorableReason(QStringView text, const QString &what, bool isEntryText)
{
    if (text.contains(u'\r') || text.contains(u'\n'))
        return QStringLiteral("%1 enthält einen Zeilenumbruch, den die Menüdatei nicht aufnehmen kann.").arg(what);
    if (isEntryText && text.contains(u'|'))
        return QStringLiteral("%1 enthält ein „|“, das die Menüdatei nicht aufnehmen kann.").arg(what);
    if (text.contains(QChar(u'\0')))
        return QStringLiteral("%1 enthält ein Nullzeichen (U+0000), das kein Text ist.").arg(what);
    const qsizetype unencodable = Windows1252::firstUnencodable(text);
    if (unencodable >= 0)
        return QStringLiteral("%1 enthält das Zeichen %2, das es in Windows-1252 nicht gibt.")
            .arg(what, describedCharacter(text, unencodable));
    return QString();
}

// The entries read so far, checked as they come: storable texts, no jump of levels, and
// no more than the menu file may hold.
class PastedEntries
{
public:
    explicit PastedEntries(MenuOutline &outline) : m_outline(outline) {}

    Outcome add(qsizetype lineNumber, int level, QStringView text, QStringView function)
    {
        const int previous = m_outline.isEmpty() ? -1 : m_outline.entries.back().level;
        if (level > previous + 1)
            return refusedLine(lineNumber, QStringLiteral("Die Zeile steht %1 Ebenen tiefer als die Zeile davor; ein "
                                                          "Eintrag steht höchstens eine Ebene unter dem davor.")
                                               .arg(level - previous));
        QString reason = unstorableReason(text, QStringLiteral("Der Text"), true);
        if (reason.isEmpty())
            reason = unstorableReason(function, QStringLiteral("Die Funktion"), false);
        if (!reason.isEmpty())
            return refusedLine(lineNumber, reason);
        // An outline number of a level takes at least two characters more than the level above.
        m_bytes += 2 * qint64(level) + 1 + text.size() + function.size() + 4;
        if (m_bytes > menuFileByteLimit)
            return refusedLine(lineNumber,
                               QStringLiteral("Bis hierher wäre die Menüdatei der eingefügten Einträge allein größer "
                                              "als %1; so viel nimmt der Baum nicht auf.")
                                   .arg(FileFailure::byteBound(menuFileByteLimit)));
        QString tag;
        tag.reserve(function.size() + 1);
        tag.append(u'|').append(function);
        m_outline.entries.push_back({level, text.toString(), std::move(tag)});
        return Outcome::success();
    }

private:
    MenuOutline &m_outline;
    qint64 m_bytes = 0;
};

struct LineFormLine
{
    QStringView number;
    QStringView text;
    QStringView function;
    bool hasBar = false;
};

// A line of the menu file: the outline number, "-", the text, and from the first "|" on the
// function text, as the menu file's reader splits it.
bool splitLineForm(QStringView line, LineFormLine &parts)
{
    const qsizetype dash = line.indexOf(u'-');
    if (dash < 0 || !isOutlineNumber(line.first(dash)))
        return false;
    parts.number = line.first(dash);
    const QStringView rest = line.sliced(dash + 1);
    const qsizetype bar = rest.indexOf(u'|');
    parts.hasBar = bar >= 0;
    parts.text = bar < 0 ? rest : rest.first(bar);
    parts.function = bar < 0 ? QStringView() : rest.sliced(bar + 1);
    return true;
}

bool isBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

bool readsAsLineForm(QStringView text)
{
    LineReader lines(text);
    while (!lines.atEnd()) {
        const QStringView line = lines.nextLine();
        if (isBlank(line))
            continue;
        LineFormLine parts;
        return splitLineForm(line, parts) && parts.hasBar;
    }
    return false;
}

// The menu file's line form: the levels from the outline numbers, the first line's standing
// for level 0; a child's number must continue its parent's.
Outcome readLineForm(QStringView text, PastedEntries &entries)
{
    LineReader lines(text);
    std::vector<QStringView> numbers;
    qsizetype baseDots = -1;
    while (!lines.atEnd()) {
        const QStringView line = lines.nextLine();
        if (isBlank(line))
            continue;
        LineFormLine parts;
        if (!splitLineForm(line, parts))
            return refusedLine(lines.lineNumber(), QStringLiteral("Die Zeile %1 liest sich nicht als Eintrag der "
                                                                  "Menüdatei („Gliederungsnummer-Text|Funktion“).")
                                                       .arg(QuotedText::quoted(line)));
        const qsizetype dots = parts.number.count(u'.');
        if (baseDots < 0)
            baseDots = dots;
        if (dots < baseDots)
            return refusedLine(lines.lineNumber(),
                               QStringLiteral("Die Gliederungsnummer %1 steht höher als die der ersten Zeile.")
                                   .arg(QuotedText::quoted(parts.number)));
        const auto level = int(dots - baseDots);
        if (level > 0 && size_t(level) <= numbers.size()) {
            const QStringView parent = parts.number.first(parts.number.lastIndexOf(u'.'));
            if (parent != numbers[size_t(level) - 1])
                return refusedLine(lines.lineNumber(),
                                   QStringLiteral("Zu %1 steht der übergeordnete Eintrag %2 nicht in den Zeilen davor.")
                                       .arg(QuotedText::quoted(parts.number), QuotedText::quoted(parent)));
        }
        if (Outcome added = entries.add(lines.lineNumber(), level, parts.text, parts.function); !added)
            return added;
        numbers.resize(size_t(level));
        numbers.push_back(parts.number);
    }
    return Outcome::success();
}

QStringView indentationOf(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
        ++i;
    return line.first(i);
}

// Any other text: one entry a line, one level deeper for a line indented further than the one
// before, and for one indented less the level whose indentation it repeats.
Outcome readIndentedLines(QStringView text, PastedEntries &entries)
{
    LineReader lines(text);
    std::vector<QStringView> indentations;
    while (!lines.atEnd()) {
        const QStringView line = lines.nextLine();
        if (isBlank(line))
            continue;
        const QStringView indentation = indentationOf(line);
        if (indentations.empty()) {
            indentations.push_back(indentation);
        } else if (indentation.size() > indentations.back().size() && indentation.startsWith(indentations.back())) {
            indentations.push_back(indentation);
        } else {
            while (!indentations.empty() && indentations.back() != indentation)
                indentations.pop_back();
            if (indentations.empty())
                return refusedLine(lines.lineNumber(),
                                   QStringLiteral("Die Einrückung der Zeile passt zu keiner Ebene der Zeilen davor."));
        }
        const QStringView body = line.sliced(indentation.size()).trimmed();
        const qsizetype bar = body.indexOf(u'|');
        const QStringView entryText = bar < 0 ? body : body.first(bar).trimmed();
        const QStringView function = bar < 0 ? QStringView() : body.sliced(bar + 1).trimmed();
        if (Outcome added = entries.add(lines.lineNumber(), int(indentations.size()) - 1, entryText, function); !added)
            return added;
    }
    return Outcome::success();
}

Outcome readPrivateLines(QStringView text, PastedEntries &entries)
{
    LineReader lines(text);
    if (lines.atEnd() || lines.nextLine() != privateHeader)
        return refusedLine(1, QStringLiteral("Die Daten sind keine Einträge des Menüeditors."));
    QString entryText;
    QString function;
    while (!lines.atEnd()) {
        const QStringView line = lines.nextLine();
        const qsizetype space = line.indexOf(u' ');
        const qsizetype bar = line.indexOf(u'|');
        bool levelRead = false;
        const int level = space > 0 ? line.first(space).toInt(&levelRead) : 0;
        if (!levelRead || level < 0 || bar < space || !unescaped(line.sliced(space + 1, bar - space - 1), entryText)
            || !unescaped(line.sliced(bar + 1), function))
            return refusedLine(lines.lineNumber(), QStringLiteral("Die Zeile ist kein Eintrag des Menüeditors."));
        if (Outcome added = entries.add(lines.lineNumber(), level, entryText, function); !added)
            return added;
    }
    return Outcome::success();
}

template <typename Read>
Outcome readInto(MenuOutline &outline, Read read)
{
    outline.entries.clear();
    PastedEntries entries(outline);
    Outcome outcome = refusedWhenOutOfMemory([&] { return read(entries); });
    if (!outcome)
        outline.entries.clear();
    return outcome;
}

} // namespace

namespace MenuClip {

Outcome plainText(const MenuOutline &outline, QString &text)
{
    return refusedWhenOutOfMemory([&] {
        qint64 size = 0;
        OutlineCounter sized;
        for (const OutlineEntry &entry : outline.entries) {
            sized.step(entry.level);
            size += sized.number().size() + entry.text.size() + functionIn(entry.tag).size() + 3;
            if (size > menuFileByteLimit)
                return Outcome::failure(
                    QStringLiteral("Die Einträge wären als Text größer als %1 und kommen nicht als Text in die "
                                   "Zwischenablage.")
                        .arg(FileFailure::byteBound(menuFileByteLimit)));
        }
        QString lines;
        lines.reserve(qsizetype(size));
        OutlineCounter counter;
        for (const OutlineEntry &entry : outline.entries) {
            counter.step(entry.level);
            lines.append(counter.number()).append(u'-').append(entry.text).append(u'|');
            lines.append(functionIn(entry.tag)).append(u'\n');
        }
        text = std::move(lines);
        return Outcome::success();
    });
}

QByteArray privateForm(const MenuOutline &outline)
{
    QString text = privateHeader + u'\n';
    for (const OutlineEntry &entry : outline.entries) {
        text.append(QString::number(entry.level)).append(u' ');
        appendEscaped(text, entry.text);
        text.append(u'|');
        appendEscaped(text, functionIn(entry.tag));
        text.append(u'\n');
    }
    return text.toUtf8();
}

Outcome readPastedText(QStringView text, MenuOutline &outline)
{
    // A text copied from a file that a text editor marked as Unicode may start with the mark.
    if (text.startsWith(QChar(0xFEFF)))
        text = text.sliced(1);
    return readInto(outline, [text](PastedEntries &entries) {
        return readsAsLineForm(text) ? readLineForm(text, entries) : readIndentedLines(text, entries);
    });
}

Outcome readPrivateForm(QByteArrayView bytes, MenuOutline &outline)
{
    return readInto(outline, [bytes](PastedEntries &entries) {
        const QString text = QString::fromUtf8(bytes);
        return readPrivateLines(text, entries);
    });
}

} // namespace MenuClip
