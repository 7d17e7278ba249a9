/*
 * Splits a list of assembler operands at its commas, finds where a line's comment starts, and
 * reads a single operand as a number, a text or something only the assembler can value.
 * readOperand first tries readPlainOperand, which settles short plain numbers and names, and hands
 * the rest to a Reader. The Reader cuts the operand into tokens, then evaluates them by recursive
 * descent, one method per level of precedence. Values are 64-bit and wrap; a name makes the result
 * unknown rather than wrong, and a fault makes the operand unreadable, with a message and a
 * position. endOfQuoted is shared by the splitting, the comment search and the tokenizer, so that
 * they agree on where a quoted text ends.
 */
#include "asmoperand.h"

#include "quotedtext.h"
#include "windows1252.h"

#include <QStringList>

#include <array>
#include <optional>

namespace {

constexpr bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

constexpr bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

constexpr bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Characters that may continue a number: letters, digits and "_".
constexpr bool isNumberCharacter(char16_t c)
{
    return isAsciiLetter(c) || isDigit(c) || c == u'_';
}

// The assembler takes every byte from 80h up for a letter of a name (Rück, Ärger).
constexpr bool isNameStart(char16_t c)
{
    return isAsciiLetter(c) || c == u'_' || c == u'.' || c == u'?' || c == u'@' || c >= 0x80;
}

// Digits, "$", "#" and "~" continue a name but do not start one, so a~b is one name, while ~b is
// an operator and a name.
constexpr bool isNameCharacter(char16_t c)
{
    return isNameStart(c) || isDigit(c) || c == u'$' || c == u'#' || c == u'~';
}

bool isQuote(char16_t c)
{
    return c == u'\'' || c == u'"' || c == u'`';
}

// The base a letter gives a number as its prefix (0x…) or suffix (…h); 0 for no such letter.
int radixOfLetter(char16_t c)
{
    switch (c) {
    case u'b':
    case u'B':
    case u'y':
    case u'Y':
        return 2;
    case u'o':
    case u'O':
    case u'q':
    case u'Q':
        return 8;
    case u'h':
    case u'H':
    case u'x':
    case u'X':
        return 16;
    case u'd':
    case u'D':
    case u't':
    case u'T':
        return 10;
    default:
        return 0;
    }
}

// 99 lies above every base, so a caller's test of the digit against its base also rejects
// characters that are no digits. Letters beyond f give 16 and more and fail the same test.
int digitOf(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    return 99;
}

enum class NumberFault { None, NoNumber, TooLarge };

// A number token as the assembler reads it: a radix prefix (0x, 0h, 0d, 0b, 0y, 0o, 0q, 0t,
// $) or suffix (h, x, d, t, b, y, o, q), whichever gives the larger base, "_" anywhere.
NumberFault readNumber(QStringView token, quint64 &value)
{
    qsizetype begin = 0;
    qsizetype end = token.size();
    const qsizetype length = token.size();
    int prefixRadix = 0;
    int suffixRadix = 0;
    qsizetype prefixLength = 0;
    // A prefix needs a digit behind it: in 0b or 0h the letter is the last character and is read
    // as a suffix instead, which gives 0.
    if (length > 2 && token[0] == u'0' && (prefixRadix = radixOfLetter(token[1].unicode())) != 0)
        prefixLength = 2;
    else if (length > 1 && token[0] == u'$')
        prefixRadix = 16, prefixLength = 1;
    if (length > 1)
        suffixRadix = radixOfLetter(token[length - 1].unicode());
    // "b" and "d" are also hexadecimal digits, so the larger base decides and only its own letter
    // is cut off: 0x1d is 29 and its d stays a digit, 0bh is 11 and its b stays a digit. With
    // equal bases nothing is cut off: without any radix letter the token is decimal, and with two
    // of the same base, as in 0h10h, the letter fails as a decimal digit.
    int radix = 10;
    if (prefixRadix > suffixRadix) {
        radix = prefixRadix;
        begin += prefixLength;
    } else if (suffixRadix > prefixRadix) {
        radix = suffixRadix;
        --end;
    }
    // The largest value that may still be multiplied is 2^64 / radix; as 2^64 itself does not fit,
    // both sides are halved. For base 16 the limit is 2^60, and reaching it is already too much,
    // whatever digit follows. For base 10 the division leaves 6, so at the limit the digits 0 to 5
    // still fit: the largest number is 18446744073709551615.
    const quint64 limit = (quint64(1) << 63) / quint64(radix / 2);
    const int lastDigit = radix == 10 ? 6 : 0;
    bool tooLarge = false;
    quint64 result = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = token[i].unicode();
        if (c == u'_')
            continue;
        const int digit = digitOf(c);
        if (digit >= radix)
            return NumberFault::NoNumber;
        // The loop goes on after an overflow, so that an invalid digit further on is still
        // reported as no number, which takes precedence over too large.
        if (result > limit || (result == limit && digit >= lastDigit))
            tooLarge = true;
        result = quint64(radix) * result + quint64(digit);
    }
    value = result;
    return tooLarge ? NumberFault::TooLarge : NumberFault::None;
}

// The bytes of a character of a quoted text; a character without a Windows-1252 byte never
// reaches a table, as the export refuses it.
void appendCharacter(QByteArray &bytes, QChar c)
{
    const int byte = Windows1252::byteOf(c.unicode());
    bytes += char(byte < 0 ? '?' : byte);
}

void appendUtf8(QByteArray &bytes, char32_t code)
{
    bytes += QString::fromUcs4(&code, 1).toUtf8();
}

// The escapes of a text in backquotes: \n, \t, \0, \x41, \101, \u20AC and the like.
qsizetype readEscape(QStringView text, qsizetype i, QByteArray &bytes)
{
    // i is the index behind the backslash; the result is the index behind the whole escape, where
    // the caller goes on.
    if (i >= text.size())
        return i;
    const char16_t c = text[i].unicode();
    static constexpr struct
    {
        char16_t letter;
        char byte;
    } simple[] = {{u'a', 7}, {u'b', 8}, {u't', 9}, {u'n', 10}, {u'v', 11}, {u'f', 12}, {u'r', 13}, {u'e', 27}};
    for (const auto &escape : simple) {
        if (c == escape.letter) {
            bytes += escape.byte;
            return i + 1;
        }
    }
    // One to three octal digits, of which the low eight bits are kept: \101 is 1 * 64 + 0 * 8 + 1
    // = 65, the letter A, and \0 is the byte 0.
    if (c >= u'0' && c <= u'7') {
        int value = 0;
        qsizetype j = i;
        for (; j < text.size() && j < i + 3 && text[j] >= u'0' && text[j] <= u'7'; ++j)
            value = value * 8 + (text[j].unicode() - u'0');
        bytes += char(value);
        return j;
    }
    // The counts are upper limits: the escape ends early at the first character that is no
    // hexadecimal digit, and without any digit its value is 0.
    const int hexDigits = c == u'x' ? 2 : c == u'u' ? 4 : c == u'U' ? 8 : 0;
    if (hexDigits > 0) {
        quint32 value = 0;
        qsizetype j = i + 1;
        for (; j < text.size() && j < i + 1 + hexDigits && digitOf(text[j].unicode()) < 16; ++j)
            value = value * 16 + quint32(digitOf(text[j].unicode()));
        if (c == u'x')
            bytes += char(value);
        else
            appendUtf8(bytes, char32_t(value));
        return j;
    }
    // Any other character stands for itself, which is how a backquote or a backslash gets into the
    // text.
    appendCharacter(bytes, text[i]);
    return i + 1;
}

// Where the quoted text that opens at quote ends, behind its closing quote; -1 when it is
// never closed. A backquoted text escapes its quote with "\".
qsizetype endOfQuoted(QStringView text, qsizetype quote)
{
    const QChar mark = text[quote];
    for (qsizetype i = quote + 1; i < text.size(); ++i) {
        // The character behind the backslash is skipped, so an escaped backquote does not close
        // the text. Between the other two quotes a backslash is an ordinary character, and 'a\' is
        // closed.
        if (mark == u'`' && text[i] == u'\\')
            ++i;
        else if (text[i] == mark)
            return i + 1;
    }
    return -1;
}

QByteArray bytesOfQuoted(QStringView quoted)
{
    // quoted must hold both of its marks, as endOfQuoted delimits it; the slice takes one
    // character off each end.
    QByteArray bytes;
    const QStringView inner = quoted.sliced(1, quoted.size() - 2);
    if (quoted.front() != u'`') {
        for (const QChar c : inner)
            appendCharacter(bytes, c);
        return bytes;
    }
    // The header has no step because an escape is of varying length: readEscape returns where to
    // go on.
    for (qsizetype i = 0; i < inner.size();) {
        if (inner[i] == u'\\')
            i = readEscape(inner, i + 1, bytes);
        else
            appendCharacter(bytes, inner[i++]);
    }
    return bytes;
}

// Up to eight bytes as a character constant: the first byte lowest.
qint64 characterConstant(QByteArrayView bytes)
{
    // The loop runs from the last byte to the first, so the first ends up lowest: 'AB' is 42h,
    // then 4241h. Bytes beyond the eighth are ignored and an empty text gives 0.
    quint64 value = 0;
    for (qsizetype i = std::min<qsizetype>(bytes.size(), 8) - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[i]);
    return qint64(value);
}

// text is a view into the operand, with the quotes of a quoted text included, so the operand must
// outlive its tokens. value is set for a Number only.
struct Token
{
    enum class Type { End, Number, Float, Text, Name, Operator, Bad };
    Type type = Type::End;
    qsizetype position = 0;
    QStringView text;
    quint64 value = 0;
};

// "%" or "%%" in front of a name or digit without a blank between them, such as "%3".
QStringView percentOperator(QStringView percent)
{
    return percent.startsWith(u"%%") ? percent.first(2) : percent.first(1);
}

bool isMacroParameter(QStringView percent)
{
    // A "%" followed by a blank, a bracket or the end stays an operator: 7 % 3 is a division, 7 %3
    // is not.
    const qsizetype after = percentOperator(percent).size();
    return after < percent.size() && isNameCharacter(percent[after].unicode());
}

QStringView macroParameter(QStringView percent)
{
    qsizetype end = percentOperator(percent).size();
    while (end < percent.size() && isNameCharacter(percent[end].unicode()))
        ++end;
    return percent.first(end);
}

// The operators, the longest first so that "<<" is not read as "<".
constexpr QStringView operators[] = {
    u"<<<", u">>>", u"<=>", u"<<", u">>", u"//", u"%%", u"==", u"!=", u"<>", u"<=", u">=", u"&&", u"||", u"^^", u"+",
    u"-",   u"*",   u"/",   u"%",  u"|",  u"&",  u"^",  u"~",  u"!",  u"<",  u">",  u"=",  u"?",  u":",  u"(",  u")",
};

// Serves one call of read: the tokens, the place in them and the fault are not reset. From
// conditional down to primary each method reads its operands through the next tighter level, and
// brackets lead back to conditional.
class Reader
{
public:
    explicit Reader(QStringView operand) : m_text(operand) {}

    AsmOperand read()
    {
        AsmOperand result;
        tokenize();
        // The fault is tested before the tokens, as tokenize may stop without the closing End
        // token and leave m_tokens empty. A list of End alone is an empty operand.
        if (m_fault.isEmpty() && m_tokens.size() == 1) {
            fail(0, QStringLiteral("Der Operand fehlt."));
        } else if (m_fault.isEmpty() && m_tokens.size() == 2 && m_tokens[0].type == Token::Type::Text) {
            // A quoted text standing alone is data, however long, not a character constant.
            result.kind = AsmOperand::Kind::Text;
            result.bytes = bytesOfQuoted(m_tokens[0].text);
            // The value is needed for the texts of one or two bytes, which isKnownWord counts as a
            // word: 'AB' gives 4241h. For longer texts it covers the first eight bytes only.
            result.value = characterConstant(result.bytes);
            return result;
        } else if (m_fault.isEmpty() && m_tokens.size() == 2 && m_tokens[0].type == Token::Type::Float) {
            // DW writes a floating-point number in its own format; no table holds one on purpose.
            result.kind = AsmOperand::Kind::Unknown;
            return result;
        } else if (m_fault.isEmpty()) {
            const Value value = conditional();
            // conditional stops at the first token it cannot use, so anything but End here is left
            // over, such as the 2 in "1 2" or a bracket too many.
            if (m_fault.isEmpty() && current().type != Token::Type::End)
                failAfterValue();
            if (m_fault.isEmpty()) {
                result.kind = value.known ? AsmOperand::Kind::Number : AsmOperand::Kind::Unknown;
                result.value = qint64(value.number);
                return result;
            }
        }
        result.kind = AsmOperand::Kind::Unreadable;
        result.error = m_fault;
        result.errorPosition = m_faultPosition;
        return result;
    }

private:
    // With known false the value depends on something only the assembler knows, and number means
    // nothing. The default, a known 0, is what the methods return after a fault, where read
    // discards it.
    struct Value
    {
        bool known = true;
        quint64 number = 0;
    };

    void fail(qsizetype position, const QString &reason)
    {
        // Only the first fault is kept. The parser does not stop at a fault but returns a
        // substitute value, so later ones may merely follow from it.
        if (!m_fault.isEmpty())
            return;
        m_fault = reason;
        m_faultPosition = position;
    }

    void tokenize()
    {
        const qsizetype size = m_text.size();
        qsizetype i = 0;
        for (;;) {
            while (i < size && isBlank(m_text[i]))
                ++i;
            if (i == size)
                break;
            const qsizetype start = i;
            const char16_t c = m_text[i].unicode();
            const char16_t next = i + 1 < size ? m_text[i + 1].unicode() : u'\0';
            Token token;
            token.position = start;
            if (c == u'?' && !isNameCharacter(next)) {
                // "?" alone is the condition's operator, not a name.
                ++i;
                token.type = Token::Type::Operator;
            } else if (c == u'%' && isMacroParameter(m_text.sliced(i))) {
                fail(start, QStringLiteral("„%1“ liest ein Assembler als Makroparameter, nicht als Rest einer "
                                           "Division; mit Leerzeichen: „%2 %3“.")
                                .arg(macroParameter(m_text.sliced(i)), percentOperator(m_text.sliced(i)),
                                     m_text.sliced(i + percentOperator(m_text.sliced(i)).size()).left(1)));
                return;
            } else if (isNameStart(c) || (c == u'$' && isNameStart(next))) {
                // "$" in front of a letter starts a name, so $ff is a name; only a digit behind
                // "$", as in $0ff, makes it a hexadecimal number.
                for (++i; i < size && isNameCharacter(m_text[i].unicode()); ++i) {}
                token.type = Token::Type::Name;
            } else if (c == u'$' && !isNumberCharacter(next)) {
                // The address here ($) or of the section ($$): only the assembler knows it.
                i += next == u'$' ? 2 : 1;
                token.type = Token::Type::Name;
            } else if (isDigit(c) || c == u'$') {
                i = scanNumber(i, token);
            } else if (isQuote(c)) {
                const qsizetype end = endOfQuoted(m_text, i);
                if (end < 0) {
                    fail(start, QStringLiteral("Der Text in %1 wird nicht geschlossen.").arg(quoteName(QChar(c))));
                    return;
                }
                i = end;
                token.type = Token::Type::Text;
            } else {
                // Bad until an operator matches. A comma or semicolon outside quotes is no
                // operator and is refused here, so a list has to go through splitOperands first.
                token.type = Token::Type::Bad;
                for (const QStringView op : operators) {
                    if (m_text.sliced(i).startsWith(op)) {
                        token.type = Token::Type::Operator;
                        i += op.size();
                        break;
                    }
                }
                if (token.type == Token::Type::Bad) {
                    fail(start, QStringLiteral("Das Zeichen „%1“ liest ein Assembler hier nicht.").arg(QChar(c)));
                    return;
                }
            }
            token.text = m_text.sliced(start, i - start);
            m_tokens.push_back(token);
        }
        // End closes the list and is not consumed by take or primary, so m_next stays within
        // m_tokens and current needs no check.
        Token end;
        end.position = size;
        m_tokens.push_back(end);
    }

    qsizetype scanNumber(qsizetype i, Token &token)
    {
        const qsizetype size = m_text.size();
        const qsizetype start = i;
        bool hexadecimal = false;
        bool floating = false;
        bool exponent = false;
        if (m_text[i] == u'$') {
            ++i;
            hexadecimal = true;
        }
        for (; i < size; ++i) {
            const char16_t c = m_text[i].unicode();
            const bool signFollows = i + 1 < size && (m_text[i + 1] == u'+' || m_text[i + 1] == u'-');
            // The sign of an exponent belongs to the number: 1e+5 is one token. Once "$", "h" or
            // "x" has been seen, "e" is a digit and the sign an operator: 0x1e+2 is 30 + 2.
            if (!hexadecimal && (c == u'e' || c == u'E')) {
                exponent = true;
                if (signFollows) {
                    floating = true;
                    ++i;
                }
            } else if (c == u'h' || c == u'H' || c == u'x' || c == u'X') {
                hexadecimal = true;
            } else if (c == u'p' || c == u'P') {
                floating = true;
                if (signFollows)
                    ++i;
            } else if (c == u'.') {
                floating = true;
            } else if (!isNumberCharacter(c)) {
                break;
            }
        }
        const QStringView text = m_text.sliced(start, i - start);
        // An "h" or "x" behind the "e" makes it a digit after all: 1eh is the number 30, while 1e5
        // is a floating-point number.
        if (floating || (exponent && !hexadecimal)) {
            token.type = Token::Type::Float;
            return i;
        }
        token.type = Token::Type::Number;
        switch (readNumber(text, token.value)) {
        case NumberFault::None:
            break;
        case NumberFault::NoNumber:
            fail(start, QStringLiteral("„%1“ ist keine Zahl, wie ein Assembler sie liest.").arg(text));
            break;
        case NumberFault::TooLarge:
            fail(start, QStringLiteral("Die Zahl „%1“ passt nicht in 64 Bit.").arg(QuotedText::shown(text)));
            break;
        }
        return i;
    }

    const Token &current() const { return m_tokens[m_next]; }

    bool take(QStringView op)
    {
        // The whole token is compared, so asking for "<" does not take the first half of "<<".
        // Without a match nothing is consumed.
        if (current().type != Token::Type::Operator || current().text != op)
            return false;
        ++m_next;
        return true;
    }

    std::optional<QStringView> takeAny(std::initializer_list<QStringView> ops)
    {
        for (const QStringView op : ops) {
            if (take(op))
                return op;
        }
        return std::nullopt;
    }

    void failAfterValue()
    {
        const Token &token = current();
        if (token.type == Token::Type::Operator && token.text == u")")
            fail(token.position, QStringLiteral("Die Klammer „)“ schließt keine geöffnete."));
        else
            fail(token.position, QStringLiteral("Vor „%1“ fehlt ein Komma oder ein Rechenzeichen.")
                                     .arg(QuotedText::shown(m_text.sliced(token.position))));
    }

    // One unknown operand makes the result unknown, whatever the operator.
    static Value combine(const Value &a, const Value &b, quint64 number) { return {a.known && b.known, number}; }

    Value conditional()
    {
        const Value condition = logicalOr();
        if (!take(u"?"))
            return condition;
        // Both branches are read whatever the condition says, so a fault in the branch not chosen
        // still makes the operand unreadable. Only the chosen one decides whether the value is
        // known: 1 ? 5 : MessU is 5. Reading each branch through conditional nests a second "?" to
        // the right.
        const Value whenTrue = conditional();
        if (!take(u":")) {
            fail(current().position, QStringLiteral("Zu „?“ fehlt das „:“."));
            return {};
        }
        const Value whenFalse = conditional();
        if (!condition.known)
            return {false, 0};
        return condition.number ? whenTrue : whenFalse;
    }

    template <typename Operand, typename Apply>
    Value leftToRight(Operand operand, std::initializer_list<QStringView> ops, Apply apply)
    {
        // operand reads the next tighter level. The result so far becomes the left side of the
        // next operator: 10 - 3 - 2 is 7 - 2 = 5.
        Value left = (this->*operand)();
        while (const std::optional<QStringView> op = takeAny(ops)) {
            // The operator has just been taken, so it is the token before m_next; its position is
            // where a division by 0 is reported.
            const qsizetype position = m_tokens[m_next - 1].position;
            const Value right = (this->*operand)();
            left = apply(*op, left, right, position);
        }
        return left;
    }

    Value logicalOr()
    {
        // The result is 0 or 1. There is no short cut: MessU || 1 stays unknown, although its
        // right side would settle it.
        return leftToRight(&Reader::logicalXor, {u"||"}, [](QStringView, Value a, Value b, qsizetype) {
            return combine(a, b, quint64(a.number || b.number));
        });
    }

    Value logicalXor()
    {
        // The negations reduce both sides to true or false first: 5 ^^ 3 is 0, as both are true.
        return leftToRight(&Reader::logicalAnd, {u"^^"}, [](QStringView, Value a, Value b, qsizetype) {
            return combine(a, b, quint64(!a.number != !b.number));
        });
    }

    Value logicalAnd()
    {
        return leftToRight(&Reader::comparison, {u"&&"}, [](QStringView, Value a, Value b, qsizetype) {
            return combine(a, b, quint64(a.number && b.number));
        });
    }

    // The assembler compares by the sign of the difference.
    Value comparison()
    {
        return leftToRight(&Reader::bitOr, {u"==", u"!=", u"<>", u"<=>", u"<=", u">=", u"=", u"<", u">"},
                           [](QStringView op, Value a, Value b, qsizetype) {
            // The subtraction wraps, so this differs from a signed comparison at the far ends:
            // 8000000000000000h - 1 is the largest positive number, which makes 8000000000000000h
            // greater than 1.
            const qint64 difference = qint64(a.number - b.number);
            qint64 result = 0;
            if (op == u"==" || op == u"=")
                result = difference == 0;
            else if (op == u"!=" || op == u"<>")
                result = difference != 0;
            else if (op == u"<=>")
                result = difference < 0 ? -1 : difference > 0 ? 1 : 0;
            else if (op == u"<=")
                result = difference <= 0;
            else if (op == u">=")
                result = difference >= 0;
            else if (op == u"<")
                result = difference < 0;
            else
                result = difference > 0;
            return combine(a, b, quint64(result));
        });
    }

    Value bitOr()
    {
        // The bit operators bind tighter than the comparisons, unlike in C++: 6 & 2 == 2 is (6 &
        // 2) == 2 and gives 1, where C++ would give 0.
        return leftToRight(&Reader::bitXor, {u"|"},
                           [](QStringView, Value a, Value b, qsizetype) { return combine(a, b, a.number | b.number); });
    }

    Value bitXor()
    {
        return leftToRight(&Reader::bitAnd, {u"^"},
                           [](QStringView, Value a, Value b, qsizetype) { return combine(a, b, a.number ^ b.number); });
    }

    Value bitAnd()
    {
        return leftToRight(&Reader::shift, {u"&"},
                           [](QStringView, Value a, Value b, qsizetype) { return combine(a, b, a.number & b.number); });
    }

    // ">>" shifts in zeros, ">>>" copies the sign; a count beyond the bits leaves the value
    // to the assembler.
    Value shift()
    {
        return leftToRight(&Reader::sum, {u"<<<", u">>>", u"<<", u">>"},
                           [](QStringView op, Value a, Value b, qsizetype) {
            // C++ leaves a shift by 64 or more undefined. A negative count is a huge number
            // without its sign and ends here too.
            if (b.number >= 64)
                return Value{false, 0};
            // For -8 and a count of 1, ">>" gives 7FFFFFFFFFFFFFFCh and ">>>" gives -4. "<<<" and
            // "<<" do the same.
            quint64 result = 0;
            if (op == u"<<" || op == u"<<<")
                result = a.number << b.number;
            else if (op == u">>")
                result = a.number >> b.number;
            else
                result = quint64(qint64(a.number) >> b.number);
            return combine(a, b, result);
        });
    }

    Value sum()
    {
        return leftToRight(&Reader::product, {u"+", u"-"}, [](QStringView op, Value a, Value b, qsizetype) {
            return combine(a, b, op == u"+" ? a.number + b.number : a.number - b.number);
        });
    }

    // "/" and "%" divide without sign, "//" and "%%" with it.
    Value product()
    {
        return leftToRight(&Reader::unary, {u"*", u"//", u"%%", u"/", u"%"},
                           [this](QStringView op, Value a, Value b, qsizetype position) {
            if (op == u"*")
                return combine(a, b, a.number * b.number);
            // This has to come before the test for 0: a name carries the number 0, and dividing by
            // it would be reported as a fault.
            if (!b.known || !a.known)
                return Value{false, 0};
            if (b.number == 0) {
                fail(position, QStringLiteral("„%1“ teilt durch 0.").arg(op));
                return Value{};
            }
            const auto sa = qint64(a.number);
            const auto sb = qint64(b.number);
            // The quotient would be 2^63, which no signed 64-bit number holds; C++ leaves both the
            // division and its remainder undefined here.
            if ((op == u"//" || op == u"%%") && sa == std::numeric_limits<qint64>::min() && sb == -1)
                return Value{false, 0};
            // For -7 and 2, "/" gives 7FFFFFFFFFFFFFFCh, "//" gives -3 and "%%" gives -1, as C++
            // rounds towards 0 and the remainder takes the sign of the dividend.
            if (op == u"/")
                return Value{true, a.number / b.number};
            if (op == u"%")
                return Value{true, a.number % b.number};
            if (op == u"//")
                return Value{true, quint64(sa / sb)};
            return Value{true, quint64(sa % sb)};
        });
    }

    Value unary()
    {
        // The signs are read from the outside in and applied from the inside out: -~0 takes all
        // bits set, then negates that to 1.
        if (const std::optional<QStringView> op = takeAny({u"-", u"+", u"~", u"!"})) {
            const Value operand = unary();
            if (*op == u"-")
                return {operand.known, quint64(0) - operand.number};
            if (*op == u"~")
                return {operand.known, ~operand.number};
            if (*op == u"!")
                return {operand.known, quint64(operand.number == 0)};
            return operand;
        }
        return primary();
    }

    Value primary()
    {
        // m_tokens no longer changes once tokenize is done, so token still refers to the same
        // token after m_next has moved on.
        const Token &token = current();
        switch (token.type) {
        case Token::Type::Number:
            ++m_next;
            return {true, token.value};
        case Token::Type::Text: {
            ++m_next;
            // Within an expression a quoted text is a number: 'A' + 1 is 66. That limits it to
            // eight bytes, which a text standing alone is not.
            const QByteArray bytes = bytesOfQuoted(token.text);
            if (bytes.size() > 8)
                fail(token.position, QStringLiteral("Die Zeichenkonstante %1 hat mehr als acht Zeichen.")
                                         .arg(QuotedText::quoted(token.text)));
            return {true, quint64(characterConstant(bytes))};
        }
        case Token::Type::Name:
        case Token::Type::Float:
            ++m_next;
            return {false, 0};
        case Token::Type::Operator:
            // The bracket may hold a whole expression, a condition included. Any other operator
            // here stands where a value should be and falls through to the fault below.
            if (token.text == u"(") {
                ++m_next;
                const Value inner = conditional();
                if (!take(u")"))
                    fail(current().position, QStringLiteral("Die Klammer „(“ wird nicht geschlossen."));
                return inner;
            }
            break;
        case Token::Type::End:
        case Token::Type::Bad:
            break;
        }
        // At the end there is nothing to point at, so the message names the token before: "3 +"
        // lacks a value after "+", "* 3" one before "*". The faulty token is not consumed.
        if (token.type == Token::Type::End && m_next > 0)
            fail(token.position, QStringLiteral("Nach „%1“ fehlt ein Wert.").arg(m_tokens[m_next - 1].text));
        else
            fail(token.position, QStringLiteral("Vor „%1“ fehlt ein Wert.").arg(token.text));
        return {};
    }

    QStringView m_text;
    std::vector<Token> m_tokens;
    size_t m_next = 0;
    // Empty as long as nothing is wrong; this is the test for a fault throughout the class.
    QString m_fault;
    qsizetype m_faultPosition = -1;
};

} // namespace

bool AsmOperand::isKnownWord() const
{
    // A number counts whatever its size; its range is not checked here. 'A' and 'AB' count, while
    // an empty text or one of three bytes does not.
    return kind == Kind::Number || (kind == Kind::Text && bytes.size() >= 1 && bytes.size() <= 2);
}

// The forms the export writes, a plain number (0003h, 13) or a name (MessU, xxxxh), read
// without the whole reader: tables of a million commands are mostly made of them. A run of
// hexadecimal digits after a first digit, with "h", is hexadecimal whatever letter follows
// the 0 (0bh, 0Dh), as "h" gives the largest base.
std::optional<AsmOperand> readPlainOperand(QStringView operand)
{
    const QStringView text = operand.trimmed();
    // Fifteen characters are at most fourteen hexadecimal digits with "h" (56 bits) or fifteen
    // decimal ones, so the loop below cannot overflow and has no check. An empty result only means
    // that the full reader must decide.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    AsmOperand result;
    // Names come first: Bh starts with a letter and is a name, although it could pass for a
    // hexadecimal number; 0Bh is 11.
    if (isPlainSymbol(text)) {
        result.kind = AsmOperand::Kind::Unknown;
        return result;
    }
    const bool hexadecimal = text.back() == u'h' || text.back() == u'H';
    const QStringView digits = hexadecimal ? text.chopped(1) : text;
    if (digits.isEmpty() || !isDigit(digits.front().unicode()))
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        // Other notations, such as 0x10, 1_000 or 101b, and expressions fail at their first
        // character that is no digit of the base and go to the full reader.
        const int digit = digitOf(c.unicode());
        if (digit >= (hexadecimal ? 16 : 10))
            return std::nullopt;
        value = value * (hexadecimal ? 16 : 10) + digit;
    }
    result.kind = AsmOperand::Kind::Number;
    result.value = value;
    return result;
}

AsmOperand readOperand(QStringView operand)
{
    if (std::optional<AsmOperand> plain = readPlainOperand(operand))
        return std::move(*plain);
    return Reader(operand).read();
}

// Which ASCII characters continue a name, looked up for the names of a million commands.
constexpr std::array<bool, 0x80> asciiNameCharacters = [] {
    std::array<bool, 0x80> table{};
    for (char16_t c = 0; c < 0x80; ++c)
        table[c] = isNameCharacter(c);
    return table;
}();

bool isPlainSymbol(QStringView text)
{
    if (text.isEmpty() || !isNameStart(text.front().unicode()))
        return false;
    // Characters from 80h up continue a name, so the table needs only the ASCII half and is not
    // indexed beyond it. A blank makes the text no symbol, so it has to be trimmed before.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 && !asciiNameCharacters[u])
            return false;
    }
    return true;
}

OperandList splitOperands(QStringView operands)
{
    // The pieces keep their spaces and their position in the list. Empty ones are kept too: "1,,2"
    // gives three operands at 0, 2 and 3, and an empty list gives one empty operand.
    OperandList list;
    qsizetype start = 0;
    for (qsizetype i = 0; i < operands.size(); ++i) {
        const QChar c = operands[i];
        if (isQuote(c.unicode())) {
            const qsizetype end = endOfQuoted(operands, i);
            if (end < 0) {
                // The last operand ends in front of the open quote, and the rest is not split: in
                // "5,'ab" the second operand is empty and unclosedQuote is 2.
                list.unclosedQuote = i;
                list.operands.push_back({operands.sliced(start, i - start), start});
                return list;
            }
            // end lies behind the closing quote and the loop adds one, so the next character
            // looked at is the one at end. Commas and semicolons within the quotes are thus passed
            // over.
            i = end - 1;
        } else if (c == u',') {
            list.operands.push_back({operands.sliced(start, i - start), start});
            start = i + 1;
        } else if (c == u';') {
            list.commentStart = i;
            list.operands.push_back({operands.sliced(start, i - start), start});
            return list;
        }
    }
    list.operands.push_back({operands.sliced(start), start});
    return list;
}

qsizetype commentStart(QStringView line)
{
    // Quoted texts are skipped whole: in DB 'a;b' ; x the result is 9, not 5. -1 stands both for
    // no comment and for a quote that is never closed, behind which a semicolon cannot be told
    // from text.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c == u';')
            return i;
        if (isQuote(c)) {
            const qsizetype end = endOfQuoted(line, i);
            if (end < 0)
                return -1;
            i = end - 1;
        }
    }
    return -1;
}

QString quoteName(QChar quote)
{
    return QStringLiteral("„%1“").arg(quote);
}

QStringView withoutSurroundingSpaces(QStringView text)
{
    // Only the space character is removed; unlike with trimmed(), tabs stay. The result is a view
    // into text, empty when there is nothing but spaces.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}
