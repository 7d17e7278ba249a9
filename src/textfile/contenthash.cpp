#include "contenthash.h"

// The hash is compiled in from the header, so that the program loads no library of its own
// for it: a library in the program's list is searched for every symbol that any library loaded
// after it looks up, a few hundred thousand instructions of the start-up.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <new>

struct ContentHasher::State
{
    XXH3_state_t *xxh3 = nullptr;
};

ContentHasher::ContentHasher() : m_state(std::make_unique<State>())
{
    m_state->xxh3 = XXH3_createState();
    if (!m_state->xxh3 || XXH3_64bits_reset(m_state->xxh3) != XXH_OK) {
        XXH3_freeState(m_state->xxh3);
        throw std::bad_alloc();
    }
}

ContentHasher::~ContentHasher()
{
    XXH3_freeState(m_state->xxh3);
}

void ContentHasher::add(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        XXH3_64bits_update(m_state->xxh3, bytes.data(), size_t(bytes.size()));
}

quint64 ContentHasher::result() const
{
    return XXH3_64bits_digest(m_state->xxh3);
}

quint64 contentHashOf(QByteArrayView bytes)
{
    return XXH3_64bits(bytes.data(), size_t(bytes.size()));
}
