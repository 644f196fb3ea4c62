#include "Library/Object/bxBlockAllocator.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace {

constexpr size_t SlabSize = 16u << 20;
constexpr size_t HugePage = 2u << 20;

size_t RoundUp(size_t size)
{
    const size_t alignment = alignof(std::max_align_t);
    return (size + alignment - 1) / alignment * alignment;
}

} // namespace

bxBlockAllocator::bxBlockAllocator(size_t blockSize)
    : m_BlockSize(RoundUp(blockSize < sizeof(void*) ? sizeof(void*) : blockSize))
{
}

void bxBlockAllocator::AddSlab()
{
    // Map a little more and start on a huge-page boundary, so that the
    // whole slab can be backed by huge pages.
    void* mapped = mmap(nullptr, SlabSize + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    void* slab = reinterpret_cast<void*>((start + HugePage - 1) & ~(uintptr_t(HugePage) - 1));
    madvise(slab, SlabSize, MADV_HUGEPAGE);
    m_Slabs.push_back(slab);
    m_Next = static_cast<char*>(slab);
    m_End = m_Next + SlabSize;
}

void* bxBlockAllocator::Allocate()
{
    if (m_FreeList) {
        void* block = m_FreeList;
        m_FreeList = *static_cast<void**>(block);
        return block;
    }
    if (static_cast<size_t>(m_End - m_Next) < m_BlockSize)
        AddSlab();
    void* block = m_Next;
    m_Next += m_BlockSize;
    return block;
}

void bxBlockAllocator::Free(void* block)
{
    if (!block)
        return;
    *static_cast<void**>(block) = m_FreeList;
    m_FreeList = block;
}
