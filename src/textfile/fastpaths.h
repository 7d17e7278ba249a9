#pragma once

#include <QChar>
#include <QtGlobal>

#include <bit>
#include <cstdint>
#include <cstring>

// The byte and character loops that the reader and the writer spend most of their time in, each
// twice: Plain, for any processor, and Sse2, sixteen bytes at a time. The build takes Sse2 where
// the compiler offers it, unless the build option MENUEDITOR_SIMD is off, which defines
// MENUEDITOR_NO_SIMD; the functions at the end of this file are the only place that choice is
// made. tests/textfile/tst_fastpaths.cpp runs every way that is built on the same cases, so the
// plain code that a processor without SSE2 runs is tested on every machine too.
//
// The paths:
// - copyPrintableAscii copies printable ASCII (20h to 7Fh) from the start of in (size
//   characters) to out, one byte a character, and returns how many characters it copied: never
//   beyond the first other character, and all of a text of printable ASCII four or more
//   characters long. Nothing is written beyond out[size - 1].
// - lineEnd gives the position of the first CR or LF from position on, or size.
// - widenAscii widens ASCII bytes (below 80h) from the start of in (size bytes) to characters at
//   out and returns how many it widened: never beyond the first other byte, and all but at most
//   three of a piece of ASCII. Nothing is written beyond out[size - 1].
// - indexOfByte gives the position of the first byte in data (size bytes) that is wanted, or -1.
//
// The caller goes on one character or byte at a time where a path stops.
//
// The other hand-tuned loops have one way only, eight bytes or four characters to a 64-bit
// word, which any processor runs, and stay beside their callers: the ASCII run of the
// Windows-1252 encoder (windows1252.cpp), the skip over ASCII in scanUtf8 (utf8scan.cpp), the
// export's check of plain ASCII texts (writeChecked in export/asmexport.cpp), and the menu
// file reader's cache of shared texts (SharedTexts, in menufilereader.cpp).
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(MENUEDITOR_NO_SIMD)
#include <emmintrin.h>
#define MENUEDITOR_SSE2 1
#endif

namespace FastPaths {

namespace Plain {

namespace Words {

constexpr std::uint64_t characterLanes = 0x0001000100010001ULL;
constexpr std::uint64_t byteLanes = 0x0101010101010101ULL;

inline std::uint64_t fourAt(const char16_t *in)
{
    std::uint64_t word;
    std::memcpy(&word, in, sizeof word);
    return word;
}

// The high bit of each lane of four characters that is not printable ASCII: below 20h, or
// from 80h up.
inline std::uint64_t unprintableIn(std::uint64_t word)
{
    constexpr std::uint64_t beyondAscii = 0xFF80FF80FF80FF80ULL;
    return (word & beyondAscii) | ((word - 0x20 * characterLanes) & ~word & (characterLanes << 15));
}

// The low bytes of four characters, in their order, for characters all below 100h.
inline std::uint32_t bytesOf(std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little) {
        word = (word | (word >> 8)) & 0x0000FFFF0000FFFFULL;
        return std::uint32_t(word | (word >> 16));
    } else {
        return std::uint32_t((word >> 48) << 24 | ((word >> 32) & 0xFF) << 16 | ((word >> 16) & 0xFF) << 8
                             | (word & 0xFF));
    }
}

inline void storeFour(std::uint64_t word, char *out)
{
    const std::uint32_t bytes = bytesOf(word);
    std::memcpy(out, &bytes, sizeof bytes);
}

} // namespace Words

// Eight characters go with one check, in 64-bit words; the last four, overlapping those
// already written, spare most texts the loop a character at a time.
Q_ALWAYS_INLINE qsizetype copyPrintableAscii(const char16_t *in, qsizetype size, char *out)
{
    using namespace Words;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t low = fourAt(in + i);
        const std::uint64_t high = fourAt(in + i + 4);
        if (unprintableIn(low) | unprintableIn(high))
            return i;
        storeFour(low, out + i);
        storeFour(high, out + i + 4);
    }
    if (size >= 4) {
        if (i + 4 <= size) {
            const std::uint64_t four = fourAt(in + i);
            if (unprintableIn(four) != 0)
                return i;
            storeFour(four, out + i);
            i += 4;
        }
        if (i == size)
            return size;
        const std::uint64_t last = fourAt(in + size - 4);
        if (unprintableIn(last) == 0) {
            storeFour(last, out + size - 4);
            return size;
        }
    }
    return i;
}

// A word of characters is tested at a time for one below 0Eh (the classic test for a byte
// below n, on lanes of the character's width), as a long line holds none and a search for two
// characters has no faster form in Qt.
template <typename Char>
qsizetype lineEnd(const Char *text, qsizetype position, qsizetype size)
{
    constexpr qsizetype perWord = sizeof(std::uint64_t) / sizeof(Char);
    constexpr std::uint64_t lanes = sizeof(Char) == 1 ? Words::byteLanes : Words::characterLanes;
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

// Four bytes at a time, each spread to the lower half of a 16-bit lane.
inline qsizetype widenAscii(QChar *out, const char *in, qsizetype size)
{
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, in + i, sizeof four);
        if ((four & 0x80808080U) != 0)
            break;
        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t lanes = four;
            lanes = (lanes | (lanes << 16)) & 0x0000FFFF0000FFFFULL;
            lanes = (lanes | (lanes << 8)) & 0x00FF00FF00FF00FFULL;
            std::memcpy(static_cast<void *>(out + i), &lanes, sizeof lanes);
        } else {
            for (qsizetype k = i; k < i + 4; ++k)
                out[k] = QChar(char16_t(static_cast<unsigned char>(in[k])));
        }
    }
    return i;
}

// The separators stand a few bytes into a line, where a plain loop finds them sooner than a
// call of the general search.
inline qsizetype indexOfByte(const char *data, qsizetype size, char wanted)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == wanted)
            return i;
    }
    return -1;
}

} // namespace Plain

#if defined(MENUEDITOR_SSE2)

namespace Sse2 {

inline __m128i eightAt(const char16_t *in)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
}

// The lanes of bytes that are no printable ASCII, one bit each. The bytes were packed from
// characters with signed saturation: read as signed bytes, printable ASCII is 20h to 7Fh, and
// everything else lies below 20h: the control characters, 80h to FFh and the characters from
// 100h up (saturated to FFh, or to 0 from 8000h up).
inline int unprintableIn(__m128i bytes)
{
    return _mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
}

// Sixteen characters go with one check; the end of a text, and a text of two to fifteen
// characters, with groups that overlap what was written already.
Q_ALWAYS_INLINE qsizetype copyPrintableAscii(const char16_t *in, qsizetype size, char *out)
{
    qsizetype i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_packus_epi16(eightAt(in + i), eightAt(in + i + 8));
        if (unprintableIn(bytes))
            return i;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), bytes);
    }
    if (i + 8 <= size) {
        const __m128i chars = eightAt(in + i);
        const __m128i bytes = _mm_packus_epi16(chars, chars);
        if (unprintableIn(bytes))
            return i;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), bytes);
        i += 8;
    }
    if (i == size)
        return size;
    if (size >= 8) {
        const __m128i chars = eightAt(in + size - 8);
        const __m128i bytes = _mm_packus_epi16(chars, chars);
        if (unprintableIn(bytes))
            return i;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + size - 8), bytes);
        return size;
    }
    // Fewer than eight: the first and the last half of the text, which may overlap.
    if (size >= 4) {
        const __m128i chars = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(in)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + size - 4)));
        const __m128i bytes = _mm_packus_epi16(chars, chars);
        if (unprintableIn(bytes))
            return 0;
        const std::uint64_t both = std::uint64_t(_mm_cvtsi128_si64(bytes));
        const std::uint32_t first = std::uint32_t(both);
        const std::uint32_t last = std::uint32_t(both >> 32);
        std::memcpy(out, &first, sizeof first);
        std::memcpy(out + size - 4, &last, sizeof last);
        return size;
    }
    if (size >= 2) {
        std::uint32_t firstTwo;
        std::uint32_t lastTwo;
        std::memcpy(&firstTwo, in, sizeof firstTwo);
        std::memcpy(&lastTwo, in + size - 2, sizeof lastTwo);
        const __m128i chars = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(firstTwo)), _mm_cvtsi32_si128(int(lastTwo)));
        const __m128i bytes = _mm_packus_epi16(chars, chars);
        if (unprintableIn(bytes))
            return 0;
        const std::uint32_t both = std::uint32_t(_mm_cvtsi128_si32(bytes));
        const std::uint16_t first = std::uint16_t(both);
        const std::uint16_t last = std::uint16_t(both >> 16);
        std::memcpy(out, &first, sizeof first);
        std::memcpy(out + size - 2, &last, sizeof last);
        return size;
    }
    return 0;
}

// Bytes sixteen at a time; the plain words do the rest.
inline qsizetype lineEnd(const char *text, qsizetype position, qsizetype size)
{
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const __m128i carriageReturns = _mm_set1_epi8('\r');
    qsizetype i = position;
    for (; i + 16 <= size; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const int ends = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(sixteen, lineFeeds), _mm_cmpeq_epi8(sixteen, carriageReturns)));
        if (ends != 0)
            return i + std::countr_zero(unsigned(ends));
    }
    return Plain::lineEnd(text, i, size);
}

// A piece of at least eight bytes is widened sixteen and eight at a time, the last eight
// overlapping the group before; the plain words go on from the group with the first byte
// beyond ASCII, and take shorter pieces.
inline qsizetype widenAscii(QChar *out, const char *in, qsizetype size)
{
    if (size < 8)
        return Plain::widenAscii(out, in, size);
    const __m128i zero = _mm_setzero_si128();
    qsizetype i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        if (_mm_movemask_epi8(sixteen) != 0)
            return i + Plain::widenAscii(out + i, in + i, size - i);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(sixteen, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(sixteen, zero));
    }
    for (; i < size; i += 8) {
        // The last group ends with the piece and may overlap the one before.
        const qsizetype group = qMin(i, size - 8);
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + group));
        if (_mm_movemask_epi8(eight) != 0)
            return group + Plain::widenAscii(out + group, in + group, size - group);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + group), _mm_unpacklo_epi8(eight, zero));
    }
    return size;
}

// Sixteen bytes at a time, the plain loop for the rest.
inline qsizetype indexOfByte(const char *data, qsizetype size, char wanted)
{
    const __m128i wanteds = _mm_set1_epi8(wanted);
    qsizetype i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, wanteds));
        if (found != 0)
            return i + std::countr_zero(unsigned(found));
    }
    const qsizetype rest = Plain::indexOfByte(data + i, size - i, wanted);
    return rest < 0 ? -1 : i + rest;
}

} // namespace Sse2

namespace Chosen = Sse2;
#else
namespace Chosen = Plain;
#endif

Q_ALWAYS_INLINE qsizetype copyPrintableAscii(const char16_t *in, qsizetype size, char *out)
{
    return Chosen::copyPrintableAscii(in, size, out);
}

inline qsizetype lineEnd(const char *text, qsizetype position, qsizetype size)
{
    return Chosen::lineEnd(text, position, size);
}

inline qsizetype lineEnd(const char16_t *text, qsizetype position, qsizetype size)
{
    return Plain::lineEnd(text, position, size);
}

inline qsizetype widenAscii(QChar *out, const char *in, qsizetype size)
{
    return Chosen::widenAscii(out, in, size);
}

inline qsizetype indexOfByte(const char *data, qsizetype size, char wanted)
{
    return Chosen::indexOfByte(data, size, wanted);
}

} // namespace FastPaths
