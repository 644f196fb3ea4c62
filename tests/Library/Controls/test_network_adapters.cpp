/*
 * Checks how raw adapter data becomes the choices a user sees, and how the machine's own adapters
 * are read. Descriptions, addresses and masks go in as parallel lists, where one index means one
 * adapter, and parallel result lists come out with their own numbering. The system list is tested
 * against the real machine, so little more than its size and the loopback entry is fixed.
 */
#include <gtest/gtest.h>

#include "Library/Controls/bxNetworkAdapters.h"

namespace {

// Puts the first octet in the top byte, so Ip(10, 1, 2, 3) is 0x0A010203. Each octet must be at
// most 255, or it would spill into its neighbour.
constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

TEST(NetworkAdapters, ChoicesWithBroadcastAddressesAndLabels)
{
    wxArrayString descriptions;
    for (const char* d : {"Ethernet", "Loopback", "Multicast", "Unset", "Office"})
        descriptions.Add(d);
    const std::vector<uint32_t> addresses = {Ip(169, 254, 1, 5), Ip(127, 0, 0, 1), Ip(224, 0, 0, 1), 0,
                                             Ip(10, 1, 2, 3)};
    const std::vector<uint32_t> masks = {Ip(255, 255, 0, 0), Ip(255, 0, 0, 0), 0, 0, Ip(255, 255, 255, 0)};
    const bxAdapterChoices choices = bxListAdapterChoices(descriptions, addresses, masks);
    // Loopback and multicast are left out, so indices shift: "Office" is input 4 but choice 2.
    ASSERT_EQ(choices.Labels.size(), 3u);
    EXPECT_EQ(choices.Labels[0], "Ethernet (IP: 169.254.1.5, Broadcast Addr.: 169.254.255.255)");
    EXPECT_EQ(choices.Labels[1], "Unset (IP: 0.0.0.0, Broadcast Addr.: 255.255.255.255)");
    EXPECT_EQ(choices.Labels[2], "Office (IP: 10.1.2.3, Broadcast Addr.: 10.1.2.255)");
    // The mask is 0, so every bit counts as a host bit and 0 | ~0 gives all ones.
    EXPECT_EQ(choices.Broadcasts[1], 0xFFFFFFFFu);
    EXPECT_EQ(choices.BroadcastTexts[2], "10.1.2.255");
    EXPECT_EQ(choices.Addresses[2], Ip(10, 1, 2, 3));
    EXPECT_EQ(choices.Masks[0], Ip(255, 255, 0, 0));
}

TEST(NetworkAdapters, FormatIPv4)
{
    EXPECT_EQ(FormatIPv4(Ip(192, 168, 1, 20)), "192.168.1.20");
    EXPECT_EQ(FormatIPv4(0), "0.0.0.0");
}

TEST(NetworkAdapters, TheSystemListRespectsTheCapacity)
{
    std::vector<uint32_t> addresses, masks;
    EXPECT_TRUE(GetNetworkAdapters(addresses, 0, &masks).empty());
    const wxArrayString all = GetNetworkAdapters(addresses, 10, &masks);
    EXPECT_LE(all.size(), 10u);
    // Sized by the capacity, not by the adapters found; the returned names tell how many entries
    // count.
    EXPECT_EQ(addresses.size(), 10u);
    // Loopback is there on every machine, with its address.
    const int lo = all.Index("lo");
    ASSERT_NE(lo, wxNOT_FOUND);
    EXPECT_EQ(addresses[static_cast<size_t>(lo)], Ip(127, 0, 0, 1));
    EXPECT_EQ(masks[static_cast<size_t>(lo)], Ip(255, 0, 0, 0));
}

} // namespace
