#include "linereader.h"

#include <cstdint>
#include <cstring>

namespace {

// The position of the next CR or LF, or size. A word of characters is tested at a time for
// one below 0Eh (the classic test for a byte below n, on lanes of the character's width),
// as a long line holds none and a search for two characters has no faster form in Qt.
template <typename Char>
qsizetype lineEndFrom(const Char *text, qsizetype position, qsizetype size)
{
    constexpr qsizetype perWord = sizeof(std::uint64_t) / sizeof(Char);
    constexpr std::uint64_t lanes = sizeof(Char) == 1 ? 0x0101010101010101ULL : 0x0001000100010001ULL;
    constexpr std::uint64_t laneHighBits = lanes << (8 * sizeof(Char) - 1);
    qsizetype i = position;
    for (;;) {
        while (i + perWord <= size) {
            std::uint64_t word;
            std::memcpy(&word, text + i, sizeof word);
            if (((word - 0x0E * lanes) & ~word & laneHighBits) != 0)
                break;
            i += perWord;
        }
        const qsizetype stop = qMin(i + perWord, size);
        for (; i < stop; ++i) {
            if (text[i] == Char('\n') || text[i] == Char('\r'))
                return i;
        }
        if (i >= size)
            return size;
    }
}

inline const char16_t *charactersOf(QStringView text)
{
    return text.utf16();
}

inline const char *charactersOf(QByteArrayView text)
{
    return text.data();
}

} // namespace

template <typename View>
View BasicLineReader<View>::nextLine()
{
    const auto *const text = charactersOf(m_text);
    const qsizetype size = m_text.size();
    const qsizetype end = lineEndFrom(text, m_position, size);
    const View line = m_text.sliced(m_position, end - m_position);
    const bool crLf = end + 1 < size && text[end] == '\r' && text[end + 1] == '\n';
    m_position = end + (crLf ? 2 : 1);
    ++m_lineNumber;
    return line;
}

template class BasicLineReader<QStringView>;
template class BasicLineReader<QByteArrayView>;
