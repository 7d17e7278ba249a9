#include "asmoperand.h"

#include "devicelimits.h"

#include "quotedtext.h"
#include "windows1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace {

constexpr bool isBlank(char16_t c)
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

constexpr bool isQuote(char16_t c)
{
    return c == u'\'' || c == u'"' || c == u'`';
}

// The base a letter gives a number as its prefix (0x…) or suffix (…h); 0 for no such letter.
int radixOfLetter(char16_t c)
{
    switch (c | 0x20) {
    case u'b':
    case u'y':
        return 2;
    case u'o':
    case u'q':
        return 8;
    case u'h':
    case u'x':
        return 16;
    case u'd':
    case u't':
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

int appendUtf8(char *bytes, quint32 code)
{
    if (code < 0x80) {
        bytes[0] = char(code);
        return 1;
    }
    // The assembler writes the long forms up to 31 bits, as UTF-8 once had them.
    int count = code < 0x800 ? 2 : code < 0x10000 ? 3 : code < 0x200000 ? 4 : code < 0x4000000 ? 5 : 6;
    static constexpr unsigned char leads[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    for (int i = count - 1; i > 0; --i) {
        bytes[i] = char(0x80 | (code & 0x3F));
        code >>= 6;
    }
    bytes[0] = char(leads[count] | code);
    return count;
}

// Up to eight bytes as a character constant: the first byte lowest.
struct CharacterConstant
{
    quint64 value = 0;
    qsizetype count = 0;
    void operator()(char byte)
    {
        if (count < 8)
            value |= quint64(quint8(byte)) << (8 * count);
        ++count;
    }
};

enum class Reserved { None, Register, Size, Keyword, Macro };

// Names that the assembler reads as something other than a symbol, in lower case: it takes
// them in any case.
constexpr std::string_view registerNames[] = {
    "ah",  "al",  "ax",  "bh",  "bl",  "bp",  "bpl", "bx",  "ch",  "cl",  "cs",  "cx",  "dh",  "di",
    "dil", "dl",  "ds",  "dx",  "eax", "ebp", "ebx", "ecx", "edi", "edx", "es",  "esi", "esp", "fs",
    "gs",  "rax", "rbp", "rbx", "rcx", "rdi", "rdx", "rsi", "rsp", "si",  "sil", "sp",  "spl", "ss",
};
constexpr std::string_view sizeNames[] = {
    "byte", "dword", "oword", "qword", "tword", "word", "yword", "zword",
};
constexpr std::string_view keywordNames[] = {
    "a16", "a32",   "a64",    "abs",   "bnd", "far",  "lock", "near",     "nobnd",    "nosplit",
    "o16", "o32",   "o64",    "ptr",   "rel", "rep",  "repe", "repne",    "repnz",    "repz",
    "seg", "short", "strict", "times", "to",  "wait", "wrt",  "xacquire", "xrelease",
};
constexpr std::string_view macroNames[] = {
    "absolute", "align",   "alignb", "at",    "bits",   "common", "cpu",   "default",  "endstruc",
    "extern",   "float",   "global", "iend",  "incbin", "istruc", "org",   "required", "sectalign",
    "section",  "segment", "static", "struc", "use16",  "use32",  "use64",
};

struct ReservedName
{
    std::string_view name;
    Reserved kind;
};

// Shorter names first, so that most steps of a search compare lengths alone.
constexpr bool comesBefore(std::string_view a, std::string_view b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Every reserved name in one table in that order, searched in halves: every symbol of an
// export is looked up here.
constexpr auto reservedNames = [] {
    std::array<ReservedName,
               std::size(registerNames) + std::size(sizeNames) + std::size(keywordNames) + std::size(macroNames)>
        table{};
    size_t next = 0;
    const auto add = [&](const auto &names, Reserved kind) {
        for (const std::string_view name : names)
            table[next++] = {name, kind};
    };
    add(registerNames, Reserved::Register);
    add(sizeNames, Reserved::Size);
    add(keywordNames, Reserved::Keyword);
    add(macroNames, Reserved::Macro);
    std::sort(table.begin(), table.end(),
              [](const ReservedName &a, const ReservedName &b) { return comesBefore(a.name, b.name); });
    return table;
}();

static_assert(std::adjacent_find(reservedNames.begin(), reservedNames.end(),
                                 [](const ReservedName &a, const ReservedName &b) { return a.name == b.name; })
                  == reservedNames.end(),
              "a reserved name is listed once, with one kind");

// The letters the listed names of each length start with: most other names are turned away by
// it without a search.
constexpr auto listedStarts = [] {
    std::array<std::uint32_t, 10> starts{};
    for (const ReservedName &entry : reservedNames)
        starts[entry.name.size()] |= 1U << (entry.name[0] - 'a');
    return starts;
}();

static_assert(std::all_of(
                  reservedNames.begin(), reservedNames.end(),
                  [](const ReservedName &entry) {
    return !entry.name.empty() && entry.name.size() < listedStarts.size() && entry.name[0] >= 'a'
           && entry.name[0] <= 'z';
                  }),
              "every listed name starts with a lower-case letter and is found by its length");

Reserved listedKind(std::string_view name)
{
    if (name.empty() || name.size() >= listedStarts.size() || name[0] < 'a' || name[0] > 'z'
        || !((listedStarts[name.size()] >> (name[0] - 'a')) & 1U))
        return Reserved::None;
    const auto found = std::lower_bound(reservedNames.begin(), reservedNames.end(), name,
                                        [](const ReservedName &entry, std::string_view wanted) {
        return comesBefore(entry.name, wanted);
    });
    return found != reservedNames.end() && found->name == name ? found->kind : Reserved::None;
}

// A register with a number: r8 to r15 (and their b, w, d), cr0 to cr15, xmm0 to xmm31 and the like.
bool isNumberedRegister(std::string_view name)
{
    static constexpr struct
    {
        std::string_view prefix;
        int first;
        int last;
        bool sized;
    } families[] = {
        {"r", 8, 15, true},   {"cr", 0, 15, false},  {"dr", 0, 15, false},  {"tr", 0, 7, false},   {"st", 0, 7, false},
        {"mm", 0, 7, false},  {"xmm", 0, 31, false}, {"ymm", 0, 31, false}, {"zmm", 0, 31, false}, {"k", 0, 7, false},
        {"tmm", 0, 7, false}, {"bnd", 0, 3, false},  {"segr", 6, 7, false},
    };
    // Every one ends in a digit, or in b, w or d after one: most names are none at their end.
    const char last = name.empty() ? '\0' : name.back();
    if ((last < '0' || last > '9') && last != 'b' && last != 'w' && last != 'd')
        return false;
    for (const auto &family : families) {
        if (!name.starts_with(family.prefix))
            continue;
        std::string_view digits = name.substr(family.prefix.size());
        if (family.sized && !digits.empty() && (digits.back() == 'b' || digits.back() == 'w' || digits.back() == 'd'))
            digits.remove_suffix(1);
        if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0'))
            continue;
        int number = 0;
        bool digitsOnly = true;
        for (const char c : digits) {
            digitsOnly = digitsOnly && c >= '0' && c <= '9';
            number = number * 10 + (c - '0');
        }
        if (digitsOnly && number >= family.first && number <= family.last)
            return true;
    }
    return false;
}

constexpr qsizetype longestReservedName = 9;

// How the assembler's own macros are written: __LINE__, __?NASM_MAJOR?__.
bool isFramedByUnderscores(QStringView name)
{
    const qsizetype size = name.size();
    return size >= 4 && name[0] == u'_' && name[1] == u'_' && name[size - 2] == u'_' && name[size - 1] == u'_';
}

// Whether name can be reserved at all, told by its length and two characters: a listed name
// starts with a letter listed for its length, a numbered register ends in a digit, b, w or d,
// a macro is framed by "__". Most routine names are none of them.
bool mayBeReserved(QStringView name)
{
    const qsizetype size = name.size();
    if (isFramedByUnderscores(name))
        return true;
    if (size == 0 || size > longestReservedName)
        return false;
    const char16_t first = name[0].unicode() | 0x20;
    const char16_t last = name[size - 1].unicode() | 0x20;
    const bool mayBeListed = first >= u'a' && first <= u'z' && ((listedStarts[size_t(size)] >> (first - u'a')) & 1U);
    const bool mayBeNumbered = (last >= u'0' && last <= u'9') || last == u'b' || last == u'w' || last == u'd';
    return mayBeListed || mayBeNumbered;
}

Reserved reservedKind(QStringView name)
{
    if (!mayBeReserved(name))
        return Reserved::None;
    if (isFramedByUnderscores(name))
        return Reserved::Macro;
    char lower[longestReservedName];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            return Reserved::None;
        lower[i] = char(c >= u'A' && c <= u'Z' ? c + 0x20 : c);
    }
    const std::string_view word(lower, size_t(name.size()));
    if (const Reserved kind = listedKind(word); kind != Reserved::None)
        return kind;
    return isNumberedRegister(word) ? Reserved::Register : Reserved::None;
}

// Coefficients wrap around as the assembler's 64-bit arithmetic does.
struct Term
{
    QStringView name;
    quint64 coefficient;
};

// A value as far as the text alone decides it. A value over symbols is kept as a sum of
// symbols times numbers while it is one, so that MessU-MessU is known to be 0; one the
// operators make small whatever the symbols are (MessU==1, MessU & 7) can only be a menu
// number to the device.
struct Value
{
    enum class State : quint8 { Known, Symbolic, Small };
    static constexpr int maxTerms = 4;
    State state = State::Known;
    bool linear = true;
    quint8 termCount = 0;
    quint64 number = 0;
    std::array<Term, maxTerms> terms{};

    bool known() const { return state == State::Known; }
    static Value of(quint64 number) { return Value{State::Known, true, 0, number, {}}; }
    static Value small() { return Value{State::Small, false, 0, 0, {}}; }
    static Value symbolic() { return Value{State::Symbolic, false, 0, 0, {}}; }
    static Value symbol(QStringView name)
    {
        Value value{State::Symbolic, true, 1, 0, {}};
        value.terms[0] = {name, 1};
        return value;
    }

    void scale(quint64 factor)
    {
        number *= factor;
        for (int i = 0; i < termCount; ++i)
            terms[size_t(i)].coefficient *= factor;
        settle();
    }

    // A sum whose symbols cancel is a number.
    void settle()
    {
        if (state != State::Symbolic || !linear)
            return;
        const auto end = std::remove_if(terms.begin(), terms.begin() + termCount,
                                        [](const Term &term) { return term.coefficient == 0; });
        termCount = quint8(end - terms.begin());
        if (termCount == 0)
            state = State::Known;
    }
};

// A small value over symbols may be 0 where the assembler divides by it: nothing it is part of
// is known, not even a product with 0.
bool eitherSmall(const Value &a, const Value &b)
{
    return a.state == Value::State::Small || b.state == Value::State::Small;
}

Value sum(const Value &a, const Value &b, bool subtract)
{
    if (a.known() && b.known())
        return Value::of(subtract ? a.number - b.number : a.number + b.number);
    if (a.state == Value::State::Small || b.state == Value::State::Small)
        return Value::small();
    if (!a.linear || !b.linear)
        return Value::symbolic();
    Value result = a;
    result.state = Value::State::Symbolic;
    result.number = subtract ? a.number - b.number : a.number + b.number;
    for (int i = 0; i < b.termCount; ++i) {
        const Term &term = b.terms[size_t(i)];
        const quint64 coefficient = subtract ? quint64(0) - term.coefficient : term.coefficient;
        const auto same = std::find_if(result.terms.begin(), result.terms.begin() + result.termCount,
                                       [&](const Term &t) { return t.name == term.name; });
        if (same != result.terms.begin() + result.termCount) {
            same->coefficient += coefficient;
        } else if (result.termCount < Value::maxTerms) {
            result.terms[result.termCount++] = {term.name, coefficient};
        } else {
            return Value::symbolic();
        }
    }
    result.settle();
    return result;
}

// A value over symbols that cannot exceed the largest menu number in size is small by
// construction.
constexpr quint64 largestMenuNumber = maxMenuNumber;

bool isSmallBound(quint64 bound)
{
    return qint64(bound) >= -qint64(largestMenuNumber) && qint64(bound) <= qint64(largestMenuNumber);
}

struct Token
{
    enum class Type { End, Number, Float, Text, Name, Here, Operator };
    Type type = Type::End;
    qsizetype position = 0;
    QStringView text;
    quint64 value = 0;
};

// The operators, the longest first so that "<<" is not read as "<".
constexpr std::u16string_view operators[] = {
    u"<<<", u">>>", u"<=>", u"<<", u">>", u"//", u"%%", u"==", u"!=", u"<>", u"<=", u">=", u"&&", u"||", u"^^", u"+",
    u"-",   u"*",   u"/",   u"%",  u"|",  u"&",  u"^",  u"~",  u"!",  u"<",  u">",  u"=",  u"?",  u":",  u"(",  u")",
};

// Reads one operand in one pass, a token ahead, in the text it stands in.
class Reader
{
public:
    explicit Reader(QStringView operand) : m_text(operand) {}

    AsmOperand read()
    {
        AsmOperand result;
        advance();
        if (m_fault.isEmpty() && m_token.type == Token::Type::End) {
            fail(0, QStringLiteral("Der Operand fehlt."));
        } else if (m_fault.isEmpty() && m_token.type == Token::Type::Text && isLastToken()) {
            // A quoted text standing alone is data, however long, not a character constant.
            result.kind = AsmOperand::Kind::Text;
            result.quoted = m_token.text;
            CharacterConstant constant;
            forEachQuotedByte(m_token.text, constant);
            result.byteCount = constant.count;
            result.value = qint64(constant.value);
            return result;
        } else if (m_fault.isEmpty() && isSignedText()) {
            fail(m_end, QStringLiteral("Einen Text in Anführungszeichen gleich hinter einem Vorzeichen am Anfang liest "
                                       "der Assembler als Namen; mit Klammern meint „%1(%2)“ den Wert.")
                            .arg(m_token.text, QuotedText::shown(m_text.sliced(m_end).trimmed())));
        } else if (m_fault.isEmpty()) {
            const Value value = conditional();
            if (m_fault.isEmpty() && m_token.type != Token::Type::End)
                failAfterValue();
            if (m_fault.isEmpty() && value.state == Value::State::Small)
                fail(m_smallPosition,
                     QStringLiteral("„%1“ macht aus Namen einen Wahrheitswert oder einen anderen kleinen Wert, "
                                    "den das Gerät als Menünummer nähme.")
                         .arg(m_smallOperator));
            if (m_fault.isEmpty()) {
                result.kind = value.known() ? AsmOperand::Kind::Number : AsmOperand::Kind::Unknown;
                result.value = value.known() ? qint64(value.number) : 0;
                return result;
            }
        }
        result.kind = AsmOperand::Kind::Unreadable;
        result.error = m_fault;
        result.errorPosition = m_faultPosition;
        result.missingOperator = m_missingOperator;
        return result;
    }

private:
    void fail(qsizetype position, const QString &reason)
    {
        // Only the first fault is kept. The parser does not stop at a fault but returns a
        // substitute value, so later ones may merely follow from it.
        if (!m_fault.isEmpty())
            return;
        m_fault = reason;
        m_faultPosition = position;
    }

    // "-'b'" as the whole of an operand's start: the assembler takes the text for a name.
    bool isSignedText() const
    {
        if (m_token.type != Token::Type::Operator || (m_token.text != u"-" && m_token.text != u"+"))
            return false;
        qsizetype i = m_end;
        while (i < m_text.size() && isBlank(m_text[i].unicode()))
            ++i;
        return i < m_text.size() && isQuote(m_text[i].unicode());
    }

    bool isLastToken() const
    {
        qsizetype i = m_end;
        while (i < m_text.size() && isBlank(m_text[i].unicode()))
            ++i;
        return i == m_text.size();
    }

    char16_t at(qsizetype i) const { return i < m_text.size() ? m_text[i].unicode() : u'\0'; }

    // Whether the token before the current one ends a value, so that a "%" behind it was meant
    // as the remainder.
    bool previousEndsValue() const
    {
        return m_previous.type == Token::Type::Number || m_previous.type == Token::Type::Name
               || m_previous.type == Token::Type::Text
               || (m_previous.type == Token::Type::Operator && m_previous.text == u")");
    }

    void advance()
    {
        m_previous = m_token;
        qsizetype i = m_end;
        const qsizetype size = m_text.size();
        while (i < size && isBlank(m_text[i].unicode()))
            ++i;
        Token token;
        token.position = i;
        if (i == size || !m_fault.isEmpty()) {
            m_token = token;
            m_end = i;
            return;
        }
        const qsizetype start = i;
        const char16_t c = m_text[i].unicode();
        const char16_t next = at(i + 1);
        if (c == u'?' && !isNameCharacter(next)) {
            // "?" alone is the condition's operator, not a name.
            ++i;
            token.type = Token::Type::Operator;
        } else if (c == u'%' && (isNameCharacter(next) || (next == u'%' && isNameCharacter(at(i + 2))))) {
            refusePreprocessor(i);
        } else if (isNameStart(c) || (c == u'$' && isNameStart(next))) {
            for (++i; i < size && isNameCharacter(m_text[i].unicode()); ++i) {}
            token.type = Token::Type::Name;
        } else if (c == u'$' && !isNumberCharacter(next)) {
            i += next == u'$' ? 2 : 1;
            token.type = Token::Type::Here;
        } else if (isDigit(c) || c == u'$') {
            i = scanNumber(i, token);
        } else if (isQuote(c)) {
            const qsizetype end = endOfQuoted(m_text, i);
            if (end < 0)
                fail(start, QStringLiteral("Der Text in %1 wird nicht geschlossen.").arg(quoteName(QChar(c))));
            i = end < 0 ? size : end;
            token.type = Token::Type::Text;
        } else {
            const std::u16string_view rest(m_text.utf16() + i, size_t(size - i));
            for (const std::u16string_view op : operators) {
                if (rest.starts_with(op)) {
                    token.type = Token::Type::Operator;
                    i += qsizetype(op.size());
                    break;
                }
            }
            if (token.type != Token::Type::Operator)
                refuseCharacter(start, c);
        }
        token.text = m_text.sliced(start, i - start);
        m_token = token;
        m_end = i;
    }

    void refusePreprocessor(qsizetype i)
    {
        const qsizetype percents = m_text[i + 1] == u'%' ? 2 : 1;
        qsizetype end = i + percents;
        while (end < m_text.size() && isNameCharacter(m_text[end].unicode()))
            ++end;
        const QStringView parameter = m_text.sliced(i, end - i);
        if (previousEndsValue())
            fail(i, QStringLiteral("„%1“ liest ein Assembler als Makroparameter, nicht als Rest einer "
                                   "Division; mit Leerzeichen: „%2 %3“.")
                        .arg(parameter, parameter.first(percents), parameter.sliced(percents).left(1)));
        else
            fail(i, QStringLiteral("„%1“ ist Text für den Präprozessor des Assemblers, kein Wert.")
                        .arg(QuotedText::shown(parameter)));
    }

    void refuseCharacter(qsizetype position, char16_t c)
    {
        if (c == u'[' || c == u']')
            fail(position, QStringLiteral("Eckige Klammern („[“, „]“) meinen im Assembler den Speicher an einer "
                                          "Adresse, nicht ihren Wert; ein Ausdruck steht in runden Klammern, etwa "
                                          "„(MessU+2)“."));
        else if (c == u'{' || c == u'}')
            fail(position, QStringLiteral("Geschweifte Klammern („{“, „}“) sind im Assembler Schalter eines "
                                          "Befehls, kein Wert; ein Ausdruck steht in runden Klammern, etwa "
                                          "„(MessU+2)“."));
        else
            fail(position, QStringLiteral("Das Zeichen „%1“ liest ein Assembler hier nicht.")
                               .arg(QuotedText::shown(m_text.sliced(position).first(
                                   QChar::isHighSurrogate(c) && position + 1 < m_text.size() ? 2 : 1))));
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
        if (floating || (exponent && !hexadecimal)) {
            token.type = Token::Type::Float;
            return i;
        }
        token.type = Token::Type::Number;
        switch (readNumber(text, token.value)) {
        case NumberFault::None:
            break;
        case NumberFault::NoNumber:
            fail(start,
                 QStringLiteral("„%1“ ist keine Zahl, wie ein Assembler sie liest.").arg(QuotedText::shown(text)));
            break;
        case NumberFault::TooLarge:
            fail(start, QStringLiteral("Die Zahl „%1“ passt nicht in 64 Bit.").arg(QuotedText::shown(text)));
            break;
        }
        return i;
    }

    bool isOperator(std::u16string_view op) const
    {
        return m_token.type == Token::Type::Operator
               && std::u16string_view(m_token.text.utf16(), size_t(m_token.text.size())) == op;
    }

    bool take(std::u16string_view op)
    {
        if (!isOperator(op))
            return false;
        advance();
        return true;
    }

    template <size_t N>
    std::u16string_view takeAny(const std::u16string_view (&ops)[N])
    {
        for (const std::u16string_view op : ops) {
            if (take(op))
                return op;
        }
        return {};
    }

    void failAfterValue()
    {
        if (isOperator(u")"))
            fail(m_token.position, QStringLiteral("Die Klammer „)“ schließt keine geöffnete."));
        else if (const QString reason = m_token.type == Token::Type::Name ? reservedNameReason(m_token.text) : QString();
                 !reason.isEmpty())
            fail(m_token.position, reason);
        else if (m_fault.isEmpty() && (m_missingOperator = true))
            fail(m_token.position, QStringLiteral("Vor „%1“ fehlt ein Komma oder ein Rechenzeichen; der Assembler "
                                                  "schriebe nur, was davor steht.")
                                       .arg(QuotedText::shown(m_text.sliced(m_token.position))));
    }

    // Where a value over symbols became small, for the message.
    Value madeSmall(qsizetype position, std::u16string_view op)
    {
        if (m_smallPosition < 0) {
            m_smallPosition = position;
            m_smallOperator = QString::fromUtf16(op.data(), qsizetype(op.size()));
        }
        return Value::small();
    }

    Value conditional()
    {
        const Value condition = logicalOr();
        if (!isOperator(u"?"))
            return condition;
        const qsizetype questionMark = m_token.position;
        advance();
        const Value whenTrue = conditional();
        if (!take(u":")) {
            fail(m_token.position, QStringLiteral("Zu „?“ fehlt das „:“."));
            return {};
        }
        const Value whenFalse = conditional();
        if (!condition.known() || eitherSmall(whenTrue, whenFalse))
            return madeSmall(questionMark, u"?");
        return condition.number ? whenTrue : whenFalse;
    }

    // One level of binary operators, applied from left to right as the assembler does.
    template <size_t N, typename Operand, typename Apply>
    Value leftToRight(Operand operand, const std::u16string_view (&ops)[N], Apply apply)
    {
        Value left = (this->*operand)();
        for (;;) {
            const qsizetype position = m_token.position;
            const std::u16string_view op = takeAny(ops);
            if (op.empty())
                return left;
            const Value right = (this->*operand)();
            left = apply(op, left, right, position);
        }
    }

    Value logicalOr()
    {
        static constexpr std::u16string_view ops[] = {u"||"};
        return leftToRight(&Reader::logicalXor, ops, [this](auto op, const Value &a, const Value &b, qsizetype at) {
            if (!eitherSmall(a, b) && ((a.known() && a.number) || (b.known() && b.number)))
                return Value::of(1);
            if (a.known() && b.known())
                return Value::of(0);
            return madeSmall(at, op);
        });
    }

    Value logicalXor()
    {
        static constexpr std::u16string_view ops[] = {u"^^"};
        return leftToRight(&Reader::logicalAnd, ops, [this](auto op, const Value &a, const Value &b, qsizetype at) {
            if (a.known() && b.known())
                return Value::of(quint64(!a.number != !b.number));
            return madeSmall(at, op);
        });
    }

    Value logicalAnd()
    {
        static constexpr std::u16string_view ops[] = {u"&&"};
        return leftToRight(&Reader::comparison, ops, [this](auto op, const Value &a, const Value &b, qsizetype at) {
            if (!eitherSmall(a, b) && ((a.known() && !a.number) || (b.known() && !b.number)))
                return Value::of(0);
            if (a.known() && b.known())
                return Value::of(1);
            return madeSmall(at, op);
        });
    }

    // The assembler compares by the sign of the difference.
    Value comparison()
    {
        static constexpr std::u16string_view ops[] = {u"==", u"!=", u"<>", u"<=>", u"<=", u">=", u"=", u"<", u">"};
        return leftToRight(&Reader::bitOr, ops, [this](auto op, const Value &a, const Value &b, qsizetype at) {
            const Value difference = sum(a, b, true);
            if (!difference.known())
                return madeSmall(at, op);
            const qint64 d = qint64(difference.number);
            qint64 result = 0;
            if (op == u"==" || op == u"=")
                result = d == 0;
            else if (op == u"!=" || op == u"<>")
                result = d != 0;
            else if (op == u"<=>")
                result = d < 0 ? -1 : d > 0 ? 1 : 0;
            else if (op == u"<=")
                result = d <= 0;
            else if (op == u">=")
                result = d >= 0;
            else if (op == u"<")
                result = d < 0;
            else
                result = d > 0;
            return Value::of(quint64(result));
        });
    }

    // An operator that is no sum over symbols: a number with a number, else its value is left
    // to the assembler, or small where a known operand bounds it.
    Value overSymbols(const Value &a, const Value &b, bool bounded, qsizetype at, std::u16string_view op)
    {
        if (a.state == Value::State::Small || b.state == Value::State::Small)
            return Value::small();
        if (bounded)
            return madeSmall(at, op);
        return Value::symbolic();
    }

    Value bitOr()
    {
        static constexpr std::u16string_view ops[] = {u"|"};
        return leftToRight(&Reader::bitXor, ops, [this](auto op, const Value &a, const Value &b, qsizetype at) {
            return a.known() && b.known() ? Value::of(a.number | b.number) : overSymbols(a, b, false, at, op);
        });
    }

    Value bitXor()
    {
        static constexpr std::u16string_view ops[] = {u"^"};
        return leftToRight(&Reader::bitAnd, ops, [this](auto op, const Value &a, const Value &b, qsizetype at) {
            return a.known() && b.known() ? Value::of(a.number ^ b.number) : overSymbols(a, b, false, at, op);
        });
    }

    Value bitAnd()
    {
        static constexpr std::u16string_view ops[] = {u"&"};
        return leftToRight(&Reader::shift, ops, [this](auto op, const Value &a, const Value &b, qsizetype at) {
            if (a.known() && b.known())
                return Value::of(a.number & b.number);
            if (!eitherSmall(a, b) && ((a.known() && a.number == 0) || (b.known() && b.number == 0)))
                return Value::of(0);
            const bool masked = (a.known() && a.number <= largestMenuNumber)
                                || (b.known() && b.number <= largestMenuNumber);
            return overSymbols(a, b, masked, at, op);
        });
    }

    // ">>" shifts in zeros, ">>>" copies the sign; the assembler takes the count's low six bits.
    Value shift()
    {
        static constexpr std::u16string_view ops[] = {u"<<<", u">>>", u"<<", u">>"};
        return leftToRight(&Reader::additive, ops, [this](auto op, const Value &a, const Value &b, qsizetype at) {
            const bool left = op == u"<<" || op == u"<<<";
            const unsigned count = unsigned(b.number & 63);
            if (a.known() && b.known()) {
                if (left)
                    return Value::of(a.number << count);
                return Value::of(op == u">>" ? a.number >> count : quint64(qint64(a.number) >> count));
            }
            if (!left && b.known() && count >= 49)
                return overSymbols(a, b, true, at, op);
            if (left && b.known() && a.linear && a.state == Value::State::Symbolic) {
                Value scaled = a;
                scaled.scale(quint64(1) << count);
                return scaled;
            }
            return overSymbols(a, b, false, at, op);
        });
    }

    Value additive()
    {
        static constexpr std::u16string_view ops[] = {u"+", u"-"};
        return leftToRight(&Reader::product, ops,
                           [](auto op, const Value &a, const Value &b, qsizetype) { return sum(a, b, op == u"-"); });
    }

    // "/" and "%" divide without sign, "//" and "%%" with it.
    Value product()
    {
        static constexpr std::u16string_view ops[] = {u"*", u"//", u"%%", u"/", u"%"};
        return leftToRight(&Reader::unary, ops, [this](auto op, const Value &a, const Value &b, qsizetype at) {
            if (op == u"*")
                return multiply(a, b);
            if (b.known() && b.number == 0) {
                fail(at, QStringLiteral("„%1“ teilt durch 0.").arg(QString::fromUtf16(op.data(), qsizetype(op.size()))));
                return Value{};
            }
            if (!a.known() || !b.known()) {
                const bool remainder = op == u"%" || op == u"%%";
                return overSymbols(a, b, remainder && b.known() && isSmallBound(b.number), at, op);
            }
            const auto sa = qint64(a.number);
            const auto sb = qint64(b.number);
            if ((op == u"//" || op == u"%%") && sa == std::numeric_limits<qint64>::min() && sb == -1)
                return Value::symbolic();
            if (op == u"/")
                return Value::of(a.number / b.number);
            if (op == u"%")
                return Value::of(a.number % b.number);
            if (op == u"//")
                return Value::of(quint64(sa / sb));
            return Value::of(quint64(sa % sb));
        });
    }

    static Value multiply(const Value &a, const Value &b)
    {
        if (a.known() && b.known())
            return Value::of(a.number * b.number);
        if (eitherSmall(a, b))
            return Value::small();
        if ((a.known() && a.number == 0) || (b.known() && b.number == 0))
            return Value::of(0);
        const Value &factor = a.known() ? a : b;
        const Value &symbols = a.known() ? b : a;
        if (!factor.known() || !symbols.linear)
            return Value::symbolic();
        Value result = symbols;
        result.scale(factor.number);
        return result;
    }

    Value unary()
    {
        static constexpr std::u16string_view ops[] = {u"-", u"+", u"~", u"!"};
        const qsizetype position = m_token.position;
        const std::u16string_view op = takeAny(ops);
        if (op.empty())
            return primary();
        const Nesting nesting(*this, position);
        if (!m_fault.isEmpty())
            return {};
        Value operand = unary();
        if (op == u"+")
            return operand;
        if (op == u"!") {
            if (operand.known())
                return Value::of(quint64(operand.number == 0));
            return madeSmall(position, op);
        }
        if (operand.known())
            return Value::of(op == u"-" ? quint64(0) - operand.number : ~operand.number);
        if (!operand.linear || operand.state != Value::State::Symbolic)
            return operand.state == Value::State::Small ? Value::small() : Value::symbolic();
        // ~x is -x-1.
        operand.scale(~quint64(0));
        if (op == u"~")
            operand.number -= 1;
        return operand;
    }

    Value primary()
    {
        const Token token = m_token;
        switch (token.type) {
        case Token::Type::Number:
            advance();
            return Value::of(token.value);
        case Token::Type::Text: {
            advance();
            CharacterConstant constant;
            forEachQuotedByte(token.text, constant);
            // A value right behind it is the fault to name: the assembler stops at the text.
            const bool valueFollows = m_token.type != Token::Type::Operator && m_token.type != Token::Type::End;
            if (constant.count > 8 && !valueFollows)
                fail(token.position, QStringLiteral("Die Zeichenkonstante %1 hat mehr als acht Zeichen.")
                                         .arg(QuotedText::quoted(token.text)));
            return Value::of(constant.value);
        }
        case Token::Type::Name:
            advance();
            if (token.text.front() == u'$')
                return Value::symbol(token.text.sliced(1));
            if (const QString reason = reservedNameReason(token.text); !reason.isEmpty())
                fail(token.position, reason);
            return Value::symbol(token.text);
        case Token::Type::Here:
            fail(token.position, QStringLiteral("„%1“ ist die Adresse, an der der Assembler gerade schreibt, kein "
                                                "Name einer Routine.")
                                     .arg(token.text));
            return {};
        case Token::Type::Float:
            fail(token.position, QStringLiteral("„%1“ ist eine Gleitkommazahl; der Assembler schreibt ihre Bits, "
                                                "nicht ihren Wert. Ein Wert ist eine ganze Zahl.")
                                     .arg(QuotedText::shown(token.text)));
            return {};
        case Token::Type::Operator:
            if (token.text == u"(") {
                advance();
                const Nesting nesting(*this, token.position);
                if (!m_fault.isEmpty())
                    return {};
                const Value inner = conditional();
                if (!take(u")"))
                    fail(m_token.position, QStringLiteral("Die Klammer „(“ wird nicht geschlossen."));
                return inner;
            }
            if (token.text == u"?" && m_previous.type == Token::Type::End) {
                fail(token.position, QStringLiteral("„?“ allein reserviert im Assembler ein Wort ohne Wert."));
                return {};
            }
            break;
        case Token::Type::End:
            break;
        }
        if (token.type == Token::Type::End && m_previous.type != Token::Type::End)
            fail(token.position, QStringLiteral("Nach „%1“ fehlt ein Wert.").arg(m_previous.text));
        else
            fail(token.position, QStringLiteral("Vor „%1“ fehlt ein Wert.").arg(token.text));
        return {};
    }

    // Parentheses and signs nest by recursion; a line of a hostile file could nest them deeper
    // than the stack holds.
    static constexpr int maxNesting = 64;
    struct Nesting
    {
        Nesting(Reader &reader, qsizetype position) : m_reader(reader)
        {
            if (++m_reader.m_nesting > maxNesting)
                m_reader.fail(position,
                              QStringLiteral("Der Ausdruck ist tiefer geschachtelt, als ein Assembler liest."));
        }
        ~Nesting() { --m_reader.m_nesting; }
        Reader &m_reader;
    };

    QStringView m_text;
    int m_nesting = 0;
    Token m_token;
    Token m_previous;
    qsizetype m_end = 0;
    QString m_fault;
    qsizetype m_faultPosition = -1;
    bool m_missingOperator = false;
    qsizetype m_smallPosition = -1;
    QString m_smallOperator;
};

// The forms the export writes, a plain number (0003h, 13) or a name (MessU, xxxxh), read
// without the whole reader: tables of a million commands are mostly made of them. A run of
// hexadecimal digits after a first digit, with "h", is hexadecimal whatever letter follows
// the 0 (0bh, 0Dh), as "h" gives the largest base.
bool readPlainOperand(QStringView operand, AsmOperand &result)
{
    qsizetype begin = 0;
    qsizetype end = operand.size();
    while (begin < end && isBlank(operand[begin].unicode()))
        ++begin;
    while (end > begin && isBlank(operand[end - 1].unicode()))
        --end;
    const QStringView text = operand.sliced(begin, end - begin);
    if (text.isEmpty() || text.size() > 15)
        return false;
    if (isPlainSymbol(text)) {
        result.kind = AsmOperand::Kind::Unknown;
        return true;
    }
    const bool hexadecimal = text.back() == u'h' || text.back() == u'H';
    const QStringView digits = hexadecimal ? text.chopped(1) : text;
    if (digits.isEmpty() || !isDigit(digits.front().unicode()))
        return false;
    qint64 value = 0;
    for (const QChar c : digits) {
        const int digit = digitOf(c.unicode());
        if (digit >= (hexadecimal ? 16 : 10))
            return false;
        value = value * (hexadecimal ? 16 : 10) + digit;
    }
    result.kind = AsmOperand::Kind::Number;
    result.value = value;
    return true;
}

// Which ASCII characters continue a name, looked up for the names of a million commands.
constexpr std::array<bool, 0x80> asciiNameCharacters = [] {
    std::array<bool, 0x80> table{};
    for (char16_t c = 0; c < 0x80; ++c)
        table[c] = isNameCharacter(c);
    return table;
}();

} // namespace

AsmOperand AsmOperandDetail::readWithoutShortcut(QStringView operand)
{
    return Reader(operand).read();
}

int AsmOperandDetail::byteOfCharacter(char16_t c)
{
    // A character without a Windows-1252 byte never reaches a table, as the export refuses it.
    const int byte = Windows1252::byteOf(c);
    return byte < 0 ? '?' : byte;
}

qsizetype AsmOperandDetail::readEscape(QStringView text, qsizetype i, char *bytes, int &count)
{
    count = 0;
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
            bytes[count++] = escape.byte;
            return i + 1;
        }
    }
    if (c >= u'0' && c <= u'7') {
        int value = 0;
        qsizetype j = i;
        for (; j < text.size() && j < i + 3 && text[j] >= u'0' && text[j] <= u'7'; ++j)
            value = value * 8 + (text[j].unicode() - u'0');
        bytes[count++] = char(value);
        return j;
    }
    const int hexDigits = c == u'x' ? 2 : c == u'u' ? 4 : c == u'U' ? 8 : 0;
    if (hexDigits > 0) {
        quint32 value = 0;
        qsizetype j = i + 1;
        for (; j < text.size() && j < i + 1 + hexDigits && digitOf(text[j].unicode()) < 16; ++j)
            value = value * 16 + quint32(digitOf(text[j].unicode()));
        if (c == u'x')
            bytes[count++] = char(value);
        else
            count = appendUtf8(bytes, value);
        return j;
    }
    bytes[count++] = char(byteOfCharacter(c));
    return i + 1;
}

QByteArray AsmOperand::bytes() const
{
    QByteArray result;
    if (kind != Kind::Text)
        return result;
    result.reserve(byteCount);
    forEachQuotedByte(quoted, [&](char byte) { result += byte; });
    return result;
}

bool AsmOperand::isKnownWord() const
{
    return kind == Kind::Number || (kind == Kind::Text && byteCount >= 1 && byteCount <= 2);
}

AsmOperand readOperand(QStringView operand)
{
    AsmOperand plain;
    if (readPlainOperand(operand, plain))
        return plain;
    return Reader(operand).read();
}

QString commandAdvice()
{
    return QStringLiteral("Ein Kommando springt eine Routine mit ihrem Namen an (MessU), eine Adresse als Zahl "
                          "(0F000h) oder als Ausdruck daraus (MessU+2).");
}

QString reservedNameReason(QStringView name)
{
    const QString shown = QuotedText::quoted(name);
    switch (reservedKind(name)) {
    case Reserved::None:
        return {};
    case Reserved::Register:
        return QStringLiteral("%1 ist ein Register des Prozessors, kein Name einer Routine; als Name schreibt "
                              "man es mit $ davor („$%2“).")
            .arg(shown, QuotedText::shown(name));
    case Reserved::Size:
        return QStringLiteral("%1 ist eine Größenangabe des Assemblers, kein Wert; der Assembler schriebe kein "
                              "Wort. Als Name schreibt man es mit $ davor („$%2“).")
            .arg(shown, QuotedText::shown(name));
    case Reserved::Keyword:
        return QStringLiteral("%1 ist ein Schlüsselwort des Assemblers, kein Name einer Routine; als Name "
                              "schreibt man es mit $ davor („$%2“).")
            .arg(shown, QuotedText::shown(name));
    case Reserved::Macro:
        return QStringLiteral("%1 ist ein Makro des Assemblers, kein Name einer Routine; eine Routine heißt "
                              "anders, ohne „__“ vorn und hinten.")
            .arg(shown);
    }
    return {};
}

namespace {

enum class Symbol { None, Plain, PlainAscii };

// Decided in one pass over text: every command of an export is asked.
Symbol symbolKind(QStringView text)
{
    // "?" alone is the condition's operator, or a word without a value.
    if (text.isEmpty() || !isNameStart(text.front().unicode()) || (text.size() == 1 && text.front() == u'?'))
        return Symbol::None;
    bool ascii = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            ascii = false;
        else if (!asciiNameCharacters[u])
            return Symbol::None;
    }
    if (reservedKind(text) != Reserved::None)
        return Symbol::None;
    return ascii ? Symbol::PlainAscii : Symbol::Plain;
}

} // namespace

bool isPlainSymbol(QStringView text)
{
    return symbolKind(text) != Symbol::None;
}

bool isPlainAsciiSymbol(QStringView text)
{
    return symbolKind(text) == Symbol::PlainAscii;
}

bool writePlainAsciiSymbol(char *out, QStringView text)
{
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    if (size == 0 || in[0] >= 0x80 || !isNameStart(in[0]) || (size == 1 && in[0] == u'?'))
        return false;
    // Four characters a look, one branch for them all, the last four looked at again where the
    // name is no multiple of four long: names are mostly longer than four.
    const auto writeFour = [&](qsizetype i) {
        const char16_t c0 = in[i], c1 = in[i + 1], c2 = in[i + 2], c3 = in[i + 3];
        if ((c0 | c1 | c2 | c3) >= 0x80
            || !(asciiNameCharacters[c0] & asciiNameCharacters[c1] & asciiNameCharacters[c2] & asciiNameCharacters[c3]))
            return false;
        out[i] = char(c0);
        out[i + 1] = char(c1);
        out[i + 2] = char(c2);
        out[i + 3] = char(c3);
        return true;
    };
    if (size >= 4) {
        for (qsizetype i = 0; i + 4 < size; i += 4) {
            if (!writeFour(i))
                return false;
        }
        if (!writeFour(size - 4))
            return false;
    } else {
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = in[i];
            if (c >= 0x80 || !asciiNameCharacters[c])
                return false;
            out[i] = char(c);
        }
    }
    // Longer than any reserved name and not framed by "__", as most routine names are.
    if (size > longestReservedName && in[0] != u'_')
        return true;
    return !mayBeReserved(text) || reservedKind(text) == Reserved::None;
}

OperandList splitOperands(QStringView operands)
{
    OperandList list;
    splitOperands(operands, list);
    return list;
}

void splitOperands(QStringView operands, OperandList &list)
{
    list.operands.clear();
    list.commentStart = -1;
    list.unclosedQuote = -1;
    forEachOperand(
        operands,
        [&](QStringView text, qsizetype position) {
        list.operands.push_back({text, position});
        },
        &list.commentStart, &list.unclosedQuote);
}

qsizetype endOfQuoted(QStringView text, qsizetype quote)
{
    const char16_t mark = text[quote].unicode();
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = quote + 1; i < size; ++i) {
        if (mark == u'`' && data[i] == u'\\')
            ++i;
        else if (data[i] == mark)
            return i + 1;
    }
    return -1;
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
