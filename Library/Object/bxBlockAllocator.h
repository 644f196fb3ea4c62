#ifndef BX_BLOCK_ALLOCATOR_H
#define BX_BLOCK_ALLOCATOR_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// Hands out memory blocks of one size, carved from large slabs that ask the
// system for huge pages. For objects made by the million (log entries): no
// per-block header, and a fraction of the page faults of one allocation
// each. Freed blocks are reused; slabs are kept until the program ends.
//
// Any thread may allocate and free. A large log is read on every core at
// once: each thread carves its blocks from a run of its own, so that the
// threads neither wait for each other nor write to the same cache lines,
// and the objects one thread makes lie together. Freed blocks go to one
// list that every thread takes from first.
class bxBlockAllocator
{
public:
    // Blocks start on multiples of alignment (a power of two).
    explicit bxBlockAllocator(size_t blockSize, size_t alignment = alignof(std::max_align_t));
    bxBlockAllocator(const bxBlockAllocator&) = delete;
    bxBlockAllocator& operator=(const bxBlockAllocator&) = delete;

    void* Allocate();
    void Free(void* block);

    // The blocks a thread's run of this allocator holds, a whole number of
    // blocks; a thread carving from two allocators in turn leaves the rest
    // of a run behind at each change.
    size_t BlocksPerRun() const { return m_RunSize / m_BlockSize; }

private:
    struct Run;
    void TakeRun(Run& run);
    void AddSlab();

    const size_t m_BlockSize;
    const size_t m_RunSize;
    // Tells this allocator's runs from those of one made later at the same
    // address.
    const uint64_t m_Id;
    std::mutex m_Mutex;
    std::atomic<bool> m_HasFree{false};
    void* m_FreeList = nullptr;
    char* m_Next = nullptr;
    char* m_End = nullptr;
    std::vector<void*> m_Slabs;
};

#endif
