#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Both files are single-byte Windows-1252 text. The codec is our own so that the bytes
// are the same on every platform, whatever the system code page or ICU offer.
namespace Windows1252 {

// The byte of c, or -1 when Windows-1252 has none.
int byteOf(char16_t c);
// Position of the first character that has no Windows-1252 byte, or -1.
qsizetype firstUnencodable(QStringView text);
// The character at position, both halves of a surrogate pair, to name what firstUnencodable
// found in a message.
QStringView characterAt(QStringView text, qsizetype position);
// Callers check firstUnencodable first; an unencodable character becomes "?".
QByteArray encode(QStringView text);
// Appends the bytes of text to bytes in one pass. Returns the position of the first
// character without a byte, with bytes as it was, or -1 when all of text was appended.
qsizetype appendEncoded(QByteArray &bytes, QStringView text);
QString decode(QByteArrayView bytes);
// Appends the characters of bytes to text.
void appendDecoded(QString &text, QByteArrayView bytes);
// Writes the characters of bytes to out, which has room for one a byte.
void decodeTo(QChar *out, QByteArrayView bytes);

} // namespace Windows1252
