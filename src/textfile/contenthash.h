#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <memory>

// A hash of a file's bytes, to tell whether the file still holds what the program read or
// wrote: it guards against accidents, not against an attacker, so a fast non-cryptographic
// hash (XXH3, 64 bits) is enough. The bytes are added piece by piece as they are read or
// written, so that the hash costs no second pass over the file.
class ContentHasher
{
public:
    // Throws std::bad_alloc when the memory for its state cannot be had.
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher &) = delete;
    ContentHasher &operator=(const ContentHasher &) = delete;

    void add(QByteArrayView bytes);
    // The hash of all bytes added so far.
    quint64 result() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The same hash of bytes given whole.
quint64 contentHashOf(QByteArrayView bytes);
