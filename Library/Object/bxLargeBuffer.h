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

// An allocator that maps arrays from bxLargeThreshold bytes on with
// bxMapLarge and leaves smaller ones to the heap.
constexpr size_t bxLargeThreshold = size_t(2) << 20;

template <typename T>
struct bxLargeAllocator {
    using value_type = T;
    bxLargeAllocator() = default;
    template <typename U>
    bxLargeAllocator(const bxLargeAllocator<U>&)
    {
    }
    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < bxLargeThreshold)
            return static_cast<T*>(::operator new(bytes));
        void* memory = bxMapLarge(bytes);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < bxLargeThreshold)
            ::operator delete(memory);
        else
            bxUnmapLarge(memory, bytes);
    }
    template <typename U>
    bool operator==(const bxLargeAllocator<U>&) const
    {
        return true;
    }
    template <typename U>
    bool operator!=(const bxLargeAllocator<U>&) const
    {
        return false;
    }
};

template <typename T>
using bxLargeVector = std::vector<T, bxLargeAllocator<T>>;

#endif
