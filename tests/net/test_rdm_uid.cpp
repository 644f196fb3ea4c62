/*
 * Checks the text form, wire form and order of an RDM UID, which joins a 16-bit manufacturer and a
 * 32-bit device number. Parse and ToString are tested against each other, as are ToWire and
 * FromWire.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "net/qvRdmUid.h"

// Found by GoogleTest through the argument's namespace, so it has to stay outside the unnamed one
// below.
void PrintTo(const qvRdmUid& uid, std::ostream* out)
{
    *out << uid.ToString();
}

namespace {

TEST(RdmUid, UsualNotationsParseToTheSameUid)
{
    const qvRdmUid uid(0x7A70, 0xFFFFFF00);
    // Separators are optional, but one has to stand after the fourth digit, and exactly twelve
    // digits are needed; blanks are accepted around the UID, not inside it.
    const std::pair<const char*, std::optional<qvRdmUid>> cases[] = {
        {"7a70:ffffff00", uid}, {"7A70FFFFFF00", uid}, {"0x7a70ffffff00", uid}, {"7a70-ffffff00", uid},
        {" 7A70-FFFFFF00 ", uid}, {"0X7A70:FFFFFF00", uid}, {"\t7a70:FFffFF00\r\n", uid},
        {"0000-00000000", qvRdmUid()}, {"0123-456789AB", qvRdmUid(0x0123, 0x456789AB)},
        {"CDEF-00000001", qvRdmUid(0xCDEF, 1)},
        {"abcd", std::nullopt}, {"7A70-FFFFFF0", std::nullopt}, {"7A70-FFFFFF0G", std::nullopt},
        {"7A7:0FFFFFF00", std::nullopt}, {"", std::nullopt}, {"lamp 12", std::nullopt}, {"0x", std::nullopt},
        {"7A70--FFFFFF00", std::nullopt}, {"7A70 FFFFFF00", std::nullopt}, {"N/A", std::nullopt},
        {"+7A70FFFFFF0", std::nullopt}, {"7A70-FFFFFF000", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(qvRdmUid::Parse(c.first), c.second) << c.first;
}

TEST(RdmUid, WrittenInTheLogsFormWithNotAvailableForZero)
{
    const std::pair<qvRdmUid, const char*> cases[] = {
        {qvRdmUid(), "N/A"}, {qvRdmUid(0, 1), "0000-00000001"}, {qvRdmUid(1, 0), "0001-00000000"},
        {qvRdmUid(0x7A70, 0xFFFFFF00), "7A70-FFFFFF00"}, {qvRdmUid(0xFFFF, 0xFFFFFFFF), "FFFF-FFFFFFFF"},
        {qvRdmUid(0xabcd, 0x0e0f0a0b), "ABCD-0E0F0A0B"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.first.ToString(), c.second);
        // Zero is written as N/A, which Parse refuses, so it cannot make the round trip.
        if (!c.first.IsZero()) {
            EXPECT_EQ(qvRdmUid::Parse(c.first.ToString()), c.first) << c.second;
        }
    }
}

TEST(RdmUid, TravelsLeastSignificantByteFirst)
{
    const qvRdmUid uid(0xABCD, 0x12345678);
    uint8_t wire[qvRdmUid::WireSize] = {};
    uid.ToWire(wire);
    // The device number comes first, 0x12345678 as 78 56 34 12, then the manufacturer 0xABCD as CD
    // AB.
    const uint8_t expected[qvRdmUid::WireSize] = {0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB};
    EXPECT_TRUE(std::equal(wire, wire + qvRdmUid::WireSize, expected));
    EXPECT_EQ(qvRdmUid::FromWire(expected), uid);
}

TEST(RdmUid, OrdersByManufacturerThenDevice)
{
    EXPECT_LT(qvRdmUid(1, 0xFFFFFFFF), qvRdmUid(2, 0));
    EXPECT_LT(qvRdmUid(2, 1), qvRdmUid(2, 2));
    EXPECT_FALSE(qvRdmUid(2, 2) < qvRdmUid(2, 2));
}

} // namespace
