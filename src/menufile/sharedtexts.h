#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

// A piece of a line, decoded as the file is encoded, with prefix in front of it unless that
// is null.
using PieceDecoder = QString (*)(QChar prefix, QByteArrayView piece);

// Menus repeat their short texts ("Zurück", "Ein", "Aus"): a text met again shortly after
// shares the string of the node that had it last, as copies of a QString do, instead of a
// string of its own.
class SharedTexts
{
public:
    SharedTexts(PieceDecoder decode, qsizetype expectedLines)
        : m_decode(decode), m_entries(std::bit_ceil(size_t(std::clamp<qsizetype>(expectedLines, 1, maxEntries))))
    {}

    QString text(QByteArrayView piece)
    {
        if (piece.size() > maxSharedSize)
            return m_decode(QChar(), piece);
        Entry &entry = m_entries[hashOf(piece) & (m_entries.size() - 1)];
        if (entry.size != piece.size() || !isSame(piece.data(), entry.bytes, piece.size())) {
            entry.text = m_decode(QChar(), piece);
            entry.size = piece.size();
            std::memcpy(entry.bytes, piece.data(), size_t(piece.size()));
        }
        return entry.text;
    }

private:
    static constexpr qsizetype maxEntries = 1024;
    static constexpr qsizetype maxSharedSize = 24;

    struct Entry
    {
        qsizetype size = -1;
        char bytes[maxSharedSize];
        QString text;
    };

    // Whole words of both, the last one overlapping the one before, as the hash reads them:
    // sooner than a step a byte or a call of memcmp for pieces this short.
    static bool isSame(const char *a, const char *b, qsizetype size)
    {
        if (size >= 8) {
            for (qsizetype i = 0; i + 8 < size; i += 8) {
                if (wordAt(a + i) != wordAt(b + i))
                    return false;
            }
            return wordAt(a + size - 8) == wordAt(b + size - 8);
        }
        if (size >= 4) {
            std::uint32_t firstA;
            std::uint32_t firstB;
            std::uint32_t lastA;
            std::uint32_t lastB;
            std::memcpy(&firstA, a, sizeof firstA);
            std::memcpy(&firstB, b, sizeof firstB);
            std::memcpy(&lastA, a + size - 4, sizeof lastA);
            std::memcpy(&lastB, b + size - 4, sizeof lastB);
            return firstA == firstB && lastA == lastB;
        }
        for (qsizetype i = 0; i < size; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

    // Whole words of the piece, the last one overlapping the one before, instead of a step a
    // byte: a rare collision only costs the entry a decode.
    static size_t hashOf(QByteArrayView piece)
    {
        const char *const bytes = piece.data();
        const qsizetype size = piece.size();
        std::uint64_t mixed = std::uint64_t(size);
        if (size >= 8) {
            for (qsizetype i = 0; i + 8 < size; i += 8)
                mixed = (mixed ^ wordAt(bytes + i)) * 0x9E3779B97F4A7C15ULL;
            mixed ^= wordAt(bytes + size - 8);
        } else if (size >= 4) {
            std::uint32_t first;
            std::uint32_t last;
            std::memcpy(&first, bytes, sizeof first);
            std::memcpy(&last, bytes + size - 4, sizeof last);
            mixed ^= std::uint64_t(first) << 32 | last;
        } else if (size > 0) {
            mixed ^= std::uint64_t(static_cast<unsigned char>(bytes[0])) << 24
                     | std::uint64_t(static_cast<unsigned char>(bytes[size / 2])) << 16
                     | std::uint64_t(static_cast<unsigned char>(bytes[size - 1])) << 8;
        }
        mixed *= 0x9E3779B97F4A7C15ULL;
        return size_t(mixed ^ (mixed >> 29));
    }

    static std::uint64_t wordAt(const char *bytes)
    {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    PieceDecoder m_decode;
    std::vector<Entry> m_entries;
};
