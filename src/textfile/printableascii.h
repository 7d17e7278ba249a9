#pragma once

#include <QtGlobal>

#include <bit>
#include <cstdint>
#include <cstring>

// Every x86-64 processor has SSE2.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(MENUEDITOR_NO_SIMD)
#include <emmintrin.h>
#define PRINTABLEASCII_SSE2
#endif

// Texts go into the files one byte a character, and most of their characters are printable
// ASCII (20h to 7Fh), whose byte is the character itself: such runs are checked and copied in
// groups, and only what follows them goes one character at a time.
//
// copyLeading copies printable ASCII from the start of in (size characters) to out, one byte a
// character, and returns how many characters it copied: never beyond the first other character,
// and all of a text of printable ASCII four or more characters long. The caller goes on from
// there one character at a time. Nothing is written beyond out[size - 1].
namespace PrintableAscii {

// Eight characters go with one check, in 64-bit words; the last four, overlapping those
// already written, spare most texts the loop a character at a time. For any processor.
namespace Words {

constexpr std::uint64_t lanes = 0x0001000100010001ULL;
constexpr std::uint64_t beyondAscii = 0xFF80FF80FF80FF80ULL;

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
    return (word & beyondAscii) | ((word - 0x20 * lanes) & ~word & (lanes << 15));
}

// The low bytes of four characters, in their order, for characters all below 100h.
inline std::uint32_t bytesOf(std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little) {
        word = (word | (word >> 8)) & 0x0000FFFF0000FFFFULL;
        return std::uint32_t(word | (word >> 16));
    } else {
        return std::uint32_t((word >> 48) << 24 | ((word >> 32) & 0xFF) << 16 | ((word >> 16) & 0xFF) << 8 | (word & 0xFF));
    }
}

inline void storeFour(std::uint64_t word, char *out)
{
    const std::uint32_t bytes = bytesOf(word);
    std::memcpy(out, &bytes, sizeof bytes);
}

Q_ALWAYS_INLINE qsizetype copyLeading(const char16_t *in, qsizetype size, char *out)
{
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

} // namespace Words

#if defined(PRINTABLEASCII_SSE2)

// Sixteen characters go with one check; the end of a text, and a text of two to fifteen
// characters, with groups that overlap what was written already.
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

Q_ALWAYS_INLINE qsizetype copyLeading(const char16_t *in, qsizetype size, char *out)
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

} // namespace Sse2

#endif

Q_ALWAYS_INLINE qsizetype copyLeading(const char16_t *in, qsizetype size, char *out)
{
#if defined(PRINTABLEASCII_SSE2)
    return Sse2::copyLeading(in, size, out);
#else
    return Words::copyLeading(in, size, out);
#endif
}

} // namespace PrintableAscii
