#include "nodeblocks.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MENUEDITOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MENUEDITOR_ASAN 1
#endif
#endif

#ifdef MENUEDITOR_ASAN
#include <sanitizer/asan_interface.h>
#define MENUEDITOR_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define MENUEDITOR_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define MENUEDITOR_POISON(address, size) ((void)(address), (void)(size))
#define MENUEDITOR_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

constexpr std::size_t chunkSize = std::size_t(1) << 20;
constexpr std::align_val_t chunkAlignment{chunkSize};
// Nodes hold pointers and sizes at most.
constexpr std::size_t blockAlignment = 8;
// A node with a key this long is rare: it gets an allocation of its own.
constexpr std::size_t largestPooled = chunkSize / 16;

// The head of each chunk; the blocks follow it.
struct Chunk
{
    std::size_t liveBlocks = 0;
};
constexpr std::size_t firstBlock = (sizeof(Chunk) + 15) / 16 * 16;

Chunk *current = nullptr;
std::size_t used = 0;
std::size_t live = 0;

std::size_t rounded(std::size_t size)
{
    return (size + blockAlignment - 1) / blockAlignment * blockAlignment;
}

Chunk *chunkOf(void *block)
{
    return reinterpret_cast<Chunk *>(reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(chunkSize - 1));
}

void freeChunk(Chunk *chunk)
{
    MENUEDITOR_UNPOISON(chunk, chunkSize);
    chunk->~Chunk();
    ::operator delete(static_cast<void *>(chunk), chunkAlignment);
}

void startChunk()
{
    void *memory = ::operator new(chunkSize, chunkAlignment);
    Chunk *chunk = new (memory) Chunk;
    MENUEDITOR_POISON(reinterpret_cast<char *>(chunk) + firstBlock, chunkSize - firstBlock);
    // The chunk given up stays until its last node goes; one without nodes goes now.
    if (current && current->liveBlocks == 0)
        freeChunk(current);
    current = chunk;
    used = firstBlock;
}

} // namespace

namespace NodeBlocks {

void *allocate(std::size_t size)
{
    size = rounded(size);
    if (size > largestPooled) {
        void *block = ::operator new(size);
        ++live;
        return block;
    }
    if (!current || used + size > chunkSize)
        startChunk();
    char *block = reinterpret_cast<char *>(current) + used;
    used += size;
    ++current->liveBlocks;
    ++live;
    MENUEDITOR_UNPOISON(block, size);
    return block;
}

void release(void *block, std::size_t size)
{
    --live;
    size = rounded(size);
    if (size > largestPooled) {
        ::operator delete(block);
        return;
    }
    MENUEDITOR_POISON(block, size);
    Chunk *chunk = chunkOf(block);
    if (--chunk->liveBlocks != 0)
        return;
    if (chunk == current) {
        // Empty again: its room is used anew.
        MENUEDITOR_POISON(reinterpret_cast<char *>(chunk) + firstBlock, chunkSize - firstBlock);
        used = firstBlock;
        return;
    }
    freeChunk(chunk);
}

std::size_t liveCount()
{
    return live;
}

} // namespace NodeBlocks
