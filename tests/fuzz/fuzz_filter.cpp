// Any filter text, typed or pasted, against a few notes: parsing and
// matching finish, and one note's answer is the same as the whole pass's.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <wx/init.h>

#include "Library/Collections/bxFilter.h"
#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"

namespace {

bxPool* g_Pool = nullptr;
bxFilter* g_Filter = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, so wxWidgets stays initialised for the inputs that come after this function has
    // returned.
    static wxInitializer initializer;
    g_Pool = new bxPool();
    // The third note has empty texts and a UID that isn't a number, so filters also meet columns
    // with nothing to match.
    const char* notes[][4] = {{"1700000000", "7A70-0000000A", "lamp, flickers", "ann"},
                              {"1700003600", "7FF7-3A2B1C0D", "gobo \"3\" stuck", "bob"},
                              {"", "N/A", "", ""}};
    for (const auto& n : notes) {
        auto* entry = new qvEntry();
        // An empty text becomes the epoch, so even the third note has a time to match.
        entry->SetTimestampFromText(n[0]);
        entry->UID().SetText(n[1]);
        entry->Message().SetText(wxString::FromUTF8(n[2]));
        entry->User().SetText(n[3]);
        g_Pool->Add(entry, false);
    }
    // The filter gets the address of the pool's own list, not a copy, so the pool has to exist
    // first and outlive it.
    g_Filter = new bxFilter(&g_Pool->GetObjects());
    g_Filter->AddColumn("Time", "GenericTimestamp");
    g_Filter->AddColumn("UID", "GenericUID");
    g_Filter->AddColumn("Message", "GenericMessage");
    g_Filter->AddColumn("User", "GenericUser");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes that aren't valid UTF-8 convert to an empty string, so such input runs the empty
    // filter.
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    std::vector<bxObjectWithProperties*> passing;
    g_Filter->Apply(passing, text);
    for (bxObjectWithProperties* object : g_Pool->GetObjects()) {
        // Compares pointers, so two notes with equal texts would still count as different.
        const bool listed = std::find(passing.begin(), passing.end(), object) != passing.end();
        if (g_Filter->Matches(*object, text) != listed)
            std::abort();
    }
    return 0;
}
