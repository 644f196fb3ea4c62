/*
 * Hands out memory for large arrays, mapped on 2 MB boundaries, and takes it back. Sizes from
 * bxLargeThreshold on go through mmap, smaller ones through operator new; the byte count alone
 * tells which, so freeing needs the same count as allocating.
 */
#include "Library/Object/bxLargeBuffer.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr size_t HugePage = size_t(2) << 20;

// Rounds up to whole 2 MB pages: 3 MB gives 4 MB, 4 MB stays.
size_t RoundedUp(size_t bytes)
{
    return (bytes + HugePage - 1) & ~(HugePage - 1);
}

} // namespace

void* bxMapLarge(size_t bytes)
{
    // A huge page more than needed, then trimmed to start on its boundary.
    const size_t size = RoundedUp(bytes);
    void* mapped = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    // A 4 MB request mapped at 5 MB spans 5 to 11 MB; 6 to 10 is kept and both ends are unmapped.
    const uintptr_t aligned = (start + HugePage - 1) & ~(uintptr_t(HugePage) - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const uintptr_t end = start + size + HugePage;
    if (end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void bxUnmapLarge(void* memory, size_t bytes)
{
    if (memory)
        munmap(memory, RoundedUp(bytes));
}

void bxAdviseHugePages(void* memory, size_t bytes)
{
    // Rounds inward, as other heap data may share the edge pages: for 5 to 11 MB it advises 6 to
    // 10.
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t first = (start + HugePage - 1) & ~(uintptr_t(HugePage) - 1);
    const uintptr_t end = (start + bytes) & ~(uintptr_t(HugePage) - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void* bxAllocateLarge(size_t bytes)
{
    return bytes < bxLargeThreshold ? ::operator new(bytes) : bxMapLarge(bytes);
}

void bxFreeLarge(void* memory, size_t bytes)
{
    if (bytes < bxLargeThreshold)
        ::operator delete(memory);
    else
        bxUnmapLarge(memory, bytes);
}
