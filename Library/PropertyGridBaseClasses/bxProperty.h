#ifndef BX_PROPERTY_H
#define BX_PROPERTY_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <wx/string.h>
#include <wx/variant.h>
#include <wx/propgrid/property.h>

#include "Library/Object/bxObject.h"
#include "Library/PropertyGridBaseClasses/bxPropertyFlags.h"
#include "Library/PropertyGridBaseClasses/bxPropertyDescriptor.h"

class bxObjectWithProperties;
class wxPropertyGrid;
class wxWindow;
class wxXmlNode;
class wxEvent;

// One typed, named value of an object. The kinds (scalar, enumerated,
// multi-value) derive from it and implement the value-specific operations.
class bxProperty : public bxObject
{
public:
    bxProperty();
    bxProperty(const bxProperty&) = delete;
    bxProperty& operator=(const bxProperty&) = delete;
    ~bxProperty() override;

    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name, unsigned flags);
    // Takes the description and flags of the same property of another
    // object of the same class, and the given owner.
    void CopyShapeFrom(const bxProperty& other, bxObjectWithProperties* owner);
    bool HasName(const wxString& name) const
    {
        const wxString& own = GetDescriptor()->Name();
        return own.length() == name.length() && own == name;
    }

    const wxString& GetName() const { return GetDescriptor()->Name(); }
    const wxString& GetLabel() const { return GetDescriptor()->Label(); }
    const wxString& GetGroup() const { return GetDescriptor()->Group(); }
    const wxString& GetXmlName() const { return GetDescriptor()->XmlName(); }
    const wxString& GetChangeQuestion() const { return GetDescriptor()->ChangeQuestion(); }
    const bxPropertyDescriptor* GetDescriptor() const
    {
        return m_DescriptorElsewhere ? StoredDescriptor() : bxPropertyDescriptor::AtIndex(m_Descriptor);
    }
    void SetName(const wxString& name);
    void SetLabel(const wxString& label);
    void SetGroup(const wxString& group) { SetDescriptor(GetDescriptor()->WithGroup(group)); }
    void SetChangeQuestion(const wxString& question) { SetDescriptor(GetDescriptor()->WithChangeQuestion(question)); }

    unsigned GetFlags() const { return GetDescriptor()->Flags(); }
    void SetFlags(unsigned flags) { SetDescriptor(GetDescriptor()->WithFlags(flags)); }
    bool HasFlag(unsigned flag) const { return (GetFlags() & flag) != 0; }
    bxObjectWithProperties* GetOwner() const
    {
        if (m_OwnerElsewhere)
            return StoredOwner();
        const char* self = reinterpret_cast<const char*>(this);
        return m_OwnerOffset == 0 ? nullptr
                                  : reinterpret_cast<bxObjectWithProperties*>(const_cast<char*>(self - m_OwnerOffset));
    }
    void SetOwner(bxObjectWithProperties* owner)
    {
        // Member properties lie a little after their owner.
        const uintptr_t offset = reinterpret_cast<uintptr_t>(this) - reinterpret_cast<uintptr_t>(owner);
        if (owner && !m_OwnerElsewhere && offset > 0 && offset < NearbyOwnerLimit)
            m_OwnerOffset = static_cast<uint32_t>(offset);
        else
            StoreOwner(owner);
    }
    bool IsChanged() const { return m_Changed; }
    void SetChanged(bool changed) { m_Changed = changed; }
    bool IsExpanded() const { return m_Expanded; }
    bool IsMultiValue() const { return GetDescriptor()->MultiValue(); }
    int GetObjectIndex() const;
    void SetObjectIndex(int index);
    int GetIdentifier() const { return GetDescriptor()->Identifier(); }
    void SetIdentifier(int identifier) { SetDescriptor(GetDescriptor()->WithIdentifier(identifier)); }
    int GetStep() const { return GetDescriptor()->Step(); }
    void SetStep(int step) { SetDescriptor(GetDescriptor()->WithStep(step)); }

    virtual wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid);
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
    virtual void OnRightClick(wxPropertyGrid* grid, wxString text);
    // True when "name.part" names a part of this property (multi-value kinds).
    virtual bool HasPartName(const wxString& part) const;
    // The stored text as UTF-8 bytes, for kinds whose value is a text; lets
    // sorting and filtering read values without building strings.
    virtual bool GetTextView(std::string_view& view) const;

protected:
    // Drops this property's undo records while its kind can still free the
    // copies: every kind that makes copies calls it from its destructor.
    void ForgetUndoRecords();
    void SetMultiValue(bool multi) { SetDescriptor(GetDescriptor()->WithMultiValue(multi)); }
    void SetXmlNameDirect(const wxString& xmlName) { SetDescriptor(GetDescriptor()->WithXmlName(xmlName)); }
    void SetDescriptor(const bxPropertyDescriptor* descriptor);
    // One bit of state that a kind may keep for itself.
    bool GetKindBit() const { return m_KindBit; }
    void SetKindBit(bool on) { m_KindBit = on; }
    // Shared part of UpdateGridProperty for kinds that compare texts.
    void UpdateGridPropertyByText(wxPGProperty* gridProperty, const wxString& ownText);

private:
    bxObjectWithProperties* StoredOwner() const;
    void StoreOwner(bxObjectWithProperties* owner);
    const bxPropertyDescriptor* StoredDescriptor() const;

    // Objects hold their properties by the million, so an instance keeps
    // only what differs between instances, in 32 bits: how far before it
    // its owner lies, the number of its shared descriptor and a few state
    // bits. An owner further away, a descriptor numbered beyond the bits
    // here and an object index other than 0 are kept in tables beside the
    // properties.
    static constexpr uint32_t OwnerOffsetBits = 12;
    static constexpr uint32_t NearbyOwnerLimit = 1u << OwnerOffsetBits;
    static constexpr uint32_t DescriptorBits = 14;
    uint32_t m_OwnerOffset : OwnerOffsetBits;
    uint32_t m_Descriptor : DescriptorBits;
    uint32_t m_Changed : 1;
    uint32_t m_Expanded : 1;
    uint32_t m_KindBit : 1;
    uint32_t m_OwnerElsewhere : 1;
    uint32_t m_IndexElsewhere : 1;
    uint32_t m_DescriptorElsewhere : 1;
};

// The text form of a grid property's value; works also for a property that
// is not (yet) in a grid.
wxString bxGridValueText(wxPGProperty* gridProperty);

// Sets (or replaces) one attribute of an element; nothing without element.
void bxSetXmlAttribute(wxXmlNode* element, const wxString& name, const wxString& value);

// XML name of a label: spaces become "_", parentheses are dropped.
wxString bxXmlNameFromLabel(const wxString& label);

#endif
