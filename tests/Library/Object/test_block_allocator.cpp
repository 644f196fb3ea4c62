#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "Library/Object/bxBlockAllocator.h"

namespace {

TEST(BlockAllocator, BlocksAreDistinctAlignedAndReused)
{
    bxBlockAllocator allocator(100);
    std::vector<char*> blocks;
    for (int i = 0; i < 200000; ++i) { // more than one slab
        auto* block = static_cast<char*>(allocator.Allocate());
        ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
        std::memset(block, i & 0xFF, 100);
        blocks.push_back(block);
    }
    EXPECT_EQ(std::set<char*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); i += 1000)
        EXPECT_EQ(static_cast<unsigned char>(blocks[i][99]), i & 0xFF);
    allocator.Free(blocks[5]);
    allocator.Free(blocks[7]);
    EXPECT_EQ(allocator.Allocate(), blocks[7]);
    EXPECT_EQ(allocator.Allocate(), blocks[5]);
}

} // namespace
