#include "log/qvFixtureHistory.h"

#include "Library/Collections/bxObjectSequence.h"
#include "Library/PropertyGridBaseClasses/bxText.h"
#include "log/qvEntry.h"

namespace {

// Timestamps are decimal milliseconds without sign or leading zeros, so a
// longer text is a later time and equal lengths compare as text.
bool IsLaterOrSame(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return a.size() > b.size();
    return a >= b;
}

} // namespace

qvFixtureHistory qvFindFixtureHistory(const bxObjectSequence& notes, std::string_view uid)
{
    qvFixtureHistory history;
    if (uid.empty())
        return history;
    for (bxObjectWithProperties* object : notes) {
        const auto* entry = dynamic_cast<const qvEntry*>(object);
        if (!entry || entry->UID().GetUtf8() != uid)
            continue;
        ++history.Count;
        if (!history.Latest || IsLaterOrSame(entry->Timestamp().GetUtf8(), history.Latest->Timestamp().GetUtf8()))
            history.Latest = entry;
    }
    return history;
}
