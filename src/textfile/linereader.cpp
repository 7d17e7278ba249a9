#include "linereader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(MENUEDITOR_NO_SIMD)
#include <emmintrin.h>
#define LINEREADER_SSE2 1
#endif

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
#ifdef LINEREADER_SSE2
    // Bytes sixteen at a time where the compiler offers SSE2; the words below do the rest.
    if constexpr (sizeof(Char) == 1) {
        const __m128i lineFeeds = _mm_set1_epi8('\n');
        const __m128i carriageReturns = _mm_set1_epi8('\r');
        for (; i + 16 <= size; i += 16) {
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
            const int ends = _mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(sixteen, lineFeeds), _mm_cmpeq_epi8(sixteen, carriageReturns)));
            if (ends != 0)
                return i + std::countr_zero(unsigned(ends));
        }
    }
#endif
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
