#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

// One operand of a DB or DW line, read the way the assembler reads it: numbers in every form
// it knows (200, 0C8h, 0xC8, $0C8, 0hC8, 310q, 0o310, 1100_1000b, 0y11, 200d, 0d200, any
// letter case), character constants in ', " and ` ('q' is 113, 'ab' is 6261h) and constant
// expressions of them with the assembler's operators and precedence. What it is worth where
// the text alone decides it; a symbol (a label, "$") leaves the value to the assembler.
struct AsmOperand
{
    enum class Kind {
        Number,     // a constant expression: value
        Text,       // a quoted text standing alone: bytes, as DB writes them; DW pads to whole words
        Unknown,    // names a symbol, or is a floating-point number: only the assembler knows its bits
        Unreadable, // no operand an assembler reads: error, German, at errorPosition
    };

    Kind kind = Kind::Unreadable;
    qint64 value = 0; // for Number, and for a Text of one to eight bytes as a character constant
    QByteArray bytes; // for Text
    QString error;
    qsizetype errorPosition = -1;

    // A number, or a text of one or two bytes: one word of known value.
    bool isKnownWord() const;
    // The word DW gives a known value: its low 16 bits.
    quint16 word() const { return quint16(quint64(value)); }
    // Whether DW keeps the value without the assembler's warning that it exceeds a word: from
    // -65536 to 65535.
    bool fitsWord() const { return value >= -65536 && value <= 65535; }
};

// Reads one operand (blanks around it allowed). Positions count from 0 in operand.
AsmOperand readOperand(QStringView operand);

// Whether text is one plain symbol (MessU, xxxxh, .local): a name and nothing else, which
// has no value known here. Cheap, for the export's hot path.
bool isPlainSymbol(QStringView text);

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

// Where a ";" outside quotes begins the comment of line, or -1.
qsizetype commentStart(QStringView line);

// The German name of a quote character for messages: „'“.
QString quoteName(QChar quote);

// A function text as the command table's operand: without the spaces around it. Tabs stay;
// the export writes them as they stand and an assembler skips them, so the reader of the
// exported tables takes the same operand from the same text.
QStringView withoutSurroundingSpaces(QStringView text);
