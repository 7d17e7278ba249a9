#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// What a comma-separated list of DB operands assembles to, each operand read as the assembler
// reads it (readOperand): a quoted text ('…', "…", `…` with its escapes) gives its bytes, a
// constant expression from -256 to 255 one byte. Spaces and tabs around the operands do not
// count. Anything else (a quote never closed, two operands without a comma between them, an
// empty operand, a name, a value beyond a byte) is not such a list: an assembler reads it
// differently, or not at all.
struct ByteList
{
    QByteArray bytes;             // the assembled bytes, when ok()
    QString error;                // German reason when the list is not such a list, else empty
    qsizetype errorPosition = -1; // position in the operands text where it goes wrong
    bool ok() const { return error.isEmpty(); }
};

ByteList assembleByteList(QStringView operands);

// The same, counting only (no bytes kept), for the export's hot path: the number of bytes, or
// -1 when operands is not such a list; then, when failure is given, its error and errorPosition
// say why and where.
qsizetype byteListLength(QStringView operands, ByteList *failure = nullptr);

// The same, appending the bytes to bytes, for a reader of a whole file: raw holds the
// Windows-1252 bytes operands was decoded from, one byte a character, so that a text in ' or "
// gives its bytes as they stand in the file. Gives false with failure filled in and bytes as
// they were when operands is not such a list.
bool appendByteList(QStringView operands, const char *raw, QByteArray &bytes, ByteList &failure);

// The one rule from a display text to the bytes the device holds for it: the export writes it
// between apostrophes, so that its characters are its bytes, or, where it closes the quote to
// list further operands ("Don', 27h, 't"), the bytes of that list. Positions of a failure count
// in the text written between the apostrophes, from 1 for the display text's first character.
ByteList displayTextBytes(QStringView displayText);
// The same, counting: the number of bytes, or -1 with failure filled in.
qsizetype displayTextLength(QStringView displayText, ByteList *failure = nullptr);
