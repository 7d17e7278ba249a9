/*
 * Replaces the global operator new and operator delete, in their plain, array, sized, nothrow and
 * aligned forms, with ones built on malloc and free that keep a running total of the memory in
 * use. Each new ends in allocate or allocateAligned, which check the request against limit() and
 * add the block to held; each delete ends in release, which takes it off again. The throwing forms
 * turn a null result into std::bad_alloc, the nothrow forms hand it on.
 */
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

// Built into menu2asm for a test: an allocation through new fails, as under a memory cap
// (ulimit -v), once the memory that new holds would exceed the bytes MENU2ASM_ALLOCATION_LIMIT
// names. Allocations through malloc, such as Qt's, are capped by the address sanitizer's
// options, which cannot make new throw.
namespace {

// Reads the environment once, at the first call. Without the variable the limit is the largest
// size_t, which no size or sum can exceed, so nothing is refused.
std::size_t limit()
{
    static const std::size_t bytes = [] {
        const char *text = std::getenv("MENU2ASM_ALLOCATION_LIMIT");
        return text ? std::size_t(std::strtoull(text, nullptr, 10)) : std::size_t(-1);
    }();
    return bytes;
}

// Constant-initialized, so it is ready for allocations made while other static objects are still
// being constructed.
std::atomic<std::size_t> held{0};

void *counted(void *memory)
{
    // Counts what malloc really handed out, which can be more than was asked for; release
    // subtracts the same figure, so the total stays balanced.
    if (memory)
        held += malloc_usable_size(memory);
    return memory;
}

void release(void *memory)
{
    // The size has to be read before the block is freed.
    if (memory)
        held -= malloc_usable_size(memory);
    std::free(memory);
}

void *allocate(std::size_t size)
{
    // The size is tested alone first, because held + size could wrap around for a huge request and
    // look small.
    if (size > limit() || held + size > limit())
        return nullptr;
    // new must give a valid pointer even for 0 bytes, while malloc(0) may return null.
    return counted(std::malloc(size == 0 ? 1 : size));
}

void *allocateAligned(std::size_t size, std::align_val_t alignment)
{
    const std::size_t align = std::size_t(alignment);
    if (size > limit() || held + size > limit())
        return nullptr;
    // Rounds the size up to a multiple of the alignment, as aligned_alloc asks: 100 bytes at 64
    // become (100 + 63) / 64 * 64 = 128.
    return counted(std::aligned_alloc(align, (size + align - 1) / align * align));
}

} // namespace

void *operator new(std::size_t size)
{
    if (void *memory = allocate(size))
        return memory;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    return operator new(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void operator delete(void *memory) noexcept
{
    release(memory);
}

void operator delete[](void *memory) noexcept
{
    release(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    release(memory);
}

void operator delete[](void *memory, std::size_t) noexcept
{
    release(memory);
}

// The nothrow forms of delete are called when a constructor throws inside a new (std::nothrow)
// expression.
void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    release(memory);
}

void operator delete[](void *memory, const std::nothrow_t &) noexcept
{
    release(memory);
}

void *operator new(std::size_t size, std::align_val_t alignment)
{
    if (void *memory = allocateAligned(size, alignment))
        return memory;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocateAligned(size, alignment);
}

void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocateAligned(size, alignment);
}

// Memory from aligned_alloc is released with free like any other, so the alignment is not needed
// here.
void operator delete(void *memory, std::align_val_t) noexcept
{
    release(memory);
}

void operator delete[](void *memory, std::align_val_t) noexcept
{
    release(memory);
}

void operator delete(void *memory, std::size_t, std::align_val_t) noexcept
{
    release(memory);
}

void operator delete[](void *memory, std::size_t, std::align_val_t) noexcept
{
    release(memory);
}

void operator delete(void *memory, std::align_val_t, const std::nothrow_t &) noexcept
{
    release(memory);
}

void operator delete[](void *memory, std::align_val_t, const std::nothrow_t &) noexcept
{
    release(memory);
}
