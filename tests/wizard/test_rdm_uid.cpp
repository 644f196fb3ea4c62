/*
 * Runs a table of typed UIDs through qvNormalizeRdmUid: accepted notations come out as twelve
 * upper-case digits with a hyphen after the fourth, and texts that are no UID come out empty.
 */
#include <gtest/gtest.h>

#include "wizard/qvRdmUid.h"

namespace {

TEST(RdmUid, UsualNotationsBecomeTheProgramsForm)
{
    const std::pair<const char*, const char*> cases[] = {
        {"7a70:ffffff00", "7A70-FFFFFF00"}, {"7A70FFFFFF00", "7A70-FFFFFF00"}, {"0x7a70ffffff00", "7A70-FFFFFF00"},
        {"7a70-ffffff00", "7A70-FFFFFF00"}, {" 7A70-FFFFFF00 ", "7A70-FFFFFF00"}, {"0X7A70:FFFFFF00", "7A70-FFFFFF00"},
        {"abcd", ""}, {"7A70-FFFFFF0", ""}, {"7A70-FFFFFF0G", ""}, {"7A7:0FFFFFF00", ""}, {"", ""},
        {"lamp 12", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(qvNormalizeRdmUid(c.first), c.second) << c.first;
}

} // namespace
