/*
 * Turns a comma-separated operand list into bytes, or only counts them, through one shared walk
 * over the text. scan checks each operand and hands it to a sink, which stores or counts, so both
 * entry points accept the same lists and agree on the length. The walk stops at the first fault
 * and returns its kind and position. A German message is built only once a list has failed.
 */
#include "bytelist.h"

#include "quotedtext.h"
#include "windows1252.h"

#include <algorithm>
#include <utility>

namespace {

enum class Fault {
    None,
    NoOperand,
    MissingBeforeComma,
    MissingAfterComma,
    UnclosedQuote,
    NoCommaAfterText,
    NoCommaAfterValue,
    NotAnOperand,
    ValueTooLarge,
    Unencodable,
};

// Where the list goes wrong, kept as views so that a list that is fine costs no string.
struct Scan
{
    Fault fault = Fault::None;
    qsizetype position = -1;
    // Points into the operands given to scan, so reason has to run while that text is alive.
    QStringView culprit;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Where an operand that is not a quoted text ends: at a blank, a comma or a quote.
bool endsOperand(QChar c)
{
    return isBlank(c) || c == u',' || c == u'\'';
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    // 99 is above both bases, so such a character fails the digit test as well as the leading
    // digit test.
    return 99;
}

// Walks the operands once, handing each quoted text and each byte value to sink.
template <typename Sink>
Scan scan(QStringView operands, Sink &sink)
{
    const qsizetype size = operands.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && isBlank(operands[i]))
            ++i;
    };
    for (bool first = true;; first = false) {
        skipBlanks();
        const qsizetype start = i;
        bool quoted = false;
        if (i < size && operands[i] == u'\'') {
            const qsizetype close = operands.indexOf(u'\'', i + 1);
            if (close < 0)
                return {Fault::UnclosedQuote, start, {}};
            const QStringView text = operands.sliced(i + 1, close - i - 1);
            // bad counts from behind the opening quote, and i still stands on that quote, hence i
            // + 1 + bad.
            if (const qsizetype bad = Windows1252::firstUnencodable(text); bad >= 0)
                return {Fault::Unencodable, i + 1 + bad, Windows1252::characterAt(text, bad)};
            sink.text(text);
            i = close + 1;
            quoted = true;
        } else {
            while (i < size && !endsOperand(operands[i]))
                ++i;
            const QStringView token = operands.sliced(start, i - start);
            if (token.isEmpty()) {
                // The token is empty only at a comma or at the end: ", 5" lacks its first operand,
                // "5,,6" and "5," lack one after a comma, a blank list has none.
                const Fault missing = !first     ? Fault::MissingAfterComma
                                      : i < size ? Fault::MissingBeforeComma
                                                 : Fault::NoOperand;
                return {missing, start, {}};
            }
            // With limit 255, every larger number comes back as 256, which keeps it apart from -1
            // for no number.
            const qint32 value = assemblerNumber(token, 255);
            if (value < 0)
                return {Fault::NotAnOperand, start, token};
            if (value > 255)
                return {Fault::ValueTooLarge, start, token};
            sink.byte(char(value));
        }
        const QStringView operand = operands.sliced(start, i - start);
        skipBlanks();
        if (i == size)
            return {};
        // Two quotes in a row are no escape: in 'a''b' the second text starts where a comma is
        // due.
        if (operands[i] != u',')
            return {quoted ? Fault::NoCommaAfterText : Fault::NoCommaAfterValue, i, operand};
        ++i;
    }
}

QString reason(const Scan &scan)
{
    const QString culprit = QuotedText::quoted(scan.culprit);
    switch (scan.fault) {
    case Fault::None:
        break;
    case Fault::NoOperand:
        return QStringLiteral("Die Liste enthält keinen Operanden.");
    case Fault::MissingBeforeComma:
        return QStringLiteral("Vor dem ersten Komma fehlt ein Operand.");
    case Fault::MissingAfterComma:
        return QStringLiteral("Nach dem Komma fehlt ein Operand.");
    case Fault::UnclosedQuote:
        return QStringLiteral("Ein Text in Apostrophen wird nicht geschlossen.");
    case Fault::NoCommaAfterText:
        return QStringLiteral("Nach dem Text in Apostrophen %1 folgt kein Komma.").arg(culprit);
    case Fault::NoCommaAfterValue:
        return QStringLiteral("Nach dem Bytewert %1 folgt kein Komma.").arg(culprit);
    case Fault::NotAnOperand:
        return QStringLiteral("%1 ist weder ein Text in Apostrophen noch ein Bytewert.").arg(culprit);
    case Fault::ValueTooLarge:
        return QStringLiteral("Der Bytewert %1 ist größer als 255.").arg(culprit);
    case Fault::Unencodable:
        return QStringLiteral("Das Zeichen %1 gibt es in Windows-1252 nicht.").arg(culprit);
    }
    return QString();
}

void setFailure(ByteList &list, const Scan &scan)
{
    list.bytes.clear();
    list.error = reason(scan);
    list.errorPosition = scan.position;
}

struct ByteCollector
{
    QByteArray bytes;
    void text(QStringView text) { bytes += Windows1252::encode(text); }
    void byte(char value) { bytes += value; }
};

// Every character of a quoted text has been checked to have a byte, and none of them is half
// of a surrogate pair, so each UTF-16 unit is one byte.
struct ByteCounter
{
    qsizetype count = 0;
    void text(QStringView text) { count += text.size(); }
    void byte(char) { ++count; }
};

} // namespace

ByteList assembleByteList(QStringView operands)
{
    ByteCollector collector;
    const Scan result = scan(operands, collector);
    ByteList list;
    // The collector may already hold operands from before the fault, so its bytes count only after
    // a complete scan.
    if (result.fault == Fault::None)
        list.bytes = std::move(collector.bytes);
    else
        setFailure(list, result);
    return list;
}

qint32 assemblerNumber(QStringView token, qint32 limit)
{
    // A leading digit keeps a hexadecimal value apart from a label such as "Ah".
    if (token.isEmpty() || digitValue(token.front()) > 9)
        return -1;
    // 0C8h gives 12 * 16 + 8 = 200; 12A has no h, is read as decimal and fails at the A.
    const bool hexadecimal = token.back() == u'h' || token.back() == u'H';
    const qint32 base = hexadecimal ? 16 : 10;
    qint32 value = 0;
    for (const QChar c : hexadecimal ? token.chopped(1) : token) {
        const qint32 digit = digitValue(c);
        if (digit >= base)
            return -1;
        // Clamping at each digit keeps a long number from overflowing, as long as (limit + 1) * 16
        // + 15 fits in qint32. With limit 255, 9999 runs through 9, 99, 256, 256. The loop still
        // reads to the end, so 9999x gives -1.
        value = std::min(value * base + digit, limit + 1);
    }
    return value;
}

qsizetype byteListLength(QStringView operands, ByteList *failure)
{
    ByteCounter counter;
    const Scan result = scan(operands, counter);
    // 0 is a valid length, for the empty text '', so only -1 means failure. On success, failure
    // stays untouched.
    if (result.fault == Fault::None)
        return counter.count;
    if (failure)
        setFailure(*failure, result);
    return -1;
}
