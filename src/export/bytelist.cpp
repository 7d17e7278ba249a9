#include "bytelist.h"

#include "asmoperand.h"
#include "quotedtext.h"
#include "windows1252.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Where the list goes wrong, kept as views so that a list that is fine costs no string.
struct Scan
{
    QString error;
    qsizetype position = -1;
    bool ok() const { return error.isEmpty(); }
};

bool isBlankOnly(QStringView text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

qsizetype firstNonBlank(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    return i;
}

QString missingOperand(bool first, bool beforeComma)
{
    if (!first)
        return QStringLiteral("Nach dem Komma fehlt ein Operand.");
    return beforeComma ? QStringLiteral("Vor dem ersten Komma fehlt ein Operand.")
                       : QStringLiteral("Die Liste enthält keinen Operanden.");
}

bool isName(QStringView text)
{
    if (text.isEmpty() || !(text.front().isLetter() || text.front() == u'_' || text.front() == u'.'))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; });
}

// Why a value is followed by more without a comma: named by the value the assembler would stop at.
QString noCommaAfter(QStringView value)
{
    const AsmOperand read = readOperand(value);
    const QString shown = QuotedText::quoted(value);
    if (read.kind == AsmOperand::Kind::Text)
        return value.front() == u'\'' ? QStringLiteral("Nach dem Text in Apostrophen %1 folgt kein Komma.").arg(shown)
                                      : QStringLiteral("Nach dem Text %1 folgt kein Komma.").arg(shown);
    return QStringLiteral("Nach dem Bytewert %1 folgt kein Komma.").arg(shown);
}

// Reads one operand of the list, handing its bytes to sink.
template <typename Sink>
Scan scanOperand(QStringView text, qsizetype position, Sink &sink)
{
    const qsizetype start = position + firstNonBlank(text);
    // A text in ' or " alone, as every entry of MenueText is, gives its characters' bytes: read
    // without the whole reader, in the codec's own pass.
    const QStringView trimmed = text.sliced(start - position).trimmed();
    if (trimmed.size() >= 2 && (trimmed.front() == u'\'' || trimmed.front() == u'"')
        && trimmed.back() == trimmed.front() && endOfQuoted(trimmed, 0) == trimmed.size()) {
        const QStringView inner = trimmed.sliced(1, trimmed.size() - 2);
        if (const qsizetype bad = sink.characters(inner); bad >= 0)
            return {QStringLiteral("Das Zeichen „%1“ gibt es in Windows-1252 nicht.")
                        .arg(Windows1252::characterAt(inner, bad)),
                    start + 1 + bad};
        return {};
    }
    const AsmOperand operand = readOperand(text);
    switch (operand.kind) {
    case AsmOperand::Kind::Text:
        if (const qsizetype bad = Windows1252::firstUnencodable(operand.quoted); bad >= 0)
            return {QStringLiteral("Das Zeichen „%1“ gibt es in Windows-1252 nicht.")
                        .arg(Windows1252::characterAt(operand.quoted, bad)),
                    start + bad};
        sink.text(operand);
        return {};
    case AsmOperand::Kind::Number:
        if (operand.value > 255)
            return {QStringLiteral("Der Bytewert %1 ist größer als 255.")
                        .arg(QuotedText::quoted(text.sliced(start - position).trimmed())),
                    start};
        if (!operand.fitsByte())
            return {QStringLiteral("Der Bytewert %1 ist kleiner als -256; ein Byte fasst ihn nicht.")
                        .arg(QuotedText::quoted(text.sliced(start - position).trimmed())),
                    start};
        sink.byte(char(operand.value));
        return {};
    case AsmOperand::Kind::Unknown:
    case AsmOperand::Kind::Unreadable:
        break;
    }
    if (isName(trimmed))
        return {QStringLiteral("%1 ist ein Name, kein Bytewert; ein Bytewert steht als Zahl (0Dh, 13, 0x0D) oder als "
                               "Zeichen in Anführungszeichen.")
                    .arg(QuotedText::quoted(trimmed)),
                start};
    if (operand.kind == AsmOperand::Kind::Unknown)
        return {QStringLiteral("%1 hängt von einem Namen ab, dessen Wert erst der Assembler kennt; ein Bytewert "
                               "steht als Zahl (0Dh, 13) oder als Zeichen in Anführungszeichen.")
                    .arg(QuotedText::quoted(trimmed)),
                start};
    if (operand.missingOperator)
        return {noCommaAfter(text.first(operand.errorPosition).trimmed()), position + operand.errorPosition};
    return {operand.error, position + std::max<qsizetype>(operand.errorPosition, 0)};
}

// Walks the operands once, handing the bytes of each to sink.
template <typename Sink>
Scan scan(QStringView operands, Sink &sink)
{
    Scan result;
    qsizetype unclosedQuote = -1;
    qsizetype comment = -1;
    bool first = true;
    bool more = false;
    QStringView last;
    forEachOperand(
        operands,
        [&](QStringView text, qsizetype position) {
        if (!result.ok())
            return;
        const qsizetype end = position + text.size();
        more = end < operands.size() && operands[end] == u',';
        if (isBlankOnly(text)) {
            // The blanks before a quote never closed are that quote's fault.
            if (unclosedQuote < 0)
                result = {missingOperand(first, more), position + text.size()};
        } else {
            result = scanOperand(text, position, sink);
            last = text.trimmed();
        }
        first = false;
        },
        &comment, &unclosedQuote);
    if (!result.ok())
        return result;
    // A quote right behind a value opens no text of its own: the value lacks its comma.
    if (unclosedQuote >= 0 && !last.isEmpty() && last.end() == operands.begin() + unclosedQuote)
        return {noCommaAfter(last), unclosedQuote};
    if (unclosedQuote >= 0)
        return {operands[unclosedQuote] == u'\''
                    ? QStringLiteral("Ein Text in Apostrophen wird nicht geschlossen.")
                    : QStringLiteral("Ein Text in %1 wird nicht geschlossen.").arg(quoteName(operands[unclosedQuote])),
                unclosedQuote};
    if (comment >= 0)
        return {QStringLiteral("Das Semikolon außerhalb von Anführungszeichen beginnt einen Kommentar; als Zeichen "
                               "steht es in Anführungszeichen („';'“)."),
                comment};
    return result;
}

// Each sink takes the characters of a quoted text (giving where one has no byte, or -1), the
// bytes of any other text, and byte values.
struct ByteCollector
{
    QByteArray bytes;
    qsizetype characters(QStringView text) { return Windows1252::appendEncoded(bytes, text); }
    void text(const AsmOperand &operand)
    {
        forEachQuotedByte(operand.quoted, [&](char byte) { bytes += byte; });
    }
    void byte(char value) { bytes += value; }
};

// A text in ' or " of a decoded file: its characters are the file's bytes, each of which has a
// character and back.
struct RawCollector
{
    QByteArray &bytes;
    const char16_t *decoded;
    const char *raw;
    qsizetype characters(QStringView text)
    {
        bytes.append(raw + (text.utf16() - decoded), text.size());
        return -1;
    }
    void text(const AsmOperand &operand)
    {
        forEachQuotedByte(operand.quoted, [&](char byte) { bytes += byte; });
    }
    void byte(char value) { bytes += value; }
};

// Every character of a quoted text checked to have a byte, and none of them half of a surrogate
// pair, each UTF-16 unit is one byte.
struct ByteCounter
{
    qsizetype count = 0;
    qsizetype characters(QStringView text)
    {
        const qsizetype bad = Windows1252::firstUnencodable(text);
        count += bad < 0 ? text.size() : 0;
        return bad;
    }
    void text(const AsmOperand &operand) { count += operand.byteCount; }
    void byte(char) { ++count; }
};

// The text the export writes for a display text: between apostrophes.
QString element(QStringView displayText)
{
    QString element;
    element.reserve(displayText.size() + 2);
    element += u'\'';
    element += displayText;
    element += u'\'';
    return element;
}

} // namespace

ByteList assembleByteList(QStringView operands)
{
    ByteCollector collector;
    Scan result = scan(operands, collector);
    ByteList list;
    if (result.ok()) {
        list.bytes = std::move(collector.bytes);
    } else {
        list.error = std::move(result.error);
        list.errorPosition = result.position;
    }
    return list;
}

qsizetype byteListLength(QStringView operands, ByteList *failure)
{
    ByteCounter counter;
    Scan result = scan(operands, counter);
    if (result.ok())
        return counter.count;
    if (failure) {
        failure->bytes.clear();
        failure->error = std::move(result.error);
        failure->errorPosition = result.position;
    }
    return -1;
}

namespace {

// The lines of texts the export writes ('Menü', 00h, 'Ein', 00h), read in the file's bytes:
// texts in apostrophes and the byte 00h, with blanks around them and a comma between. Gives
// the number of bytes, written to out where given, or -1 for anything else, which the whole
// reader takes.
qsizetype exportedTexts(const char *raw, qsizetype size, char *out)
{
    const auto blank = [&](qsizetype i) { return i < size && (raw[i] == ' ' || raw[i] == '\t'); };
    qsizetype count = 0;
    qsizetype i = 0;
    while (true) {
        while (blank(i))
            ++i;
        if (i < size && raw[i] == '\'') {
            const char *close = static_cast<const char *>(std::memchr(raw + i + 1, '\'', size_t(size - i - 1)));
            if (!close)
                return -1;
            const qsizetype length = close - raw - i - 1;
            if (out)
                std::memcpy(out + count, raw + i + 1, size_t(length));
            count += length;
            i = close - raw + 1;
        } else if (i + 3 <= size && raw[i] == '0' && raw[i + 1] == '0' && raw[i + 2] == 'h') {
            if (out)
                out[count] = 0;
            ++count;
            i += 3;
        } else {
            return -1;
        }
        while (blank(i))
            ++i;
        if (i == size)
            return count;
        if (raw[i] != ',')
            return -1;
        ++i;
    }
}

// Checked and counted first, so that the table grows once a line.
bool appendExportedTexts(const char *raw, qsizetype size, QByteArray &bytes)
{
    const qsizetype count = exportedTexts(raw, size, nullptr);
    if (count < 0)
        return false;
    const qsizetype before = bytes.size();
    bytes.resize(before + count);
    exportedTexts(raw, size, bytes.data() + before);
    return true;
}

} // namespace

bool appendByteList(QStringView operands, const char *raw, QByteArray &bytes, ByteList &failure)
{
    if (appendExportedTexts(raw, operands.size(), bytes))
        return true;
    const qsizetype before = bytes.size();
    RawCollector collector{bytes, operands.utf16(), raw};
    Scan result = scan(operands, collector);
    if (result.ok())
        return true;
    bytes.truncate(before);
    failure.bytes.clear();
    failure.error = std::move(result.error);
    failure.errorPosition = result.position;
    return false;
}

ByteList displayTextBytes(QStringView displayText)
{
    // Without an apostrophe the text is one quoted text of one byte a character.
    if (!displayText.contains(u'\''))
        return {Windows1252::encode(displayText), {}, -1};
    return assembleByteList(element(displayText));
}

qsizetype displayTextLength(QStringView displayText, ByteList *failure)
{
    if (!displayText.contains(u'\''))
        return displayText.size();
    return byteListLength(element(displayText), failure);
}
