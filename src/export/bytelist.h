#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// What a comma-separated list of DB operands assembles to: a quoted text ('…', nothing escaped)
// gives one byte per Windows-1252 character, a byte value (hexadecimal digits that start with a
// digit and end in "h" or "H", or decimal digits) at most 255 gives one byte. Spaces and tabs
// around the operands do not count. Anything else (a quote never closed, two operands without
// a comma between them, an empty operand, another kind of number) is not such a list: an
// assembler reads it differently, or not at all.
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

// The value of a number as an assembler reads it: hexadecimal digits that start with a digit
// and end in "h" or "H", or decimal digits. A value above limit gives limit + 1; anything
// that is no such number (a label such as "Ah") gives -1.
qint32 assemblerNumber(QStringView token, qint32 limit);
