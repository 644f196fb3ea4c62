#ifndef BX_POOL_H
#define BX_POOL_H

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>
#include <wx/arrstr.h>

#include "Library/Collections/bxObjectSequence.h"
#include "Library/Object/bxObjectWithReference.h"
#include "Library/PropertyGridBaseClasses/bxObjectSet.h"
#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"

class bxFilter;

// Pool change codes, sent as the integer of bxEVT_POOL_CHANGED.
enum {
    bxPOOL_OBJECT_ADDED = 6002,
    bxPOOL_OBJECT_REMOVED = 6003,
    bxPOOL_CLEARED = 6005,
    bxPOOL_BEGIN_UPDATE = 6006,
    bxPOOL_END_UPDATE = 6007,
    bxPOOL_OBJECT_INSERTED = -1,
};

// A plain list of objects, not owning them unless an operation says so.
using bxObjectWithPropertiesPool = std::vector<bxObjectWithProperties*>;

// An ordered collection of objects that tells its referrers of every change.
class bxPool : public bxObjectWithReference, public bxObjectSet
{
public:
    explicit bxPool(int capacity = 2147483647);
    ~bxPool() override;

    void VisitObjects(const std::function<bool(const bxObjectWithProperties&)>& visit) const override;

    const bxObjectSequence& GetObjects() const { return m_Contents; }
    size_t GetCount() const { return m_Contents.size(); }
    int GetCapacity() const { return m_Capacity; }
    bxFilter& GetFilter() { return *m_Filter; }

    bool Add(bxObjectWithProperties* object, bool notify = true, bool allowDuplicate = false);
    void Remove(bxObjectWithProperties* object, bool notify = true, bool firstOnly = false,
                bool deleteObject = false);
    virtual void Clear(bool notify = true, bool deleteObjects = false, bool deselect = false);
    void DeselectAll(bool notify = true);
    // Takes out, in one pass and without notification, every object for
    // which remove says so; returns them in pool order (not deleted).
    std::vector<bxObjectWithProperties*> RemoveMatching(const std::function<bool(bxObjectWithProperties*)>& remove);
    // Removes these objects in one pass, telling the referrers of each
    // (inside one update batch), then deletes them if asked.
    void RemoveObjects(const std::vector<bxObjectWithProperties*>& objects, bool deleteObjects);
    void BeginUpdate();
    void EndUpdate();
    // For objects put in without notification: tells the referrers of one
    // added object, or that the pool changed as a whole.
    void NotifyAdded(bxObjectWithProperties* object) { Notify(bxPOOL_OBJECT_ADDED, object); }
    void NotifyRearranged() { Notify(bxPOOL_OBJECT_INSERTED, nullptr); }

protected:
    void Notify(int code, bxObjectWithProperties* object);
    void InsertAt(bxObjectSequence::Position position, bxObjectWithProperties* object,
                  const bxSortDigest& digest = bxSortDigest());
    bxObjectSequence m_Contents;

private:
    std::unique_ptr<bxFilter> m_Filter;
    int m_Capacity;
};

// A pool that keeps its objects ordered by a list of sort keys (property
// names, most significant first), with the natural text order of the
// library; objects that compare equal keep their insertion order.
class bxSortedPool : public bxPool
{
public:
    explicit bxSortedPool(int capacity = 2147483647);

    void AddSortKey(const wxString& propertyName, int position = -1);
    const wxArrayString& GetSortKeys() const { return m_SortKeyNames; }
    // Inserts after every object that does not sort after it. True when the
    // object's first-key value was not seen before (or there are no keys).
    bool InsertSorted(bxObjectWithProperties* object, bool notify = true, bool fromLast = false);
    void Clear(bool notify = true, bool deleteObjects = false, bool deselect = false) override;

    // <0, 0 or >0 as a sorts before, with, or after b by the sort keys.
    int CompareObjects(const bxObjectWithProperties& a, const bxObjectWithProperties& b) const;

private:
    bool NoteFirstKeyValue(const bxObjectWithProperties& object);
    bxSortDigest MakeDigest(const bxObjectWithProperties& object) const;
    // CompareObjects, decided by the digests where they can.
    int CompareForInsert(const bxObjectWithProperties& object, const bxSortDigest& digest,
                         const bxObjectSequence::Item& existing) const;

    wxArrayString m_SortKeyNames;
    std::vector<bxPropertyLocator> m_SortKeys;
    bxPropertyLocator m_FirstKeyValue; // the first key without a part name
    std::unordered_set<std::string> m_FirstKeyValues;
    std::string m_LastFirstKeyValue;
    bool m_HasFirstKeyValue = false;
};

#endif
