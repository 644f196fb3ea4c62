#ifndef BX_NETWORK_ADAPTERS_H
#define BX_NETWORK_ADAPTERS_H

#include <cstdint>
#include <functional>
#include <vector>
#include <wx/arrstr.h>

// The workstation's network adapters in the system's order (at most
// capacity): each one's description, and its first IPv4 address and mask,
// 0 when it has none. Addresses are in host order, first octet most
// significant. On Linux the description is the interface name.
wxArrayString GetNetworkAdapters(std::vector<uint32_t>& addresses, unsigned capacity,
                                 std::vector<uint32_t>* masks);

// "%d.%d.%d.%d" of an address in host order.
wxString FormatIPv4(uint32_t address);

// The adapters a user can choose from: those whose address does not start
// with 127 or with 224 or more, with their broadcast address (every bit
// outside the mask set) and the label shown for them.
struct bxAdapterChoices {
    wxArrayString Descriptions;
    wxArrayString Labels;
    wxArrayString BroadcastTexts;
    std::vector<uint32_t> Addresses;
    std::vector<uint32_t> Masks;
    std::vector<uint32_t> Broadcasts;
};
bxAdapterChoices bxListAdapterChoices(const wxArrayString& descriptions, const std::vector<uint32_t>& addresses,
                                      const std::vector<uint32_t>& masks);
// The choice to propose: the first adapter that has an address, else the
// first one (0 also when there is none).
size_t bxProposedAdapter(const bxAdapterChoices& choices);

// The enumeration the adapter dialog uses; tests put their own in its place.
using bxAdapterEnumerator = std::function<wxArrayString(std::vector<uint32_t>&, unsigned, std::vector<uint32_t>*)>;

#endif
