/*
 * Keeps pointers to objects in order and tells referrers when the contents change. Every entry in
 * m_Contents is matched by one pool membership counted on its object, so insertions go through
 * InsertAt and each way out calls RemovePoolMembership. The sorted variant finds a place by binary
 * search, comparing stored digests first and the objects' properties when those tie. It also
 * remembers which first-key values it has met, so that a caller learns when an insertion opens a
 * new group.
 */
#include "Library/Collections/bxPool.h"

#include <unordered_set>

#include "Library/Collections/bxFilter.h"
#include "Library/PropertyGridBaseClasses/bxText.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

// The filter is handed the address of m_Contents, which is declared before m_Filter and so is
// built earlier and destroyed later.
bxPool::bxPool(int capacity) : m_Filter(std::make_unique<bxFilter>(&m_Contents)), m_Capacity(capacity)
{
}

// Gives back the memberships but deletes no object and sends no notification.
bxPool::~bxPool()
{
    for (bxObjectWithProperties* object : m_Contents)
        object->RemovePoolMembership();
    m_Contents.clear();
}

void bxPool::Notify(int code, bxObjectWithProperties* object)
{
    NotifyReferences(bxEVT_POOL_CHANGED, object, code, wxString());
}

void bxPool::InsertAt(bxObjectSequence::Position position, bxObjectWithProperties* object,
                      const bxSortDigest& digest)
{
    m_Contents.insert(position, object, digest);
    object->AddPoolMembership();
}

bool bxPool::Add(bxObjectWithProperties* object, bool notify, bool allowDuplicate)
{
    // Tested before the duplicate is taken out, so a full pool refuses even an object it already
    // holds.
    if (m_Contents.size() >= static_cast<size_t>(m_Capacity))
        return false;
    // Earlier entries go silently, so adding an object again moves it to the end.
    if (!allowDuplicate)
        Remove(object, false, false, false);
    InsertAt(m_Contents.EndPosition(), object);
    if (notify)
        Notify(bxPOOL_OBJECT_ADDED, object);
    return true;
}

void bxPool::Remove(bxObjectWithProperties* object, bool notify, bool firstOnly, bool deleteObject)
{
    if (!object)
        return;
    bool removed = false;
    // The count covers every pool, so zero spares the search, while a positive count may belong to
    // another pool and the search can still come up empty.
    while (object->GetPoolCount() > 0) {
        const bxObjectSequence::Position position = m_Contents.Find(object);
        if (m_Contents.IsEnd(position))
            break;
        m_Contents.erase(position);
        object->RemovePoolMembership();
        removed = true;
        // Sent after the erase and before any delete: a listener sees the pool without the entry,
        // and the object is still alive.
        if (notify)
            Notify(bxPOOL_OBJECT_REMOVED, object);
        if (firstOnly)
            break;
    }
    if (deleteObject && removed)
        delete object;
}

void bxPool::VisitObjects(const std::function<bool(const bxObjectWithProperties&)>& visit) const
{
    for (const bxObjectWithProperties* object : m_Contents)
        if (!visit(*object))
            return;
}

// Deselected all at once before any goes, so that no view shows a deleted
// object as selected.
void bxPool::Clear(bool notify, bool deleteObjects, bool deselect)
{
    if (deselect)
        DeselectAll(notify);
    // Working from a copy lets the sequence be emptied first, so it holds no dangling pointers
    // while objects are being deleted.
    const std::vector<bxObjectWithProperties*> objects = m_Contents.ToVector();
    m_Contents.clear();
    for (bxObjectWithProperties* object : objects) {
        object->RemovePoolMembership();
        if (deleteObjects)
            delete object;
    }
    if (notify)
        Notify(bxPOOL_CLEARED, nullptr);
}

std::vector<bxObjectWithProperties*> bxPool::RemoveMatching(
    const std::function<bool(bxObjectWithProperties*)>& remove)
{
    std::vector<bxObjectWithProperties*> removed = m_Contents.RemoveIf(remove);
    for (bxObjectWithProperties* object : removed)
        object->RemovePoolMembership();
    return removed;
}

void bxPool::RemoveObjects(const std::vector<bxObjectWithProperties*>& objects, bool deleteObjects)
{
    // The set makes each test one hash lookup, so the pass does not search the list again for
    // every object.
    const std::unordered_set<const bxObjectWithProperties*> going(objects.begin(), objects.end());
    const std::vector<bxObjectWithProperties*> removed =
        RemoveMatching([&going](bxObjectWithProperties* object) { return going.count(object) > 0; });
    BeginUpdate();
    for (bxObjectWithProperties* object : removed)
        Notify(bxPOOL_OBJECT_REMOVED, object);
    EndUpdate();
    // An object that another pool still holds is left alive.
    if (deleteObjects)
        for (bxObjectWithProperties* object : removed)
            if (object->GetPoolCount() == 0)
                delete object;
}

// One update batch: a view that keeps the objects' selection changes its
// rows once.
void bxPool::DeselectAll(bool notify)
{
    BeginUpdate();
    // Walks the live sequence by block and offset, so nothing reached from SetSelected may add or
    // remove entries here.
    for (bxObjectWithProperties* object : m_Contents)
        object->SetSelected(false, notify, 0);
    EndUpdate();
}

void bxPool::BeginUpdate()
{
    Notify(bxPOOL_BEGIN_UPDATE, nullptr);
}

void bxPool::EndUpdate()
{
    Notify(bxPOOL_END_UPDATE, nullptr);
}

bxSortedPool::bxSortedPool(int capacity) : bxPool(capacity)
{
}

// Entries already present are neither re-sorted nor given new digests, whose KeyIndex counts in
// the key list as it was; keys therefore belong in place before the first InsertSorted.
void bxSortedPool::AddSortKey(const wxString& propertyName, int position)
{
    if (position < 0 || static_cast<size_t>(position) >= m_SortKeys.size()) {
        m_SortKeyNames.Add(propertyName);
        m_SortKeys.emplace_back(propertyName);
    } else {
        m_SortKeyNames.Insert(propertyName, static_cast<size_t>(position));
        m_SortKeys.insert(m_SortKeys.begin() + position, bxPropertyLocator(propertyName));
    }
    // A first key "a.b" gives the locator "a", and a key without a dot is used whole. It is remade
    // on each call because an insertion at 0 changes the first key.
    m_FirstKeyValue = bxPropertyLocator(m_SortKeyNames[0].BeforeFirst('.'));
}

int bxSortedPool::CompareObjects(const bxObjectWithProperties& a, const bxObjectWithProperties& b) const
{
    for (const bxPropertyLocator& key : m_SortKeys) {
        const bxProperty* pa = key.Find(a);
        const bxProperty* pb = key.Find(b);
        // A key that either object lacks decides nothing, and the next key is tried.
        if (!pa || !pb)
            continue;
        int order = 0;
        if (pa->IsNumeric() && pb->IsNumeric()) {
            const double da = pa->GetValueAsDouble(), db = pb->GetValueAsDouble();
            order = da < db ? -1 : (da > db ? 1 : 0);
        } else {
            std::string_view ta, tb;
            if (pa->GetTextView(ta) && pb->GetTextView(tb)) {
                order = bxCompareText(ta, tb);
            } else {
                // When either side has no text view, both values are converted to strings.
                const std::string sa = bxToUtf8(pa->GetValueAsString(0));
                const std::string sb = bxToUtf8(pb->GetValueAsString(0));
                order = bxCompareText(sa, sb);
            }
        }
        if (order != 0)
            return order;
    }
    return 0;
}

// With keys A and B, an object that has only B gets B's digest with KeyIndex 1; an object with
// neither gets the default digest.
bxSortDigest bxSortedPool::MakeDigest(const bxObjectWithProperties& object) const
{
    for (size_t k = 0; k < m_SortKeys.size(); ++k) {
        if (const bxProperty* property = m_SortKeys[k].Find(object)) {
            bxSortDigest digest = bxMakeSortDigest(*property);
            digest.KeyIndex = static_cast<uint16_t>(k);
            return digest;
        }
    }
    return bxSortDigest();
}

int bxSortedPool::CompareForInsert(const bxObjectWithProperties& object, const bxSortDigest& digest,
                                   const bxObjectSequence::Item& existing) const
{
    // Zero means undecided, not equal, so the full comparison has to follow.
    if (const int decided = bxCompareSortDigests(digest, existing.Digest))
        return decided;
    return CompareObjects(object, *existing.Object);
}

// An object without the property counts under the empty text. Removing objects does not forget
// their values; only Clear does.
bool bxSortedPool::NoteFirstKeyValue(const bxObjectWithProperties& object)
{
    const bxProperty* first = m_FirstKeyValue.Find(object);
    std::string value;
    std::string_view view;
    if (first && first->GetTextView(view))
        value.assign(view);
    else if (first)
        value = bxToUtf8(first->GetValueAsString(0));
    // Most objects share the value of the one before.
    if (m_HasFirstKeyValue && value == m_LastFirstKeyValue)
        return false;
    // The flag keeps the first object from being matched against a last value that was never set.
    m_HasFirstKeyValue = true;
    m_LastFirstKeyValue = value;
    return m_FirstKeyValues.insert(std::move(value)).second;
}

bool bxSortedPool::InsertSorted(bxObjectWithProperties* object, bool notify, bool)
{
    if (m_SortKeys.empty())
        return Add(object, notify, false);
    const bool newGroup = NoteFirstKeyValue(*object);
    const bxSortDigest digest = MakeDigest(*object);
    // The strict test puts the object after its equals: inserting 2 into 1, 2, 2, 3 stops at the
    // 3. The search relies on the contents already being in key order.
    const bxObjectSequence::Position position = m_Contents.UpperBound(
        [&](const bxObjectSequence::Item& existing) { return CompareForInsert(*object, digest, existing) < 0; });
    InsertAt(position, object, digest);
    if (notify)
        Notify(bxPOOL_OBJECT_INSERTED, nullptr);
    return newGroup;
}

void bxSortedPool::Clear(bool notify, bool deleteObjects, bool deselect)
{
    m_FirstKeyValues.clear();
    // Resetting the flag is enough, since m_LastFirstKeyValue is not read while it is false.
    m_HasFirstKeyValue = false;
    bxPool::Clear(notify, deleteObjects, deselect);
}
