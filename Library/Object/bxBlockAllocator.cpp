#include "Library/Object/bxBlockAllocator.h"

#include "Library/Object/bxLargeBuffer.h"

#include <cstdint>
#include <new>

namespace {

constexpr size_t SlabSize = 16u << 20;

size_t RoundUp(size_t size, size_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

} // namespace

bxBlockAllocator::bxBlockAllocator(size_t blockSize, size_t alignment)
    : m_BlockSize(RoundUp(blockSize < sizeof(void*) ? sizeof(void*) : blockSize,
                          alignment < alignof(void*) ? alignof(void*) : alignment))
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
