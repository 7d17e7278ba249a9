#pragma once

#include <QString>

// The digits of value in base, upper case, no leading zeros; empty for 0 and below.
QString toBase(qint32 value, qint16 base);
// Hexadecimal digits for a table field: "B" or "F" exactly two, "W" exactly four (higher
// digits dropped), "" an even number and at least two, any other code the bare digits.
QString formatHex(qint32 value, const QString &widthCode);

// What formatHex gives for "B" (width 2) or "W" (width 4), written as bytes at out, for the
// export, which writes its tables as bytes and would otherwise make a text per number.
// Returns the position after the last digit.
char *writeHexDigits(char *out, qint32 value, int width);
