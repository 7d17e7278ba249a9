#include "contenthash.h"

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
