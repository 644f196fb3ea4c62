/*
 * Checks what a log can tell about one fixture: the count of its notes, the latest of them, and
 * the paragraph the wizard makes of both. Each test fills the pool through Add and hands the
 * pool's objects to qvFindFixtureHistory, whose result DescribeFixture turns into text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"
#include "log/qvFixtureHistory.h"
#include "wizard/qvEntryWizard.h"

namespace {

class FixtureHistoryTest : public ::testing::Test
{
protected:
    ~FixtureHistoryTest() override { m_Pool.Clear(false, true); }
    qvEntry* Add(const char* timestamp, const char* uid, const char* message)
    {
        auto* entry = new qvEntry();
        entry->Timestamp().SetText(timestamp);
        entry->UID().SetText(uid);
        entry->Message().SetText(message);
        m_Pool.Add(entry, false, true);
        return entry;
    }
    bxPool m_Pool;
};

TEST_F(FixtureHistoryTest, CountsTheFixturesNotesAndFindsTheLatestByTime)
{
    Add("1000", "7FF7-3A2B1C0D", "later, though a shorter time would sort after it as text");
    Add("999", "7FF7-3A2B1C0D", "earlier");
    Add("5000", "7ff7-3a2b1c0d", "another spelling is another text");
    Add("9000", "0001-00000001", "another fixture");
    qvEntry* tieLater = Add("1000", "7FF7-3A2B1C0D", "same second, later in the log");

    const qvFixtureHistory history = qvFindFixtureHistory(m_Pool.GetObjects(), "7FF7-3A2B1C0D");
    // The two notes at 1000 and the one at 999 count. Those at 5000 and 9000 are later but carry
    // other UIDs, so they must affect neither the count nor the latest.
    EXPECT_EQ(history.Count, 3u);
    EXPECT_EQ(history.Latest, tieLater);

    EXPECT_EQ(qvFindFixtureHistory(m_Pool.GetObjects(), "0002-00000002").Count, 0u);
    EXPECT_EQ(qvFindFixtureHistory(m_Pool.GetObjects(), "0002-00000002").Latest, nullptr);
    EXPECT_EQ(qvFindFixtureHistory(m_Pool.GetObjects(), "").Count, 0u) << "an empty UID is no fixture";
}

TEST_F(FixtureHistoryTest, TheWizardsDescriptionIsOneReadableParagraph)
{
    qvEntry* latest = Add("1000", "7FF7-3A2B1C0D", "");
    // Both kinds of line break have to become a single space, and the 300 letters alone are longer
    // than the whole description may be.
    latest->Message().SetText("line one\nline two\r\n" + wxString('x', 300));
    latest->FixtureID().SetText("12");
    latest->Show().SetText("Tosca");
    const wxString text =
        qvEntryWizard::DescribeFixture("7FF7-3A2B1C0D", qvFindFixtureHistory(m_Pool.GetObjects(), "7FF7-3A2B1C0D"));
    EXPECT_TRUE(text.StartsWith("7FF7-3A2B1C0D has 1 note in this log.")) << text;
    EXPECT_TRUE(text.Contains("fixture 12, show Tosca")) << text;
    EXPECT_TRUE(text.Contains("line one line two xxx")) << text;
    EXPECT_LT(text.length(), 300u) << "a long message is cut";
    // A default history stands for a fixture without notes.
    EXPECT_EQ(qvEntryWizard::DescribeFixture("0001-00000001", qvFixtureHistory()),
              "No notes about 0001-00000001 in this log yet.");
}

} // namespace
