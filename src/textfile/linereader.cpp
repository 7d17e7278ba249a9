#include "linereader.h"

#include <cstdint>
#include <cstring>

namespace {

// The position of the next CR or LF, or size. Four characters are tested at a time for
// one below 0Eh (the classic test for a byte below n, on 16-bit lanes), as a long line
// holds none and a search for two characters has no faster form in Qt.
qsizetype lineEndFrom(const char16_t *text, qsizetype position, qsizetype size)
{
    constexpr std::uint64_t lanes = 0x0001000100010001ULL;
    constexpr std::uint64_t laneHighBits = 0x8000800080008000ULL;
    qsizetype i = position;
    for (;;) {
        while (i + 4 <= size) {
            std::uint64_t word;
            std::memcpy(&word, text + i, sizeof word);
            if (((word - 0x0E * lanes) & ~word & laneHighBits) != 0)
                break;
            i += 4;
        }
        const qsizetype stop = qMin(i + 4, size);
        for (; i < stop; ++i) {
            if (text[i] == u'\n' || text[i] == u'\r')
                return i;
        }
        if (i >= size)
            return size;
    }
}

} // namespace

QStringView LineReader::nextLine()
{
    const char16_t *const text = m_text.utf16();
    const qsizetype size = m_text.size();
    const qsizetype end = lineEndFrom(text, m_position, size);
    const QStringView line = m_text.sliced(m_position, end - m_position);
    const bool crLf = end + 1 < size && text[end] == u'\r' && text[end + 1] == u'\n';
    m_position = end + (crLf ? 2 : 1);
    ++m_lineNumber;
    return line;
}
