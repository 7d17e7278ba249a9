#include "windows1252.h"

#include "fastpaths.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// 0x80 to 0x9F; the five bytes that Windows-1252 leaves undefined map to the C1 control
// of the same value, as Windows itself decodes them, so that every byte round-trips.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int highByteFor(char16_t c)
{
    for (size_t i = 0; i < highControls.size(); ++i) {
        if (highControls[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

inline int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    return highByteFor(c);
}

// How many characters from the start are ASCII, which are their own bytes; tested four at a
// time, as menu texts are mostly ASCII.
qsizetype asciiRun(const char16_t *text, qsizetype size)
{
    constexpr std::uint64_t beyondAscii = 0xFF80FF80FF80FF80ULL;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        std::uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        if ((word & beyondAscii) != 0)
            break;
    }
    while (i < size && text[i] < 0x80)
        ++i;
    return i;
}

} // namespace

namespace Windows1252 {

int byteOf(char16_t c)
{
    return byteFor(c);
}

qsizetype firstUnencodable(QStringView text)
{
    for (qsizetype i = asciiRun(text.utf16(), text.size()); i < text.size(); ++i) {
        if (byteFor(text[i].unicode()) < 0)
            return i;
    }
    return -1;
}

QStringView characterAt(QStringView text, qsizetype position)
{
    const bool pair = text[position].isHighSurrogate() && position + 1 < text.size()
                      && text[position + 1].isLowSurrogate();
    return text.sliced(position, pair ? 2 : 1);
}

QByteArray encode(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const int byte = byteFor(c.unicode());
        *out++ = char(byte < 0 ? '?' : byte);
    }
    return bytes;
}

qsizetype appendEncoded(QByteArray &bytes, QStringView text)
{
    const qsizetype start = bytes.size();
    // Grows the way appending does, so that many small texts cost amortized constant time.
    if (bytes.capacity() < start + text.size())
        bytes.reserve(std::max(start + text.size(), 2 * bytes.capacity()));
    bytes.resize(start + text.size());
    char *out = bytes.data() + start;
    const char16_t *in = text.utf16();
    const qsizetype ascii = asciiRun(in, text.size());
    for (qsizetype i = 0; i < ascii; ++i)
        out[i] = char(in[i]);
    for (qsizetype i = ascii; i < text.size(); ++i) {
        const int byte = byteFor(in[i]);
        if (byte < 0) {
            bytes.truncate(start);
            return i;
        }
        out[i] = char(byte);
    }
    return -1;
}

void appendDecoded(QString &text, QByteArrayView bytes)
{
    const qsizetype start = text.size();
    text.resize(start + bytes.size());
    decodeTo(text.data() + start, bytes);
}

void decodeTo(QChar *out, QByteArrayView bytes)
{
    const char *in = bytes.data();
    const qsizetype size = bytes.size();
    // ASCII bytes are their own characters.
    qsizetype i = FastPaths::widenAscii(out, in, size);
    for (; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(in[i]);
        out[i] = QChar(byte >= 0x80 && byte < 0xA0 ? highControls[byte - 0x80] : char16_t(byte));
    }
}

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    decodeTo(text.data(), bytes);
    return text;
}

} // namespace Windows1252
