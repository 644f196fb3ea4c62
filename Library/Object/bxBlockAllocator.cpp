/*
 * Carves equal blocks out of 16 MiB slabs in two steps: TakeRun gives a thread a run under the
 * mutex, and Allocate then cuts blocks from it without a lock. Freed blocks are linked through
 * their own first bytes and handed out before new ones are carved.
 */
#include "Library/Object/bxBlockAllocator.h"

#include "Library/Object/bxLargeBuffer.h"

#include <new>

namespace {

constexpr size_t SlabSize = 16u << 20;
constexpr size_t RunBytes = 64u << 10;

size_t RoundUp(size_t size, size_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

size_t BlockSizeFor(size_t size, size_t alignment)
{
    // A free block must have room for the link to the next one.
    return RoundUp(size < sizeof(void*) ? sizeof(void*) : size, alignment < alignof(void*) ? alignof(void*) : alignment);
}

std::atomic<uint64_t> g_LastAllocatorId{0};

} // namespace

struct bxBlockAllocator::Run {
    uint64_t Owner = 0;
    char* Next = nullptr;
    char* End = nullptr;
};

// Runs hold whole blocks: with 48-byte blocks 65536 / 48 gives 1365, a run of 65520 bytes.
bxBlockAllocator::bxBlockAllocator(size_t blockSize, size_t alignment)
    : m_BlockSize(BlockSizeFor(blockSize, alignment)),
      m_RunSize(m_BlockSize >= RunBytes ? m_BlockSize : RunBytes / m_BlockSize * m_BlockSize),
      m_Id(++g_LastAllocatorId)
{
}

void bxBlockAllocator::AddSlab()
{
    void* slab = bxMapLarge(SlabSize);
    if (!slab)
        throw std::bad_alloc();
    m_Slabs.push_back(slab);
    m_Next = static_cast<char*>(slab);
    m_End = m_Next + SlabSize;
}

void bxBlockAllocator::TakeRun(Run& run)
{
    const std::lock_guard<std::mutex> hold(m_Mutex);
    if (static_cast<size_t>(m_End - m_Next) < m_RunSize)
        AddSlab();
    run.Owner = m_Id;
    run.Next = m_Next;
    run.End = m_Next + m_RunSize;
    m_Next += m_RunSize;
}

void* bxBlockAllocator::Allocate()
{
    if (m_HasFree.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> hold(m_Mutex);
        // Another thread may have taken the last block since the flag was read.
        if (void* block = m_FreeList) {
            m_FreeList = *static_cast<void**>(block);
            m_HasFree.store(m_FreeList != nullptr, std::memory_order_release);
            return block;
        }
    }
    // One run per thread, shared by the allocators it uses; owner 0 matches none, as ids start at
    // 1.
    thread_local Run run;
    if (run.Owner != m_Id || run.Next == run.End)
        TakeRun(run);
    void* block = run.Next;
    run.Next += m_BlockSize;
    return block;
}

void bxBlockAllocator::Free(void* block)
{
    if (!block)
        return;
    const std::lock_guard<std::mutex> hold(m_Mutex);
    *static_cast<void**>(block) = m_FreeList;
    m_FreeList = block;
    m_HasFree.store(true, std::memory_order_release);
}
