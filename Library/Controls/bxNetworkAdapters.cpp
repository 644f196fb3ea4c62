/*
 * Reads the network interfaces from the system and turns them into rows to choose from. The lists
 * run in parallel: slot i of the addresses and masks belongs to description i, both in the
 * enumeration and in the choices made from it. Addresses are turned into host order as they are
 * read, so plain shifts give their octets.
 */
#include "Library/Controls/bxNetworkAdapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>

wxArrayString GetNetworkAdapters(std::vector<uint32_t>& addresses, unsigned capacity,
                                 std::vector<uint32_t>* masks)
{
    // Both vectors get capacity entries however few interfaces there are; the number of
    // descriptions tells how many are in use.
    addresses.assign(capacity, 0);
    if (masks)
        masks->assign(capacity, 0);
    wxArrayString descriptions;
    struct if_nameindex* interfaces = if_nameindex();
    if (!interfaces)
        return descriptions;
    struct ifaddrs* all = nullptr;
    // If the addresses can't be read, the interfaces are still listed, with address 0.
    if (getifaddrs(&all) != 0)
        all = nullptr;
    // The array ends with an entry whose index is 0.
    for (struct if_nameindex* i = interfaces; i->if_index != 0 && descriptions.size() < capacity; ++i) {
        const size_t slot = descriptions.size();
        descriptions.Add(wxString::FromUTF8(i->if_name));
        for (struct ifaddrs* a = all; a; a = a->ifa_next) {
            // The system gives one entry per address, so an interface may occur several times, and
            // an entry may have no address at all.
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || std::string(a->ifa_name) != i->if_name)
                continue;
            addresses[slot] = ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
            if (masks && a->ifa_netmask)
                (*masks)[slot] = ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
            break; // the first IPv4 address only
        }
    }
    if (all)
        freeifaddrs(all);
    if_freenameindex(interfaces);
    return descriptions;
}

wxString FormatIPv4(uint32_t address)
{
    return wxString::Format("%d.%d.%d.%d", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                            address & 0xFF);
}

bxAdapterChoices bxListAdapterChoices(const wxArrayString& descriptions, const std::vector<uint32_t>& addresses,
                                      const std::vector<uint32_t>& masks)
{
    bxAdapterChoices choices;
    for (size_t i = 0; i < descriptions.size() && i < addresses.size(); ++i) {
        const uint32_t address = addresses[i];
        const uint32_t firstOctet = address >> 24;
        // Address 0 passes this test, so an adapter without an address stays in the list.
        if (firstOctet == 127 || firstOctet >= 224)
            continue;
        const uint32_t mask = i < masks.size() ? masks[i] : 0;
        const uint32_t broadcast = address | ~mask;
        choices.BroadcastTexts.Add(FormatIPv4(broadcast));
        choices.Broadcasts.push_back(broadcast);
        choices.Masks.push_back(mask);
        choices.Addresses.push_back(address);
        choices.Descriptions.Add(descriptions[i]);
        choices.Labels.Add(descriptions[i] + " (IP: " + FormatIPv4(address) + ", Broadcast Addr.: " +
                           FormatIPv4(broadcast) + ")");
    }
    return choices;
}

size_t bxProposedAdapter(const bxAdapterChoices& choices)
{
    for (size_t i = 0; i < choices.Addresses.size(); ++i)
        if (choices.Addresses[i] != 0)
            return i;
    return 0;
}
