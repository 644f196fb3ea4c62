#ifndef BX_OBJECT_WITH_PROPERTIES_H
#define BX_OBJECT_WITH_PROPERTIES_H

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "Library/Object/bxObjectWithReference.h"
#include "Library/PropertyGridBaseClasses/bxProperty.h"

class bxObjectDisplay;
class bxUndoStack;
class wxListItem;
class wxMenu;
class wxPGChoices;
class wxWindow;
class wxXmlNode;

using bxPropertyList = std::vector<bxProperty*>;

// The properties of one object, in order, read through its shared layout.
class bxPropertyRange
{
public:
    class const_iterator
    {
    public:
        const_iterator(const char* base, const std::ptrdiff_t* offset) : m_Base(base), m_Offset(offset) {}
        bxProperty* operator*() const { return reinterpret_cast<bxProperty*>(const_cast<char*>(m_Base) + *m_Offset); }
        const_iterator& operator++()
        {
            ++m_Offset;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return m_Offset != o.m_Offset; }
        bool operator==(const const_iterator& o) const { return m_Offset == o.m_Offset; }

    private:
        const char* m_Base;
        const std::ptrdiff_t* m_Offset;
    };

    bxPropertyRange(const void* object, const std::vector<std::ptrdiff_t>& offsets)
        : m_Base(static_cast<const char*>(object)), m_Offsets(&offsets)
    {
    }
    size_t size() const { return m_Offsets->size(); }
    bool empty() const { return m_Offsets->empty(); }
    bxProperty* operator[](size_t i) const
    {
        return reinterpret_cast<bxProperty*>(const_cast<char*>(m_Base) + (*m_Offsets)[i]);
    }
    const_iterator begin() const { return const_iterator(m_Base, m_Offsets->data()); }
    const_iterator end() const { return const_iterator(m_Base, m_Offsets->data() + m_Offsets->size()); }

private:
    const char* m_Base;
    const std::vector<std::ptrdiff_t>* m_Offsets;
};

class bxObjectWithProperties;

// Keeps the selection of the objects a view shows (a list keeps it beside
// its rows). While an object is shown by a keeper, its selection is the
// keeper's: SetSelected and IsSelected go there.
class bxSelectionKeeper
{
public:
    // Whether the object is selected here; nothing when it is not shown here.
    virtual std::optional<bool> SelectionOf(const bxObjectWithProperties& object) const = 0;
    // Selects or deselects the object here; false when it is not shown here.
    virtual bool SetSelectionOf(bxObjectWithProperties& object, bool selected) = 0;
    virtual bool HasSelection() const = 0;

    static void Register(bxSelectionKeeper* keeper);
    static void Unregister(bxSelectionKeeper* keeper);

protected:
    ~bxSelectionKeeper() = default;
};

// A model object described by an ordered list of typed, named properties.
// The list does not own the properties; subclasses hold them as members.
class bxObjectWithProperties : public bxObjectWithReference
{
public:
    explicit bxObjectWithProperties(bxObjectDisplay* grid = nullptr);
    ~bxObjectWithProperties() override;

    void NotifyReferences(wxEventType eventType, void* clientData, int code, wxString text) override;
    virtual void CopyValuesFrom(const bxObjectWithProperties& other);
    virtual bxObjectWithProperties* CreateNew();
    virtual void SaveToXml(wxXmlNode* parent);
    virtual void OnSaveToXml(wxXmlNode* element);
    virtual void LoadFromXml(wxXmlNode* element);
    virtual void OnLoadedFromXml(wxXmlNode* element);
    virtual wxString GetPropertyText(const wxString& name) const;
    virtual void FillListItem(const wxString& name, wxListItem& item) const;
    virtual void SetSelected(bool selected, bool notify = true, int mouseFlags = 0);
    virtual void AddContextMenuItems(wxMenu* menu);
    virtual void OnContextMenuCommand(wxCommandEvent& event, wxWindow* view);
    virtual void FillChoices(bxProperty* property, wxPGChoices& choices);
    virtual void OnPropertyChanged(const wxString& name);
    virtual void Activate();
    virtual wxString GetColumnValue(int column) const;
    virtual void OnSelectionChanged(bool selected);

    void AddProperty(bxProperty* property);
    // Makes this object's properties named, labelled and flagged like those
    // of prototype, an object of the same class built the ordinary way. For
    // classes that hold all their properties as members; much cheaper than
    // adding them one by one.
    void AdoptShapeFrom(const bxObjectWithProperties& prototype);
    // Objects that took their shape from one prototype, and have not changed
    // a property's name since, share the prototype as their shape; lookups
    // by name can then be remembered per shape. Null when unknown.
    const bxObjectWithProperties* GetShape() const { return m_Frame->Shape(); }
    void ForgetShape() { m_Frame = m_Frame->WithShape(nullptr); }
    bxProperty* FindProperty(const wxString& name) const;
    bxProperty* FindPropertyByLabel(const wxString& label) const;
    wxString GetPropertyValueString(const wxString& name) const;
    bxPropertyRange GetProperties() const { return bxPropertyRange(this, m_Frame->Layout()->Offsets()); }
    // Fills out with the properties in order and returns it.
    bxPropertyList* GetProperties(bxPropertyList* out) const;
    void GetListProperties(bxPropertyList& out) const;
    wxArrayString GetColumnLabels() const;
    wxArrayString GetColumnNames() const;

    void SetChangedBy(void* changedBy, bool changed);
    void* GetChangedBy() const;
    // Counts every time any object's changed flag is set: while it stands
    // still, no object has become changed (a grid showing a million
    // selected objects need not look at each of them ten times a second).
    static uint64_t ChangeMarks() { return s_ChangeMarks.load(std::memory_order_relaxed); }
    bool IsChanged() const { return m_Changed; }
    // Selected in the view that shows this object, or by its own mark
    // while no view shows it.
    bool IsSelected() const;
    // The object's own mark, which it keeps while no view shows it; a view
    // that starts to show it takes the mark over (true when there was one).
    bool HasOwnSelection() const { return m_Selected; }
    bool TakeOwnSelection();
    void SetXmlName(const wxString& name);
    const wxString& GetXmlName() const { return m_Frame->Layout()->XmlName(); }
    bxObjectDisplay* GetGrid() const { return m_Frame->Grid(); }
    void SetGrid(bxObjectDisplay* grid) { m_Frame = m_Frame->WithGrid(grid); }
    // Where this object stands in the list of its own grid (kept by the
    // grid, so that showing a million objects needs no lookup table).
    enum class GridEntry : uint8_t { None, Shown, Stale };
    GridEntry GetGridEntry() const { return m_GridEntry; }
    void SetGridEntry(GridEntry entry) { m_GridEntry = entry; }
    bxUndoStack* GetUndoHolder() const { return m_HasUndoHolder ? StoredUndoHolder() : nullptr; }
    void SetUndoHolder(bxUndoStack* holder);

    // How many pools hold this object; lets a pool skip looking for an
    // object that no pool holds.
    unsigned GetPoolCount() const { return m_PoolCount; }
    void AddPoolMembership() { ++m_PoolCount; }
    void RemovePoolMembership()
    {
        if (m_PoolCount > 0)
            --m_PoolCount;
    }

private:
    bxUndoStack* StoredUndoHolder() const;
    // Whether the selection changed.
    bool ChangeSelection(bool selected);

    void SetLayout(const bxPropertyLayout* layout) { m_Frame = m_Frame->WithLayout(layout); }
    const bxPropertyLayout* Layout() const { return m_Frame->Layout(); }

    // The properties, as offsets from this object's address, with the
    // current group and the XML name, in a layout shared by the objects of
    // one class (properties held elsewhere work the same way), together with
    // the object's shape and grid, in a frame shared likewise. Who changed
    // the object last and the undo list it reports to are rare, and kept in
    // tables beside the objects.
    const bxObjectFrame* m_Frame;
    uint32_t m_PoolCount = 0;
    bool m_Selected = false;
    bool m_Changed = false;
    GridEntry m_GridEntry = GridEntry::None;
    bool m_HasChangedBy : 1;
    bool m_HasUndoHolder : 1;
    static std::atomic<uint64_t> s_ChangeMarks;

    wxDECLARE_DYNAMIC_CLASS(bxObjectWithProperties);
};

// Finds an object's property by name, remembering where it was found so
// that looking up the same name on objects of one shape is a pointer check.
class bxPropertyLocator
{
public:
    enum class By { Name, Label };
    explicit bxPropertyLocator(const wxString& name = wxString(), By by = By::Name);
    const wxString& GetName() const { return m_Name; }
    bxProperty* Find(const bxObjectWithProperties& object) const;
    // Whether what is found in one object lies at the same place in every
    // object of the same shape (not so for a path into a nested property).
    bool SamePlaceInShape() const { return m_CanCache; }

private:
    wxString m_Name;
    By m_By;
    bool m_CanCache;
    mutable size_t m_Index = 0;
    mutable const bxPropertyDescriptor* m_Descriptor = nullptr;
    mutable const bxObjectWithProperties* m_Shape = nullptr;
    mutable size_t m_ShapeIndex = 0; // NotFound when the shape lacks the property
};

#endif
