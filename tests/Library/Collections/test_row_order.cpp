#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Library/Collections/bxRowOrder.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"
#include "log/qvEntry.h"

namespace {

// Notes whose messages are drawn from a small set, so that many rows tie
// and the order among them shows whether the sort kept it.
class RowOrderTest : public ::testing::Test
{
protected:
    // The first numbered messages are each a text of their own, the rest
    // repeat the given texts.
    void MakeRows(size_t count, const std::vector<std::string>& messages, size_t numbered = 0)
    {
        std::mt19937 random(5);
        for (size_t i = 0; i < count; ++i) {
            auto* entry = new qvEntry();
            const std::string& message = messages[random() % messages.size()];
            entry->Message().SetTextUtf8(i < numbered ? "#" + std::to_string(i) + " " + message : message);
            m_Entries.emplace_back(entry);
            m_Rows.push_back(entry);
        }
    }
    void MakeRowsOf(const std::vector<std::string>& messages)
    {
        for (const std::string& message : messages) {
            auto* entry = new qvEntry();
            entry->Message().SetTextUtf8(message);
            m_Entries.emplace_back(entry);
            m_Rows.push_back(entry);
        }
    }
    std::string MessageOf(bxObjectWithProperties* row) const
    {
        return std::string(static_cast<qvEntry*>(row)->Message().GetUtf8());
    }
    // What a plain stable sort by the natural text order gives.
    std::vector<bxObjectWithProperties*> Expected(bool ascending) const
    {
        std::vector<bxObjectWithProperties*> expected = m_Rows;
        std::stable_sort(expected.begin(), expected.end(), [&](bxObjectWithProperties* a, bxObjectWithProperties* b) {
            const int order = bxCompareText(MessageOf(a), MessageOf(b));
            return ascending ? order < 0 : order > 0;
        });
        return expected;
    }

    std::vector<std::unique_ptr<qvEntry>> m_Entries;
    std::vector<bxObjectWithProperties*> m_Rows;
};

const std::vector<std::string> Messages = {
    "lamp 10", "lamp 9", "lamp", "Lamp", "12", "9", "-3", "", "gobo wheel stuck at slot 2", "gobo wheel stuck at slot 10",
    "\xc3\xa4 non-ascii", "zoom"};

// The natural order is not transitive across some texts ("lamp 9" sorts
// before "lamp 10", which sorts before "lamp 10 hours", which sorts before
// "lamp 9"): no sort algorithm has one answer for such a set, so the texts
// here avoid them.
//
// Small and large row counts, with texts that repeat from the start or only
// after many different ones: a large count is sorted in two halves at once
// and merged, or by the rank of its repeated texts; either way the result
// is that of one stable sort.
TEST_F(RowOrderTest, SortIsStableInBothDirectionsAtAnySize)
{
    const std::pair<size_t, size_t> shapes[] = {{40, 0}, {120001, 0}, {120001, 10000}};
    for (const auto& [count, numbered] : shapes) {
        m_Rows.clear();
        m_Entries.clear();
        MakeRows(count, Messages, numbered);
        for (bool ascending : {true, false}) {
            std::vector<bxObjectWithProperties*> rows = m_Rows;
            const auto previous = bxSortRows(rows, "Message", ascending);
            const std::vector<bxObjectWithProperties*> expected = Expected(ascending);
            size_t firstDifference = 0;
            while (firstDifference < rows.size() && rows[firstDifference] == expected[firstDifference])
                ++firstDifference;
            EXPECT_EQ(firstDifference, rows.size())
                << count << " rows, numbered " << numbered << ", ascending " << ascending << ": \"" << MessageOf(rows[firstDifference])
                << "\" where \"" << MessageOf(expected[firstDifference]) << "\" belongs";
            ASSERT_EQ(previous.size(), rows.size());
            bool followed = true;
            for (size_t i = 0; i < rows.size(); ++i)
                followed = followed && m_Rows[previous[i]] == rows[i];
            EXPECT_TRUE(followed) << "every new place names the row it came from";
        }
    }
}

// Many different texts that begin alike for dozens of bytes, texts that
// begin others, bytes above 0x7f (a lone 0x80 among them, which reads like the
// end of a shorter text once its top bit is flipped), repeated texts and
// texts that end in numbers: a large list of them sorts as one stable sort
// by the natural order does.
TEST_F(RowOrderTest, TextsThatBeginAlikeSortByEveryByte)
{
    std::mt19937 random(3);
    const std::string pieces[] = {"a", "b", " ", "\x80", "ab", "\xc3\xa4"};
    std::vector<std::string> messages;
    for (size_t i = 0; i < 70000; ++i) {
        if (i > 0 && random() % 10 == 0) {
            messages.push_back(messages[random() % i]);
            continue;
        }
        std::string text;
        const size_t length = random() % 40;
        while (text.size() < length)
            text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        if (random() % 8 == 0)
            text += " " + std::to_string(random() % 20);
        messages.push_back(text);
    }
    MakeRowsOf(messages);
    for (bool ascending : {true, false}) {
        std::vector<bxObjectWithProperties*> rows = m_Rows;
        bxSortRows(rows, "Message", ascending);
        const std::vector<bxObjectWithProperties*> expected = Expected(ascending);
        size_t firstDifference = 0;
        while (firstDifference < rows.size() && rows[firstDifference] == expected[firstDifference])
            ++firstDifference;
        ASSERT_EQ(firstDifference, rows.size()) << "ascending " << ascending << ": \"" << MessageOf(rows[firstDifference])
                                               << "\" where \"" << MessageOf(expected[firstDifference]) << "\" belongs";
    }
}

TEST_F(RowOrderTest, SortedPlaceIsAfterTheEqualRows)
{
    MakeRows(300, Messages);
    std::vector<bxObjectWithProperties*> rows = m_Rows;
    bxSortRows(rows, "Message", false);
    qvEntry added;
    added.Message().SetText("lamp 9");
    const size_t place = bxSortedPlace(rows, &added, "Message", false);
    ASSERT_GT(place, 0u);
    EXPECT_EQ(MessageOf(rows[place - 1]), "lamp 9");
    ASSERT_LT(place, rows.size());
    EXPECT_LT(bxCompareText(MessageOf(rows[place]), "lamp 9"), 0) << MessageOf(rows[place]);
}

TEST_F(RowOrderTest, AnUnknownHeadingLeavesTheOrder)
{
    MakeRows(100, Messages);
    std::vector<bxObjectWithProperties*> rows = m_Rows;
    bxSortRows(rows, "No such column", true);
    EXPECT_TRUE(rows == m_Rows);
}

// Rows already in order (a log read in time order, a list filtered out of a
// sorted one) are left exactly as they are, ties included. One row out of
// place is found wherever it stands, also where the halves that are checked
// at once meet, and the rows are sorted.
TEST_F(RowOrderTest, RowsInOrderAreLeftAsTheyAre)
{
    const size_t count = 60000;
    MakeRows(count, Messages, 3000);
    for (bool ascending : {true, false}) {
        std::vector<bxObjectWithProperties*> rows = Expected(ascending);
        const std::vector<bxObjectWithProperties*> sorted = rows;
        const auto previous = bxSortRows(rows, "Message", ascending);
        EXPECT_TRUE(rows == sorted);
        for (size_t i = 0; i < previous.size(); ++i)
            ASSERT_EQ(previous[i], i);
        struct Move {
            const char* Name;
            size_t From, To;
        };
        const Move moves[] = {{"last row first", count - 1, 0},
                              {"first row last", 0, count - 1},
                              {"first row to where the halves meet", 0, count / 2}};
        for (const Move& move : moves) {
            rows = sorted;
            bxObjectWithProperties* moved = rows[move.From];
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(move.From));
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(move.To), moved);
            bxSortRows(rows, "Message", ascending);
            size_t outOfOrder = 0;
            for (size_t i = 1; i < rows.size(); ++i) {
                const int order = bxCompareText(MessageOf(rows[i - 1]), MessageOf(rows[i]));
                outOfOrder += ascending ? order > 0 : order < 0;
            }
            EXPECT_EQ(outOfOrder, 0u) << move.Name << (ascending ? ", ascending" : ", descending");
        }
    }
}

} // namespace
