#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

// One operand of a DB or DW line, read the way NASM reads it: numbers in every form it knows
// (200, 0C8h, 0xC8, $0C8, 0hC8, 310q, 0o310, 1100_1000b, 0y11, 200d, 0d200, any letter case),
// character constants in ', " and ` ('q' is 113, 'ab' is 6261h, `\n` is 10), symbols by its
// rules for names, and constant expressions of them with its operators and precedence.
//
// Only what the assembler writes as meant, and what a device can take, is readable: a
// register, a size or other keyword, one of the assembler's own macros, "$", "$$", "?",
// preprocessor text ("%"), brackets and braces, a floating-point number, two values without
// an operator between them (the assembler drops the second) and an expression over symbols
// whose value is small by construction (a comparison, "!", "&&", "||", "x & 7") are
// Unreadable, with the reason and what to write instead. The reader keeps no string of its
// own: an operand is read in the text it stands in.
struct AsmOperand
{
    enum class Kind {
        Number,     // a constant expression: value
        Text,       // a quoted text standing alone: its bytes, as DB writes them; DW pads to whole words
        Unknown,    // depends on symbols (a label, MessU+2): only the assembler knows its value
        Unreadable, // not read as meant: error, German, at errorPosition
    };

    Kind kind = Kind::Unreadable;
    qint64 value = 0;        // for Number, and for a Text of one to eight bytes as a character constant
    QStringView quoted;      // for Text: the text with its quotes, a view into the operand read
    qsizetype byteCount = 0; // for Text
    QString error;
    qsizetype errorPosition = -1;
    // Unreadable as a whole value with more behind it, at errorPosition, without an operator
    // between them: the assembler would write only the value before it.
    bool missingOperator = false;

    // The bytes of a Text, as DB writes them.
    QByteArray bytes() const;
    // A number, or a text of one or two bytes: one word of known value.
    bool isKnownWord() const;
    // The word DW gives a known value: its low 16 bits.
    quint16 word() const { return quint16(quint64(value)); }
    // Whether DW keeps the value without the assembler's warning that it exceeds a word: from
    // -65536 to 65535.
    bool fitsWord() const { return value >= -65536 && value <= 65535; }
    // The same for DB: from -256 to 255.
    bool fitsByte() const { return value >= -256 && value <= 255; }
};

// Reads one operand (blanks around it allowed). Positions count from 0 in operand.
AsmOperand readOperand(QStringView operand);

// The bytes of a quoted text as DB writes them, quotes included in quoted: one byte a
// Windows-1252 character; in backquotes with the escapes \n, \t, \0, \x41, \101, \u20AC and the
// like. Calls sink(char) for each byte.
template <typename Sink>
void forEachQuotedByte(QStringView quoted, Sink &&sink);

// Whether text is one plain symbol (MessU, xxxxh, .local): a name and nothing else, which
// has no value known here, and no register, keyword or macro of the assembler. Cheap, for the
// export's hot path.
bool isPlainSymbol(QStringView text);
// A plain symbol of ASCII characters alone, as most routine names are: each character has its
// byte and none is a control character, so the export writes it as it stands.
bool isPlainAsciiSymbol(QStringView text);
// The same, and where it is one, its bytes written at out (room for text.size()) in the same
// look: the export's common case, a routine's name, settled without the reader. Gives false,
// out of no use, for anything else.
bool writePlainAsciiSymbol(char *out, QStringView text);

// Whether the assembler reads name (as the whole of a token) as something other than a
// symbol: a register, a keyword, a prefix, or one of its own macros; then why, German.
QString reservedNameReason(QStringView name);

// What a command is written as instead, for the messages that refuse one.
QString commandAdvice();

// The operands of a line behind its directive, split at each comma outside quotes; a ";"
// outside quotes begins the comment, which ends the operands.
struct OperandList
{
    struct Operand
    {
        QStringView text;   // as written, blanks around it included
        qsizetype position; // where it starts in the line's operands
    };
    std::vector<Operand> operands;
    qsizetype commentStart = -1; // the position of the ";", or -1
    // A quote that is never closed: where it opens; the operands then end before it.
    qsizetype unclosedQuote = -1;
};

OperandList splitOperands(QStringView operands);
// The same into list, which keeps its room from the line before.
void splitOperands(QStringView operands, OperandList &list);

// Calls visit(text, position) for each operand of operands as splitOperands splits them,
// without a list; gives the OperandList's commentStart and unclosedQuote through the pointers.
template <typename Visit>
void forEachOperand(QStringView operands, Visit &&visit, qsizetype *commentStart = nullptr,
                    qsizetype *unclosedQuote = nullptr);

// Where a ";" outside quotes begins the comment of line, or -1.
qsizetype commentStart(QStringView line);

// Where the quoted text that opens at quote ends, behind its closing quote; -1 when it is
// never closed. A backquoted text escapes its quote with "\".
qsizetype endOfQuoted(QStringView text, qsizetype quote);

// The German name of a quote character for messages: „'“.
QString quoteName(QChar quote);

// A function text as the command table's operand: without the spaces around it. Tabs stay;
// the export writes them as they stand and an assembler skips them, so the reader of the
// exported tables takes the same operand from the same text.
QStringView withoutSurroundingSpaces(QStringView text);

namespace AsmOperandDetail {
// readOperand without its shortcut for the forms the export writes, to test that both agree.
AsmOperand readWithoutShortcut(QStringView operand);
int byteOfCharacter(char16_t c);
// Reads the escape behind a "\" at i of a backquoted text's inside; gives where it ends.
qsizetype readEscape(QStringView inner, qsizetype i, char *bytes, int &count);
} // namespace AsmOperandDetail

template <typename Sink>
void forEachQuotedByte(QStringView quoted, Sink &&sink)
{
    const QStringView inner = quoted.sliced(1, quoted.size() - 2);
    if (quoted.front() != u'`') {
        for (const QChar c : inner)
            sink(char(AsmOperandDetail::byteOfCharacter(c.unicode())));
        return;
    }
    for (qsizetype i = 0; i < inner.size();) {
        if (inner[i] != u'\\') {
            sink(char(AsmOperandDetail::byteOfCharacter(inner[i++].unicode())));
            continue;
        }
        char bytes[8];
        int count = 0;
        i = AsmOperandDetail::readEscape(inner, i + 1, bytes, count);
        for (int b = 0; b < count; ++b)
            sink(bytes[b]);
    }
}

template <typename Visit>
void forEachOperand(QStringView operands, Visit &&visit, qsizetype *commentStart, qsizetype *unclosedQuote)
{
    qsizetype start = 0;
    const qsizetype size = operands.size();
    const char16_t *text = operands.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            const qsizetype end = endOfQuoted(operands, i);
            if (end < 0) {
                if (unclosedQuote)
                    *unclosedQuote = i;
                visit(operands.sliced(start, i - start), start);
                return;
            }
            i = end - 1;
        } else if (c == u',') {
            visit(operands.sliced(start, i - start), start);
            start = i + 1;
        } else if (c == u';') {
            if (commentStart)
                *commentStart = i;
            visit(operands.sliced(start, i - start), start);
            return;
        }
    }
    visit(operands.sliced(start), start);
}
