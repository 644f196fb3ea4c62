/*
 * Keeps shared records of property settings, object layouts and object frames, so things made
 * alike point to one record that can be compared by address. A With function on a descriptor or
 * layout gives the record itself back when nothing changes; otherwise it builds the wanted
 * combination and searches a hash-keyed table, which grows only if no equal record is there. New
 * descriptors pass through RegisterDescriptor, which numbers them and enters them in the chunks
 * that AtIndex reads. Default has to be the first descriptor made, as it must get number 0. Frames
 * have a map of their own behind a lock, with a small per-thread memory in front of it.
 */
#include "Library/PropertyGridBaseClasses/bxPropertyDescriptor.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <wx/debug.h>

// Declared here because Intern calls it before its definition. It stays outside the unnamed
// namespace because the header names it as a friend, which lets it set m_Index and s_ByIndex.
const bxPropertyDescriptor* RegisterDescriptor(std::unique_ptr<bxPropertyDescriptor> record);

namespace {

size_t HashOf(const wxString& s)
{
    return std::hash<std::wstring_view>{}(std::wstring_view(s.wc_str(), s.length()));
}

// Mixes value into seed. The shifted copies of seed make the result depend on the order of the
// calls, so swapping two texts normally gives another hash.
size_t Combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Hash-keyed store of immutable records that live until the program ends.
template <typename Record>
class InternTable
{
public:
    // Different records can share a hash, so the bucket is searched with the predicate same, which
    // decides equality. Returns null when no record fits.
    template <typename Same>
    const Record* Find(size_t hash, Same same)
    {
        auto it = m_Buckets.find(hash);
        if (it == m_Buckets.end())
            return nullptr;
        for (const auto& record : it->second)
            if (same(*record))
                return record.get();
        return nullptr;
    }
    // Takes ownership and does not look for duplicates, so callers run Find first. The returned
    // address stays good while the table grows, because rehashing and bucket growth move only the
    // unique_ptr and not the record.
    const Record* Add(size_t hash, std::unique_ptr<Record> record)
    {
        ++m_Count;
        auto& bucket = m_Buckets[hash];
        bucket.push_back(std::move(record));
        return bucket.back().get();
    }
    size_t Count() const { return m_Count; }

private:
    std::unordered_map<size_t, std::vector<std::unique_ptr<Record>>> m_Buckets;
    size_t m_Count = 0;
};

// The table is built on the first call, so it is ready even when a static initialiser in another
// source file asks for a record.
InternTable<bxPropertyDescriptor>& Descriptors()
{
    static InternTable<bxPropertyDescriptor> table;
    return table;
}

constexpr uint32_t ChunkBits = bxPropertyDescriptor::IndexChunkBits;
constexpr uint32_t ChunkSize = 1u << ChunkBits;
// With 24 index bits and 12 chunk bits this is 4096 chunks of 4096 slots, or 16777216 numbers.
constexpr uint32_t ChunkCount = (1u << bxPropertyDescriptor::IndexBits) / ChunkSize;

// Number the next new descriptor gets, which is also how many slots are filled so far.
uint32_t g_Numbered = 0;

// Gives back the stored twin of candidate if there is one, and candidate is then destroyed.
// Otherwise candidate itself is numbered and stored. Its m_Index means nothing until then, as
// Derive copies it from the parent.
const bxPropertyDescriptor* Intern(std::unique_ptr<bxPropertyDescriptor> candidate)
{
    const size_t hash = candidate->Hash();
    if (const bxPropertyDescriptor* found =
            Descriptors().Find(hash, [&](const bxPropertyDescriptor& d) { return d.SameAs(*candidate); }))
        return found;
    return RegisterDescriptor(std::move(candidate));
}

InternTable<bxPropertyLayout>& Layouts()
{
    static InternTable<bxPropertyLayout> table;
    return table;
}

// Group and XML name are hashed and compared by address, not by text. Both must therefore come
// from bxInternString, or equal texts would lead to separate layouts.
const bxPropertyLayout* InternLayout(std::vector<std::ptrdiff_t> offsets, const wxString* group,
                                     const wxString* xmlName)
{
    size_t hash = Combine(std::hash<const void*>{}(group), std::hash<const void*>{}(xmlName));
    for (std::ptrdiff_t offset : offsets)
        hash = Combine(hash, std::hash<std::ptrdiff_t>{}(offset));
    if (const bxPropertyLayout* found = Layouts().Find(hash, [&](const bxPropertyLayout& l) {
            return l.Offsets() == offsets && &l.Group() == group && &l.XmlName() == xmlName;
        }))
        return found;
    return Layouts().Add(hash, std::make_unique<bxPropertyLayout>(std::move(offsets), group, xmlName));
}

} // namespace

const bxPropertyDescriptor** bxPropertyDescriptor::s_ByIndex[ChunkCount];

// Splits the number into a chunk and a slot: number 5000 goes to chunk 1, slot 904, since 5000 is
// 4096 + 904. A chunk is allocated when its first number is handed out, and its slots hold nothing
// usable until filled, so AtIndex may be given only numbers already handed out.
const bxPropertyDescriptor* RegisterDescriptor(std::unique_ptr<bxPropertyDescriptor> record)
{
    const uint32_t index = g_Numbered;
    wxASSERT_MSG(index < ChunkCount * ChunkSize, "too many distinct property descriptions");
    const bxPropertyDescriptor**& chunk = bxPropertyDescriptor::s_ByIndex[index >> ChunkBits];
    if (!chunk)
        chunk = new const bxPropertyDescriptor*[ChunkSize];
    record->m_Index = index;
    // The hash has to be taken before the call below, because record is empty once it has been
    // moved from.
    const size_t hash = record->Hash();
    const bxPropertyDescriptor* stored = Descriptors().Add(hash, std::move(record));
    chunk[index & (ChunkSize - 1)] = stored;
    ++g_Numbered;
    return stored;
}

// Leaves out m_Index and m_Transitions, which are bookkeeping and not settings. A new setting must
// be added here, or records that differ only in it would be merged.
bool bxPropertyDescriptor::SameAs(const bxPropertyDescriptor& o) const
{
    return m_Name == o.m_Name && m_Label == o.m_Label && m_Group == o.m_Group && m_XmlName == o.m_XmlName &&
           m_ChangeQuestion == o.m_ChangeQuestion && m_Identifier == o.m_Identifier && m_Step == o.m_Step &&
           m_MaxLength == o.m_MaxLength && m_LongText == o.m_LongText && m_Flags == o.m_Flags &&
           m_MultiValue == o.m_MultiValue;
}

// May use only settings that SameAs compares: equal records have to hash alike, or Find would look
// in the wrong bucket and a duplicate would be stored.
size_t bxPropertyDescriptor::Hash() const
{
    size_t hash = HashOf(m_Name);
    for (const wxString* s : {&m_Label, &m_Group, &m_XmlName, &m_ChangeQuestion})
        hash = Combine(hash, HashOf(*s));
    for (int n : {m_Identifier, m_Step, m_MaxLength, m_LongText ? 1 : 0, static_cast<int>(m_Flags),
                  m_MultiValue ? 1 : 0})
        hash = Combine(hash, std::hash<int>{}(n));
    return hash;
}

const bxPropertyDescriptor* bxPropertyDescriptor::Default()
{
    // The static makes the lambda run once, so later calls only return the pointer.
    static const bxPropertyDescriptor* defaults = [] {
        const bxPropertyDescriptor* made = Intern(std::make_unique<bxPropertyDescriptor>());
        // Every record derives from this one, so it is numbered first and
        // fits the number a property keeps in itself.
        wxASSERT(made->Index() == 0);
        return made;
    }();
    return defaults;
}

size_t bxPropertyDescriptor::Count()
{
    return Descriptors().Count();
}

// First looks for the same change among those already made from this record, then copies the
// record, alters one setting and interns the copy. Text changes pass 0 as number and number
// changes pass an empty text, so both can be compared for any kind of change.
const bxPropertyDescriptor* bxPropertyDescriptor::Derive(Change what, const wxString& text, int number) const
{
    for (const Transition& t : m_Transitions)
        if (t.What == what && t.Number == number && t.Text == text)
            return t.Result;
    auto candidate = std::make_unique<bxPropertyDescriptor>(*this);
    // The copied transitions describe changes made from the parent. Kept here, they would lead to
    // records with the parent's old value for the setting just altered.
    candidate->m_Transitions.clear();
    switch (what) {
    case Change::Name: candidate->m_Name = text; break;
    case Change::Label: candidate->m_Label = text; break;
    case Change::Group: candidate->m_Group = text; break;
    case Change::XmlName: candidate->m_XmlName = text; break;
    case Change::Question: candidate->m_ChangeQuestion = text; break;
    case Change::Identifier: candidate->m_Identifier = number; break;
    case Change::Step: candidate->m_Step = number; break;
    case Change::MaxLength: candidate->m_MaxLength = number; break;
    case Change::LongText: candidate->m_LongText = number != 0; break;
    case Change::Flags: candidate->m_Flags = static_cast<unsigned>(number); break;
    case Change::MultiValue: candidate->m_MultiValue = number != 0; break;
    }
    // Different routes meet here: setting a name and then a step gives the same record as setting
    // the step and then the name.
    const bxPropertyDescriptor* result = Intern(std::move(candidate));
    m_Transitions.push_back({what, text, number, result});
    return result;
}

// An equal name needs no lookup and gives this record back. The other With functions below follow
// the same pattern.
const bxPropertyDescriptor* bxPropertyDescriptor::WithName(const wxString& name) const
{
    return name == m_Name ? this : Derive(Change::Name, name, 0);
}

const bxPropertyDescriptor* bxPropertyDescriptor::WithLabel(const wxString& label) const
{
    return label == m_Label ? this : Derive(Change::Label, label, 0);
}

const bxPropertyDescriptor* bxPropertyDescriptor::WithGroup(const wxString& group) const
{
    return group == m_Group ? this : Derive(Change::Group, group, 0);
}

const bxPropertyDescriptor* bxPropertyDescriptor::WithXmlName(const wxString& xmlName) const
{
    return xmlName == m_XmlName ? this : Derive(Change::XmlName, xmlName, 0);
}

const bxPropertyDescriptor* bxPropertyDescriptor::WithChangeQuestion(const wxString& question) const
{
    return question == m_ChangeQuestion ? this : Derive(Change::Question, question, 0);
}

const bxPropertyDescriptor* bxPropertyDescriptor::WithIdentifier(int identifier) const
{
    return identifier == m_Identifier ? this : Derive(Change::Identifier, wxString(), identifier);
}

const bxPropertyDescriptor* bxPropertyDescriptor::WithStep(int step) const
{
    return step == m_Step ? this : Derive(Change::Step, wxString(), step);
}

const bxPropertyDescriptor* bxPropertyDescriptor::WithMaxLength(int maxLength) const
{
    return maxLength == m_MaxLength ? this : Derive(Change::MaxLength, wxString(), maxLength);
}

const bxPropertyDescriptor* bxPropertyDescriptor::WithLongText(bool longText) const
{
    return longText == m_LongText ? this : Derive(Change::LongText, wxString(), longText ? 1 : 0);
}

const bxPropertyDescriptor* bxPropertyDescriptor::WithFlags(unsigned flags) const
{
    // The flags travel as an int and are cast back in Derive, which keeps their bits.
    return flags == m_Flags ? this : Derive(Change::Flags, wxString(), static_cast<int>(flags));
}

const bxPropertyDescriptor* bxPropertyDescriptor::WithMultiValue(bool multiValue) const
{
    return multiValue == m_MultiValue ? this : Derive(Change::MultiValue, wxString(), multiValue ? 1 : 0);
}

const bxPropertyLayout* bxPropertyLayout::Empty()
{
    static const bxPropertyLayout* empty = InternLayout({}, bxInternString(wxString()), bxInternString(wxString()));
    return empty;
}

// Order counts: adding 24 to the offsets 8, 16 gives 8, 16, 24, a different layout from 24, 8, 16.
// The result is remembered, so building the next object of the class skips copying and hashing the
// list.
const bxPropertyLayout* bxPropertyLayout::WithAppended(std::ptrdiff_t offset) const
{
    for (const auto& known : m_Appended)
        if (known.first == offset)
            return known.second;
    std::vector<std::ptrdiff_t> offsets = m_Offsets;
    offsets.push_back(offset);
    const bxPropertyLayout* result = InternLayout(std::move(offsets), m_Group, m_XmlName);
    m_Appended.emplace_back(offset, result);
    return result;
}

// The index must be below the number of offsets, as erasing at the end is undefined. Later offsets
// move down one place.
const bxPropertyLayout* bxPropertyLayout::WithoutIndex(size_t index) const
{
    std::vector<std::ptrdiff_t> offsets = m_Offsets;
    offsets.erase(offsets.begin() + static_cast<std::ptrdiff_t>(index));
    return InternLayout(std::move(offsets), m_Group, m_XmlName);
}

const bxPropertyLayout* bxPropertyLayout::WithGroup(const wxString* group) const
{
    return group == m_Group ? this : InternLayout(m_Offsets, group, m_XmlName);
}

const bxPropertyLayout* bxPropertyLayout::WithXmlName(const wxString* xmlName) const
{
    return xmlName == m_XmlName ? this : InternLayout(m_Offsets, m_Group, xmlName);
}

namespace {

// Compares three addresses. This is enough for the layout because equal layouts share one record.
struct FrameKey {
    const bxPropertyLayout* Layout;
    const bxObjectWithProperties* Shape;
    bxObjectDisplay* Grid;
    bool operator==(const FrameKey& o) const { return Layout == o.Layout && Shape == o.Shape && Grid == o.Grid; }
};

struct FrameKeyHash {
    size_t operator()(const FrameKey& key) const
    {
        return Combine(Combine(std::hash<const void*>{}(key.Layout), std::hash<const void*>{}(key.Shape)),
                       std::hash<const void*>{}(key.Grid));
    }
};

const bxObjectFrame* FindOrMakeFrame(const FrameKey& key)
{
    // Never destroyed: objects may be made and destroyed after main ends.
    static auto* mutex = new std::mutex;
    static auto* frames = new std::unordered_map<FrameKey, std::unique_ptr<bxObjectFrame>, FrameKeyHash>;
    const std::lock_guard<std::mutex> hold(*mutex);
    // A new key creates an empty entry, which is filled below while the lock is still held, so two
    // threads cannot make the same frame twice. The frame keeps its address when the map rehashes.
    std::unique_ptr<bxObjectFrame>& frame = (*frames)[key];
    if (!frame)
        frame = std::make_unique<bxObjectFrame>(key.Layout, key.Shape, key.Grid);
    return frame.get();
}

} // namespace

const bxObjectFrame* bxObjectFrame::Of(const bxPropertyLayout* layout, const bxObjectWithProperties* shape,
                                       bxObjectDisplay* grid)
{
    // Objects are made by the million from a handful of frames: each
    // thread remembers the last few it was given, and takes the lock only
    // for others.
    constexpr size_t Remembered = 4;
    // Starts out all null, hence the null test in the search below.
    thread_local const bxObjectFrame* recent[Remembered] = {};
    thread_local size_t next = 0;
    for (const bxObjectFrame* frame : recent)
        if (frame && frame->m_Layout == layout && frame->m_Shape == shape && frame->m_Grid == grid)
            return frame;
    const bxObjectFrame* frame = FindOrMakeFrame({layout, shape, grid});
    recent[next] = frame;
    // Slots are reused in turn: the fifth frame a thread has to fetch overwrites the first.
    next = (next + 1) % Remembered;
    return frame;
}

// Equal texts give the same address, so callers can compare pointers in place of texts. The string
// is owned here and stays put when its bucket grows.
const wxString* bxInternString(const wxString& text)
{
    static std::unordered_map<size_t, std::vector<std::unique_ptr<wxString>>> strings;
    auto& bucket = strings[HashOf(text)];
    for (const auto& s : bucket)
        if (*s == text)
            return s.get();
    bucket.push_back(std::make_unique<wxString>(text));
    return bucket.back().get();
}
