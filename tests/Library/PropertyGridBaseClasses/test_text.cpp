#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Library/PropertyGridBaseClasses/bxText.h"

namespace {

// A text of the given length whose bytes tell which text it is.
std::string Pattern(size_t id, size_t length)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>('a' + (id * 7 + i) % 26);
    return bytes;
}

std::vector<bxText> MakeTexts(size_t first, size_t count)
{
    std::vector<bxText> texts(count);
    for (size_t i = 0; i < count; ++i)
        texts[i].Assign(std::string_view(Pattern(first + i, (first + i) % 1200)));
    return texts;
}

void ExpectIntact(const std::vector<bxText>& texts, size_t first, size_t step)
{
    for (size_t i = 0; i < texts.size(); i += step)
        ASSERT_EQ(texts[i].View(), Pattern(first + i, (first + i) % 1200)) << "text " << first + i;
}

TEST(Text, KeepsEveryLengthAndReplacesItself)
{
    // Around the inline limit, the packed texts' limit, and the longest
    // length a text keeps beside its address.
    for (size_t length : {size_t(0), size_t(1), size_t(11), size_t(12), size_t(1024), size_t(1025), size_t(70000),
                          size_t(0xFFFFFE), size_t(0xFFFFFF), size_t(0x1000001)}) {
        bxText text(Pattern(length, length));
        EXPECT_EQ(text.View(), Pattern(length, length));
        bxText copy(text);
        const size_t skip = length ? 1 : 0;
        text.Assign(text.View().substr(skip)); // from its own bytes
        EXPECT_EQ(text.View(), Pattern(length, length).substr(skip));
        EXPECT_EQ(copy.View(), Pattern(length, length));
        copy.Truncate(10);
        EXPECT_EQ(copy.View(), Pattern(length, length).substr(0, 10));
    }
}

// Texts made on two threads, half of them released on the other thread
// while new ones are made: no text may overlap another or outlive its
// storage.
TEST(Text, TextsMadeAndReleasedOnTwoThreadsStayIntact)
{
    constexpr size_t Count = 200000;
    std::vector<bxText> early;
    std::vector<bxText> late;
    std::thread maker([&] { late = MakeTexts(Count, Count); });
    early = MakeTexts(0, Count);
    maker.join();

    std::thread releaser([&] {
        for (size_t i = 0; i < late.size(); i += 2)
            late[i].Assign(std::string_view());
    });
    for (size_t i = 1; i < early.size(); i += 2)
        early[i].Assign(std::string_view());
    std::vector<bxText> again = MakeTexts(2 * Count, Count);
    releaser.join();

    ExpectIntact(early, 0, 2);
    for (size_t i = 1; i < late.size(); i += 2)
        ASSERT_EQ(late[i].View(), Pattern(Count + i, (Count + i) % 1200));
    ExpectIntact(again, 2 * Count, 1);
}

} // namespace
