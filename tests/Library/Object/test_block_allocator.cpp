#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "Library/Object/bxBlockAllocator.h"

namespace {

TEST(BlockAllocator, BlocksAreDistinctAlignedAndReused)
{
    struct Case {
        size_t size, alignment;
    };
    for (const Case c : {Case{100, alignof(std::max_align_t)}, Case{100, 8}, Case{3, 4}}) {
        bxBlockAllocator allocator(c.size, c.alignment);
        std::vector<char*> blocks;
        for (int i = 0; i < 200000; ++i) { // more than one slab
            auto* block = static_cast<char*>(allocator.Allocate());
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
            std::memset(block, i & 0xFF, c.size);
            blocks.push_back(block);
        }
        EXPECT_EQ(std::set<char*>(blocks.begin(), blocks.end()).size(), blocks.size());
        for (size_t i = 0; i < blocks.size(); i += 1000)
            EXPECT_EQ(static_cast<unsigned char>(blocks[i][c.size - 1]), i & 0xFF) << c.size;
        allocator.Free(blocks[5]);
        allocator.Free(blocks[7]);
        EXPECT_EQ(allocator.Allocate(), blocks[7]);
        EXPECT_EQ(allocator.Allocate(), blocks[5]);
    }
}

} // namespace
