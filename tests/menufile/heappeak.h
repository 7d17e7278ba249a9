#pragma once

#include "nodeblocks.h"

#include <QtGlobal>

#include <atomic>
#include <cstddef>

// The address sanitizer's allocator interface, which GCC installs no header for.
#if defined(__SANITIZE_ADDRESS__)
#define HEAP_PEAK_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_PEAK_HOOKS 1
#endif
#endif
#ifdef HEAP_PEAK_HOOKS
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *, size_t),
                                              void (*freeHook)(const volatile void *));
size_t __sanitizer_get_allocated_size(const volatile void *memory);
}
#endif

// The most memory the heap held at once since the last reset, from the address sanitizer's
// hooks on every allocation and release; Qt's containers allocate through malloc, which only
// these see. The room of the node store's current chunk ahead of its nodes is left out: the
// system provides a fresh chunk's memory only as far as nodes are written into it.
class HeapPeak
{
public:
    static bool available()
    {
#ifdef HEAP_PEAK_HOOKS
        return true;
#else
        return false;
#endif
    }
    static void reset()
    {
        held = 0;
        peak = 0;
        roomAheadAtReset = qint64(NodeBlocks::roomAhead());
        installHooks();
    }
    static qint64 bytes()
    {
        notePeak(held);
        return peak;
    }

private:
    static void installHooks()
    {
#ifdef HEAP_PEAK_HOOKS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(allocated, freed) != 0;
        Q_UNUSED(installed);
#endif
    }
    static void notePeak(qint64 heldNow)
    {
        // Nodes made in the room a chunk had at the reset count as the room shrinks.
        const qint64 now = heldNow + roomAheadAtReset - qint64(NodeBlocks::roomAhead());
        qint64 before = peak;
        while (now > before && !peak.compare_exchange_weak(before, now)) {}
    }
    static void allocated(const volatile void *, size_t size)
    {
        notePeak(held += qint64(size));
    }
    static void freed(const volatile void *memory)
    {
#ifdef HEAP_PEAK_HOOKS
        // Nodes are made between allocations without one of their own; what they took
        // counts before the heap shrinks.
        notePeak(held);
        held -= qint64(__sanitizer_get_allocated_size(memory));
#else
        Q_UNUSED(memory);
#endif
    }

    static inline std::atomic<qint64> held{0};
    static inline std::atomic<qint64> peak{0};
    static inline qint64 roomAheadAtReset = 0;
};
