#ifndef BX_LARGE_BUFFER_H
#define BX_LARGE_BUFFER_H

#include <cstddef>
#include <new>
#include <vector>

// Memory for arrays of several megabytes (a sort's keys, a filter's
// results, text arenas). On a virtual machine every fresh 4 KB page costs a
// fault of several microseconds when first touched, which for a million
// rows outweighs the work itself: such memory is mapped in 2 MB pages where
// the system allows it.

// At least bytes, starting on a 2 MB boundary and asked to be backed by huge
// pages; nullptr when the system has no memory for it.
void* bxMapLarge(size_t bytes);
// Gives back what bxMapLarge gave for the same number of bytes.
void bxUnmapLarge(void* memory, size_t bytes);
// Asks for huge pages under the whole 2 MB pages of memory from the heap
// that has not been touched yet (a large array reserved and about to be
// filled, whose type its users fix).
void bxAdviseHugePages(void* memory, size_t bytes);

// An allocator for the standard containers that takes its memory from a
// pair of functions; Get returns null when there is none.
template <typename T, void* (*Get)(size_t bytes), void (*Give)(void* memory, size_t bytes)>
struct bxAllocatorFrom {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = bxAllocatorFrom<U, Get, Give>;
    };
    bxAllocatorFrom() = default;
    template <typename U>
    bxAllocatorFrom(const bxAllocatorFrom<U, Get, Give>&)
    {
    }
    T* allocate(size_t n)
    {
        void* memory = Get(n * sizeof(T));
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t n) { Give(memory, n * sizeof(T)); }
    template <typename U>
    bool operator==(const bxAllocatorFrom<U, Get, Give>&) const
    {
        return true;
    }
    template <typename U>
    bool operator!=(const bxAllocatorFrom<U, Get, Give>&) const
    {
        return false;
    }
};

// Arrays from bxLargeThreshold bytes on are mapped with bxMapLarge, smaller
// ones are left to the heap.
constexpr size_t bxLargeThreshold = size_t(2) << 20;
void* bxAllocateLarge(size_t bytes);
void bxFreeLarge(void* memory, size_t bytes);

template <typename T>
using bxLargeAllocator = bxAllocatorFrom<T, bxAllocateLarge, bxFreeLarge>;

template <typename T>
using bxLargeVector = std::vector<T, bxLargeAllocator<T>>;

#endif
