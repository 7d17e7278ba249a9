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

// Chunks are made of segments of this size, each starting with the address of its chunk, so a
// block finds its chunk whatever the chunk's size.
constexpr std::size_t segmentSize = std::size_t(1) << 20;
constexpr std::align_val_t segmentAlignment{segmentSize};
// A store that grows takes ever larger chunks, up to this size. The C library maps an
// allocation this large on its own and gives it back to the system when it is freed; smaller
// ones end up in its heap once a large one was freed, where small allocations split the freed
// room and it is never given back, so each "laden" of a big menu left tens of megabytes behind.
// A small menu keeps to a chunk of one segment.
constexpr std::size_t largestChunk = std::size_t(32) << 20;
// Nodes hold pointers and sizes at most.
constexpr std::size_t blockAlignment = 8;
// A node with a key this long is rare: it gets an allocation of its own.
constexpr std::size_t largestPooled = segmentSize / 16;

struct Chunk
{
    std::size_t size = 0;
    std::size_t liveBlocks = 0;
};
// Every segment starts with its chunk's address; the first one has the chunk's head after it.
constexpr std::size_t segmentHead = 16;
constexpr std::size_t firstBlock = segmentHead + (sizeof(Chunk) + 15) / 16 * 16;

Chunk *current = nullptr;
std::size_t used = 0;
std::size_t live = 0;
std::size_t chunkBytes = 0;
// The size of a chunk being asked for, until it is the current one.
std::size_t incoming = 0;

std::size_t rounded(std::size_t size)
{
    return (size + blockAlignment - 1) / blockAlignment * blockAlignment;
}

char *bytesOf(Chunk *chunk)
{
    return reinterpret_cast<char *>(chunk) - segmentHead;
}

void markSegment(char *segment, Chunk *chunk)
{
    MENUEDITOR_UNPOISON(segment, segmentHead);
    *reinterpret_cast<Chunk **>(segment) = chunk;
}

Chunk *chunkOf(void *block)
{
    const auto segment = reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(segmentSize - 1);
    return *reinterpret_cast<Chunk **>(segment);
}

void freeChunk(Chunk *chunk)
{
    char *bytes = bytesOf(chunk);
    const std::size_t size = chunk->size;
    MENUEDITOR_UNPOISON(bytes, size);
    chunk->~Chunk();
    ::operator delete(static_cast<void *>(bytes), segmentAlignment);
    chunkBytes -= size;
}

// As large as the chunks there are already, so a store of n bytes takes about log n chunks.
std::size_t nextChunkSize()
{
    std::size_t size = segmentSize;
    while (size < chunkBytes && size < largestChunk)
        size *= 2;
    return size;
}

void startChunk()
{
    // The chunk given up stays until its last node goes; one without nodes goes now.
    if (current && current->liveBlocks == 0)
        freeChunk(current);
    current = nullptr;
    const std::size_t size = nextChunkSize();
    incoming = size;
    char *bytes;
    try {
        bytes = static_cast<char *>(::operator new(size, segmentAlignment));
    } catch (...) {
        incoming = 0;
        throw;
    }
    MENUEDITOR_POISON(bytes, size);
    MENUEDITOR_UNPOISON(bytes + segmentHead, sizeof(Chunk));
    Chunk *chunk = new (bytes + segmentHead) Chunk{size, 0};
    markSegment(bytes, chunk);
    chunkBytes += size;
    current = chunk;
    used = firstBlock;
    incoming = 0;
}

// Room for size bytes in the current chunk, within one segment; nullptr when it has none.
char *takeFromCurrent(std::size_t size)
{
    if (!current)
        return nullptr;
    const std::size_t segmentEnd = (used + segmentSize - 1) / segmentSize * segmentSize;
    if (used + size > segmentEnd) {
        if (segmentEnd + segmentHead + size > current->size)
            return nullptr;
        markSegment(bytesOf(current) + segmentEnd, current);
        used = segmentEnd + segmentHead;
    }
    char *block = bytesOf(current) + used;
    used += size;
    return block;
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
    char *block = takeFromCurrent(size);
    if (!block) {
        startChunk();
        block = takeFromCurrent(size);
    }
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
        // Empty again: its room is used anew; the segments' heads are written again as the
        // blocks reach them.
        MENUEDITOR_POISON(bytesOf(chunk) + firstBlock, used - firstBlock);
        used = firstBlock;
        return;
    }
    freeChunk(chunk);
}

std::size_t liveCount()
{
    return live;
}

std::size_t roomAhead()
{
    return incoming + (current ? current->size - used : 0);
}

} // namespace NodeBlocks
