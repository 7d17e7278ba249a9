#include "utf8scan.h"

#include <cstdint>
#include <cstring>

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence at position, or 0 when there is none.
qsizetype sequenceLength(const unsigned char *bytes, qsizetype position, qsizetype size)
{
    const unsigned char lead = bytes[position];
    qsizetype length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondMin = 0xA0; // overlong below U+0800
        if (lead == 0xED)
            secondMax = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondMin = 0x90; // overlong below U+10000
        if (lead == 0xF4)
            secondMax = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    if (position + length > size || bytes[position + 1] < secondMin || bytes[position + 1] > secondMax)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!isContinuation(bytes[position + i]))
            return 0;
    }
    return length;
}

} // namespace

Utf8Scan scanUtf8(QByteArrayView view)
{
    Utf8Scan scan;
    const auto *bytes = reinterpret_cast<const unsigned char *>(view.data());
    const qsizetype size = view.size();
    qsizetype i = 0;
    while (i < size) {
        // Menu files are mostly ASCII: eight bytes at a time while no high bit is set.
        if (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = sequenceLength(bytes, i, size);
        if (length == 0) {
            scan.valid = false;
            scan.firstInvalid = i;
            return scan;
        }
        scan.multiByte = true;
        i += length;
    }
    return scan;
}
