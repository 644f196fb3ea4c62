#ifndef QV_NOTE_INDEX_H
#define QV_NOTE_INDEX_H

#include <functional>
#include <string_view>
#include <unordered_map>

#include "log/qvEntry.h"

// Notes by Timestamp and UID text, to find "the same note" in one pass
// over a log instead of one pass per note.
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

    // Equal Timestamp texts and equal UID texts, compared exactly.
    static bool IsSameNote(const qvEntry& a, const qvEntry& b)
    {
        return a.Timestamp().GetUtf8() == b.Timestamp().GetUtf8() && a.UID().GetUtf8() == b.UID().GetUtf8();
    }

private:
    static size_t KeyOf(const qvEntry& entry)
    {
        const size_t a = std::hash<std::string_view>{}(entry.Timestamp().GetUtf8());
        const size_t b = std::hash<std::string_view>{}(entry.UID().GetUtf8());
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
    std::unordered_multimap<size_t, const qvEntry*> m_Notes;
};

#endif
