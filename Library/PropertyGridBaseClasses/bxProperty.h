#ifndef BX_PROPERTY_H
#define BX_PROPERTY_H

#include <cstdint>
#include <string_view>
#include <wx/string.h>
#include <wx/variant.h>
#include <wx/propgrid/property.h>

#include "Library/Object/bxObject.h"
#include "Library/PropertyGridBaseClasses/bxPropertyFlags.h"
#include "Library/PropertyGridBaseClasses/bxPropertyDescriptor.h"

class bxObjectWithProperties;
class bxPropertyGrid;
class wxPropertyGrid;
class wxWindow;
class wxXmlNode;
class wxEvent;

// One typed, named value of an object. The kinds (scalar, enumerated,
// multi-value) derive from it and implement the value-specific operations.
class bxProperty : public bxObject
{
public:
    bxProperty() = default;
    bxProperty(const bxProperty&) = delete;
    bxProperty& operator=(const bxProperty&) = delete;
    ~bxProperty() override;

    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name, unsigned flags);
    // Takes the description and flags of the same property of another
    // object of the same class, and the given owner.
    void CopyShapeFrom(const bxProperty& other, bxObjectWithProperties* owner);
    bool HasName(const wxString& name) const
    {
        const wxString& own = m_Descriptor->Name();
        return own.length() == name.length() && own == name;
    }

    const wxString& GetName() const { return m_Descriptor->Name(); }
    const wxString& GetLabel() const { return m_Descriptor->Label(); }
    const wxString& GetGroup() const { return m_Descriptor->Group(); }
    const wxString& GetXmlName() const { return m_Descriptor->XmlName(); }
    const wxString& GetChangeQuestion() const { return m_Descriptor->ChangeQuestion(); }
    const bxPropertyDescriptor* GetDescriptor() const { return m_Descriptor; }
    void SetName(const wxString& name);
    void SetLabel(const wxString& label);
    void SetGroup(const wxString& group) { m_Descriptor = m_Descriptor->WithGroup(group); }
    void SetChangeQuestion(const wxString& question) { m_Descriptor = m_Descriptor->WithChangeQuestion(question); }

    unsigned GetFlags() const { return m_Flags; }
    void SetFlags(unsigned flags) { m_Flags = flags; }
    bool HasFlag(unsigned flag) const { return (m_Flags & flag) != 0; }
    bxObjectWithProperties* GetOwner() const { return m_Owner; }
    void SetOwner(bxObjectWithProperties* owner) { m_Owner = owner; }
    bool IsChanged() const { return m_Changed; }
    void SetChanged(bool changed) { m_Changed = changed; }
    bool IsExpanded() const { return m_Expanded; }
    bool IsMultiValue() const { return m_MultiValue; }
    int GetObjectIndex() const { return m_ObjectIndex; }
    void SetObjectIndex(int index) { m_ObjectIndex = index; }
    int GetIdentifier() const { return m_Descriptor->Identifier(); }
    void SetIdentifier(int identifier) { m_Descriptor = m_Descriptor->WithIdentifier(identifier); }
    int GetStep() const { return m_Descriptor->Step(); }
    void SetStep(int step) { m_Descriptor = m_Descriptor->WithStep(step); }

    virtual wxPGProperty* AddPropertyToPropertyGrid(bxPropertyGrid* grid);
    virtual void SaveToXml(wxXmlNode* element);
    virtual bool LoadFromXml(wxXmlNode* element);
    virtual bool LoadValueFromXml(wxXmlNode* element);
    virtual bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous);
    virtual void* CloneValue();
    virtual void RestoreValue(void* copy);
    virtual void DeleteValue(void* copy);
    virtual void SetValue(const wxVariant& value, int part = 0);
    virtual void UpdateGridProperty(wxPGProperty* gridProperty);
    virtual wxString GetValueAsString(int flags = 0) const;
    virtual wxString GetDisplayString() const;
    virtual bool IsCategory() const;
    virtual int Compare(const bxProperty& other) const;
    virtual wxString GetConfirmText(wxPGProperty* gridProperty);
    virtual void SetXmlName(const wxString& label);
    virtual bool OnGridEvent(wxPropertyGrid* grid, wxWindow* editor, wxEvent& event);
    virtual int GetValueAsInt() const;
    virtual wxVariant GetValue() const;
    virtual void SetExpanded(bool expanded, wxString text = wxString());
    virtual bool IsNumeric() const;
    virtual double GetValueAsDouble() const;
    virtual void OnRightClick(bxPropertyGrid* grid, wxString text);
    // True when "name.part" names a part of this property (multi-value kinds).
    virtual bool HasPartName(const wxString& part) const;
    // The stored text as UTF-8 bytes, for kinds whose value is a text; lets
    // sorting and filtering read values without building strings.
    virtual bool GetTextView(std::string_view& view) const;

protected:
    // Drops this property's undo records while its kind can still free the
    // copies: every kind that makes copies calls it from its destructor.
    void ForgetUndoRecords();
    void SetMultiValue(bool multi) { m_MultiValue = multi; }
    void SetXmlNameDirect(const wxString& xmlName) { m_Descriptor = m_Descriptor->WithXmlName(xmlName); }
    void SetDescriptor(const bxPropertyDescriptor* descriptor) { m_Descriptor = descriptor; }
    // Shared part of UpdateGridProperty for kinds that compare texts.
    void UpdateGridPropertyByText(wxPGProperty* gridProperty, const wxString& ownText);

private:
    const bxPropertyDescriptor* m_Descriptor = bxPropertyDescriptor::Default();
    bxObjectWithProperties* m_Owner = nullptr;
    uint32_t m_Flags = 0;
    int m_ObjectIndex = 0;
    bool m_MultiValue = false;
    bool m_Changed = true;
    bool m_Expanded = false;
};

// The text form of a grid property's value; works also for a property that
// is not (yet) in a grid.
wxString bxGridValueText(wxPGProperty* gridProperty);

// Sets (or replaces) one attribute of an element; nothing without element.
void bxSetXmlAttribute(wxXmlNode* element, const wxString& name, const wxString& value);

// XML name of a label: spaces become "_", parentheses are dropped.
wxString bxXmlNameFromLabel(const wxString& label);

#endif
