#ifndef BX_OBJECT_WITH_PROPERTIES_H
#define BX_OBJECT_WITH_PROPERTIES_H

#include <cstdint>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "Library/Object/bxObjectWithReference.h"
#include "Library/PropertyGridBaseClasses/bxProperty.h"

class bxPropertyGrid;
class bxUndoStack;
class wxListItem;
class wxMenu;
class wxPGChoices;
class wxWindow;
class wxXmlNode;

using bxPropertyList = std::vector<bxProperty*>;

// A model object described by an ordered list of typed, named properties.
// The list does not own the properties; subclasses hold them as members.
class bxObjectWithProperties : public bxObjectWithReference
{
public:
    explicit bxObjectWithProperties(bxPropertyGrid* grid = nullptr);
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
    bxProperty* FindProperty(const wxString& name) const;
    bxProperty* FindPropertyByLabel(const wxString& label) const;
    wxString GetPropertyValueString(const wxString& name) const;
    const bxPropertyList& GetProperties() const { return m_Properties; }
    bxPropertyList* GetProperties(bxPropertyList* out) const;
    void GetListProperties(bxPropertyList& out) const;
    wxArrayString GetColumnLabels() const;
    wxArrayString GetColumnNames() const;

    void SetChangedBy(void* changedBy, bool changed);
    void* GetChangedBy() const { return m_ChangedBy; }
    bool IsChanged() const { return m_Changed; }
    bool IsSelected() const { return m_Selected; }
    void SetXmlName(const wxString& name);
    const wxString& GetXmlName() const { return *m_XmlName; }
    bxPropertyGrid* GetGrid() const { return m_Grid; }
    void SetGrid(bxPropertyGrid* grid) { m_Grid = grid; }
    bxUndoStack* GetUndoHolder() const { return m_UndoHolder; }
    void SetUndoHolder(bxUndoStack* holder) { m_UndoHolder = holder; }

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
    bxPropertyList m_Properties;
    const wxString* m_CurrentGroup;
    const wxString* m_XmlName;
    void* m_ChangedBy = nullptr;
    bxPropertyGrid* m_Grid;
    bxUndoStack* m_UndoHolder = nullptr;
    uint32_t m_PoolCount = 0;
    bool m_Selected = false;
    bool m_Changed = false;

    wxDECLARE_DYNAMIC_CLASS(bxObjectWithProperties);
};

// Finds an object's property by name, remembering where it was found so
// that looking up the same name on objects of one shape is a pointer check.
class bxPropertyLocator
{
public:
    explicit bxPropertyLocator(const wxString& name = wxString());
    const wxString& GetName() const { return m_Name; }
    bxProperty* Find(const bxObjectWithProperties& object) const;

private:
    wxString m_Name;
    bool m_CanCache;
    mutable size_t m_Index = 0;
    mutable const bxPropertyTexts* m_Texts = nullptr;
};

#endif
