#pragma once

#include <QString>

// The digits of value in base, upper case, no leading zeros; empty for 0 and below.
QString ToBase(qint32 value, qint16 base);
// Hexadecimal digits for a table field: "B" or "F" exactly two, "W" exactly four (higher
// digits dropped), "" an even number and at least two, any other code the bare digits.
QString FormatHex(qint32 value, const QString &widthCode);
