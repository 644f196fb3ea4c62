// The filter as the program sets it up: UIDs in any notation and case,
// ISO dates and times compared by < and >.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Library/Collections/bxFilter.h"
#include "Library/Collections/bxPool.h"
#include "app/qvMainFrame.h"
#include "log/qvEntry.h"

namespace {

class ProgramFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bxFilter::SetValueNormalizer(&qvMainFrame::NormalizeFilterValue);
        const char* notes[][3] = {{"7A70-FFFFFF00", "2026-11-30", "23:59:59"},
                                  {"7a70-ffffff01", "2026-12-01", "08:00:00"},
                                  {"0001-00000001", "2026-12-02", "22:10:05"}};
        for (const auto& n : notes) {
            auto* entry = new qvEntry();
            entry->UID().SetText(n[0]);
            entry->Date().SetText(n[1]);
            entry->Time().SetText(n[2]);
            m_Pool.Add(entry, false);
        }
        m_Filter.AddColumn("UID", "GenericUID");
        m_Filter.AddColumn("Date", "GenericDate");
        m_Filter.AddColumn("Time", "GenericTime");
    }
    void TearDown() override
    {
        bxFilter::SetValueNormalizer(nullptr);
        m_Pool.Clear(false, true, false);
    }
    std::string Passing(const wxString& text)
    {
        std::vector<bxObjectWithProperties*> list;
        m_Filter.Apply(list, text);
        std::string result;
        for (bxObjectWithProperties* object : m_Pool.GetObjects())
            result += std::find(list.begin(), list.end(), object) != list.end() ? '1' : '0';
        return result;
    }
    bxPool m_Pool;
    bxFilter m_Filter{&m_Pool.GetObjects()};
};

TEST_F(ProgramFilterTest, UidsInAnyNotationAndDatesAndTimesInOrder)
{
    const struct {
        const char* Text;
        const char* Passing;
    } cases[] = {
        {"UID==7a70:ffffff00", "100"},   // RDM tools' notation, other case
        {"uid==0x7A70FFFFFF01", "010"},  // twelve digits with a prefix; stored in lower case
        {"UID!=7A70-FFFFFF00", "011"},
        {"UID=7a70:ffffff", "110"},      // not a whole UID: contains, as typed
        {"7a70:ffffff01", "010"},        // a bare value in the colon notation
        {"Date>2026-11-30", "011"},
        {"Date<2026-12-01", "100"},
        {"Date>2026-12", "011"},         // a month stands for its start
        {"Time>22:00", "101"},
        {"Date>2026-12-01,Time<23:00", "001"},
        {"Date>yesterday", "000"},       // neither number nor date: nothing
        {"Date>=2026-12-01", "011"},
        {"Date<=2026-12-01", "110"},
        {"Time>=22:10:05", "101"},
        {"7A70FFFFFF00", "100"},         // a bare UID without its dash, as labels print it
        {"0x7a70ffffff01", "010"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Passing(c.Text), c.Passing) << c.Text;
}

} // namespace
