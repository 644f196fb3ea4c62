#ifndef QV_NOTE_INDEX_H
#define QV_NOTE_INDEX_H

#include <functional>
#include <string_view>
#include <unordered_map>

#include "log/qvEntry.h"

// Notes by their texts, to find "the same note" in one pass over a log
// instead of one pass per note.
class qvNoteIndex
{
public:
    explicit qvNoteIndex(size_t expected = 0) { m_Notes.reserve(expected); }

    bool Contains(const qvEntry& entry) const
    {
        auto range = m_Notes.equal_range(KeyOf(entry));
        for (auto it = range.first; it != range.second; ++it)
            if (IsSameNote(*it->second, entry))
                return true;
        return false;
    }
    void Add(const qvEntry* entry) { m_Notes.emplace(KeyOf(*entry), entry); }
    // Takes out this very entry (not another copy of its note).
    void Remove(const qvEntry* entry)
    {
        auto range = m_Notes.equal_range(KeyOf(*entry));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == entry) {
                m_Notes.erase(it);
                return;
            }
    }
    // Takes out one entry of the same note and returns it; null if none.
    const qvEntry* Take(const qvEntry& entry)
    {
        auto range = m_Notes.equal_range(KeyOf(entry));
        for (auto it = range.first; it != range.second; ++it)
            if (IsSameNote(*it->second, entry)) {
                const qvEntry* found = it->second;
                m_Notes.erase(it);
                return found;
            }
        return nullptr;
    }
    size_t Size() const { return m_Notes.size(); }
    void Clear() { m_Notes.clear(); }
    template <typename F> void ForEach(F f) const
    {
        for (const auto& note : m_Notes)
            f(note.second);
    }

    // The same note: every field equal, compared exactly. (A resent or
    // re-imported note is such a copy; two different notes about one
    // fixture within one second are not.)
    static bool IsSameNote(const qvEntry& a, const qvEntry& b)
    {
        return a.Timestamp().GetUtf8() == b.Timestamp().GetUtf8() && a.UID().GetUtf8() == b.UID().GetUtf8() &&
               a.Message().GetUtf8() == b.Message().GetUtf8() && a.Date().GetUtf8() == b.Date().GetUtf8() &&
               a.Time().GetUtf8() == b.Time().GetUtf8() && a.Show().GetUtf8() == b.Show().GetUtf8() &&
               a.FixtureID().GetUtf8() == b.FixtureID().GetUtf8() && a.User().GetUtf8() == b.User().GetUtf8();
    }

private:
    // Over every field: a burst of notes that differ only in the fixture
    // (one device, one second, one text) must not share one key.
    static size_t KeyOf(const qvEntry& entry)
    {
        size_t key = std::hash<std::string_view>{}(entry.Timestamp().GetUtf8());
        for (std::string_view text : {entry.UID().GetUtf8(), entry.Message().GetUtf8(), entry.Date().GetUtf8(),
                                      entry.Time().GetUtf8(), entry.Show().GetUtf8(), entry.FixtureID().GetUtf8(),
                                      entry.User().GetUtf8()})
            key ^= std::hash<std::string_view>{}(text) + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2);
        return key;
    }
    std::unordered_multimap<size_t, const qvEntry*> m_Notes;
};

#endif
