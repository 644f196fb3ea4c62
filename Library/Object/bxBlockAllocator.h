#ifndef BX_BLOCK_ALLOCATOR_H
#define BX_BLOCK_ALLOCATOR_H

#include <cstddef>
#include <vector>

// Hands out memory blocks of one size, carved from large slabs that ask the
// system for huge pages. For objects made by the million (log entries): no
// per-block header, and a fraction of the page faults of one allocation
// each. Freed blocks are reused; slabs are kept until the program ends.
// Single-threaded, like the rest of the model.
class bxBlockAllocator
{
public:
    // Blocks start on multiples of alignment (a power of two).
    explicit bxBlockAllocator(size_t blockSize, size_t alignment = alignof(std::max_align_t));
    bxBlockAllocator(const bxBlockAllocator&) = delete;
    bxBlockAllocator& operator=(const bxBlockAllocator&) = delete;

    void* Allocate();
    void Free(void* block);

private:
    void AddSlab();

    size_t m_BlockSize;
    void* m_FreeList = nullptr;
    char* m_Next = nullptr;
    char* m_End = nullptr;
    std::vector<void*> m_Slabs;
};

#endif
