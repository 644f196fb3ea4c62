#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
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

// Entries are made on every core at once while a large log is read.
TEST(BlockAllocator, ThreadsCarveRunsOfTheirOwnAndReuseEachOthersFreedBlocks)
{
    constexpr size_t Size = 320;
    bxBlockAllocator allocator(Size, 8);
    ASSERT_GT(allocator.BlocksPerRun(), 2u);

    // One thread's blocks lie together, whatever another thread takes meanwhile.
    auto* first = static_cast<char*>(allocator.Allocate());
    char* other = nullptr;
    std::thread([&] { other = static_cast<char*>(allocator.Allocate()); }).join();
    auto* second = static_cast<char*>(allocator.Allocate());
    EXPECT_EQ(second, first + Size);
    EXPECT_TRUE(other < first || other >= first + Size * allocator.BlocksPerRun());

    // A block freed on one thread is the next one any thread gets.
    std::thread([&] { allocator.Free(other); }).join();
    EXPECT_EQ(allocator.Allocate(), other);

    // Many threads at once: every block distinct, and each keeps what its thread wrote.
    constexpr int Threads = 4, PerThread = 60000; // several slabs in all
    std::vector<std::vector<unsigned char*>> made(Threads);
    std::vector<std::thread> makers;
    for (int t = 0; t < Threads; ++t)
        makers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                auto* block = static_cast<unsigned char*>(allocator.Allocate());
                std::memset(block, t + 1, Size);
                made[t].push_back(block);
                if (i % 7 == 0) {
                    allocator.Free(made[t].back());
                    made[t].pop_back();
                }
            }
        });
    for (std::thread& maker : makers)
        maker.join();
    std::set<unsigned char*> distinct;
    for (int t = 0; t < Threads; ++t)
        for (unsigned char* block : made[t]) {
            distinct.insert(block);
            ASSERT_EQ(block[0], t + 1);
            ASSERT_EQ(block[Size - 1], t + 1);
        }
    size_t total = 0;
    for (const auto& blocks : made)
        total += blocks.size();
    EXPECT_EQ(distinct.size(), total);
}

} // namespace
