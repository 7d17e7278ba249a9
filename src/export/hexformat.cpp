#include "hexformat.h"

#include <algorithm>

namespace {

QString lastCharacters(const QString &padding, const QString &digits)
{
    return (padding + digits).right(padding.size());
}

} // namespace

QString toBase(qint32 value, qint16 base)
{
    QString digits;
    // Another base has no digit characters, and base 1 or below would never end.
    if (base < 2 || base > 16)
        return digits;
    while (value > 0) {
        digits.append(QChar(u"0123456789ABCDEF"[value % base]));
        value /= base;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

QString formatHex(qint32 value, const QString &widthCode)
{
    const QString digits = toBase(value, 16);
    if (widthCode == u"B" || widthCode == u"F")
        return lastCharacters(QStringLiteral("00"), digits);
    if (widthCode == u"W")
        return lastCharacters(QStringLiteral("0000"), digits);
    if (widthCode.isEmpty()) {
        const QString even = digits.isEmpty() ? QStringLiteral("00") : digits;
        return even.size() % 2 == 0 ? even : u'0' + even;
    }
    return digits;
}

char *writeHexDigits(char *out, qint32 value, int width)
{
    // Zero and below have no digits, so the field is all zeros.
    quint32 digits = value > 0 ? quint32(value) : 0;
    for (int i = width - 1; i >= 0; --i) {
        out[i] = "0123456789ABCDEF"[digits & 0xF];
        digits >>= 4;
    }
    return out + width;
}
