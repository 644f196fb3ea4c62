#include "Library/PropertyGridBaseClasses/bxProperty.h"

#include <wx/intl.h>
#include <wx/propgrid/property.h>
#include <wx/xml/xml.h>

#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"
#include "Library/PropertyGridBaseClasses/bxSideTable.h"
#include "Library/PropertyGridBaseClasses/bxUndoStack.h"

namespace {

bool NeedsXmlMangling(const wxString& label)
{
    for (wxString::const_iterator it = label.begin(); it != label.end(); ++it) {
        const wxUniChar c = *it;
        if (c == ' ' || c == '(' || c == ')')
            return true;
    }
    return false;
}

} // namespace

// For example, "Size (mm)" becomes "Size_mm". Different labels can give the same name: "Size mm"
// does too.
wxString bxXmlNameFromLabel(const wxString& label)
{
    wxString xmlName;
    xmlName.reserve(label.length());
    for (wxString::const_iterator it = label.begin(); it != label.end(); ++it) {
        const wxUniChar c = *it;
        if (c == ' ')
            xmlName += '_';
        else if (c != '(' && c != ')')
            xmlName += c;
    }
    return xmlName;
}

void bxSetXmlAttribute(wxXmlNode* element, const wxString& name, const wxString& value)
{
    if (!element)
        return;
    // AddAttribute appends without looking for an existing name, so the old attribute has to go
    // first or the element would carry it twice.
    if (element->HasAttribute(name))
        element->DeleteAttribute(name);
    element->AddAttribute(name, value);
}

wxString bxGridValueText(wxPGProperty* gridProperty)
{
    if (!gridProperty)
        return wxString();
    wxVariant value = gridProperty->GetValue();
    if (value.IsNull())
        return wxString();
    return gridProperty->ValueToString(value, 0);
}

namespace {

// The rare per-instance facts that do not fit into a property; never
// destroyed, as properties may outlive the end of main.
bxSideTable<bxProperty, bxObjectWithProperties*>& FarOwners()
{
    static auto* table = new bxSideTable<bxProperty, bxObjectWithProperties*>;
    return *table;
}

bxSideTable<bxProperty, int>& ObjectIndexes()
{
    static auto* table = new bxSideTable<bxProperty, int>;
    return *table;
}

bxSideTable<bxProperty, const bxPropertyDescriptor*>& FarDescriptors()
{
    static auto* table = new bxSideTable<bxProperty, const bxPropertyDescriptor*>;
    return *table;
}

} // namespace

// A new property has the default description: no name, label or flags.
bxProperty::bxProperty()
    : m_OwnerOffset(0), m_Descriptor(bxPropertyDescriptor::Default()->Index()), m_Changed(1), m_Expanded(0),
      m_KindBit(0), m_OwnerElsewhere(0), m_IndexElsewhere(0), m_DescriptorElsewhere(0)
{
}

// The undo records go first, because finding the undo holder needs the owner, which may itself be
// kept in the table cleared next. The entries must not outlive the property, since a later one at
// the same address shares their key.
bxProperty::~bxProperty()
{
    ForgetUndoRecords();
    if (m_OwnerElsewhere)
        FarOwners().Set(this, nullptr);
    if (m_IndexElsewhere)
        ObjectIndexes().Set(this, 0);
    if (m_DescriptorElsewhere)
        FarDescriptors().Set(this, nullptr);
}

bxObjectWithProperties* bxProperty::StoredOwner() const
{
    return FarOwners().Get(this);
}

void bxProperty::StoreOwner(bxObjectWithProperties* owner)
{
    // The subtraction is unsigned, so an owner at a higher address wraps to a huge offset and
    // counts as far away. Offset 0 is reserved for no owner. With 12 bits, 4095 is still stored
    // here and 4096 goes to the table.
    const uintptr_t offset = owner ? reinterpret_cast<uintptr_t>(this) - reinterpret_cast<uintptr_t>(owner) : 0;
    const bool nearby = owner == nullptr || (offset > 0 && offset < NearbyOwnerLimit);
    if (m_OwnerElsewhere && nearby)
        FarOwners().Set(this, nullptr);
    m_OwnerElsewhere = nearby ? 0 : FarOwners().Set(this, owner);
    m_OwnerOffset = nearby ? static_cast<uint32_t>(offset) : 0;
}

const bxPropertyDescriptor* bxProperty::StoredDescriptor() const
{
    return FarDescriptors().Get(this);
}

// Indexes up to 16383 fit into the 14 bits; from 16384 on the pointer goes to the table and
// m_Descriptor is set to 0, which GetDescriptor ignores while m_DescriptorElsewhere is set.
void bxProperty::SetDescriptor(const bxPropertyDescriptor* descriptor)
{
    const bool here = descriptor->Index() < (1u << DescriptorBits);
    if (m_DescriptorElsewhere && here)
        FarDescriptors().Set(this, nullptr);
    m_DescriptorElsewhere = here ? 0 : FarDescriptors().Set(this, descriptor);
    m_Descriptor = here ? descriptor->Index() : 0;
}

int bxProperty::GetObjectIndex() const
{
    return m_IndexElsewhere ? ObjectIndexes().Get(this) : 0;
}

void bxProperty::SetObjectIndex(int index)
{
    // Setting 0 on a property without an entry skips the table, which keeps the usual case cheap.
    if (index != 0 || m_IndexElsewhere)
        m_IndexElsewhere = ObjectIndexes().Set(this, index);
}

void bxProperty::ForgetUndoRecords()
{
    bxObjectWithProperties* owner = GetOwner();
    if (owner && owner->GetUndoHolder())
        owner->GetUndoHolder()->ForgetProperty(this);
}

void bxProperty::Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name,
                      unsigned flags)
{
    // The label is shown in the user's language; the name (and with it
    // every key that finds the property: sort keys, filter keys, layouts)
    // stays the text the program was written with.
    SetOwner(owner);
    SetLabel(wxGetTranslation(label));
    SetName(name == wxPG_LABEL ? label : name);
    SetFlags(flags);
    SetXmlName(label);
}

void bxProperty::SetName(const wxString& name)
{
    const bxPropertyDescriptor* renamed = GetDescriptor()->WithName(name);
    if (renamed == GetDescriptor())
        return;
    SetDescriptor(renamed);
    // Lookups by name are remembered per shape, so an owner whose property was renamed must leave
    // its shape or they could find the wrong property.
    if (bxObjectWithProperties* owner = GetOwner())
        owner->ForgetShape();
}

void bxProperty::SetLabel(const wxString& label)
{
    const bxPropertyDescriptor* relabelled = GetDescriptor()->WithLabel(label);
    if (relabelled == GetDescriptor())
        return;
    SetDescriptor(relabelled);
    if (bxObjectWithProperties* owner = GetOwner())
        owner->ForgetShape();
}

void bxProperty::CopyShapeFrom(const bxProperty& other, bxObjectWithProperties* owner)
{
    // Copying the number alone is enough only when neither side uses the table; otherwise
    // SetDescriptor adds or clears the entry.
    if (other.m_DescriptorElsewhere || m_DescriptorElsewhere)
        SetDescriptor(other.GetDescriptor());
    else
        m_Descriptor = other.m_Descriptor;
    SetOwner(owner);
}

// The argument is ignored: the name comes from the current label, so a later SetLabel does not
// change it until this is called again.
void bxProperty::SetXmlName(const wxString&)
{
    SetXmlNameDirect(NeedsXmlMangling(GetLabel()) ? bxXmlNameFromLabel(GetLabel()) : GetLabel());
}

wxPGProperty* bxProperty::AddPropertyToPropertyGrid(wxPropertyGrid*)
{
    return nullptr;
}

void bxProperty::SaveToXml(wxXmlNode*)
{
}

bool bxProperty::LoadFromXml(wxXmlNode* element)
{
    if (!element)
        return false;
    wxXmlNode* target = element;
    // A grouped property is read from the first direct child element named after its group;
    // without such a child the value stays untouched.
    if (!GetGroup().empty()) {
        target = nullptr;
        for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == GetGroup()) {
                target = child;
                break;
            }
        }
        if (!target)
            return false;
    }
    return LoadValueFromXml(target);
}

// A missing attribute reads as empty text, which is still passed to SetValue; false then tells the
// caller that nothing was found.
bool bxProperty::LoadValueFromXml(wxXmlNode* element)
{
    const wxString text = element->GetAttribute(GetXmlName(), wxString());
    SetValue(wxVariant(text));
    return !text.empty();
}

bool bxProperty::SetValueFromGrid(wxPGProperty*, bxProperty*)
{
    return false;
}

// A kind that returns a copy here must also override RestoreValue and DeleteValue, as the versions
// below ignore the pointer and the copy would leak.
void* bxProperty::CloneValue()
{
    return nullptr;
}

void bxProperty::RestoreValue(void*)
{
}

void bxProperty::DeleteValue(void*)
{
}

void bxProperty::SetValue(const wxVariant&, int)
{
}

void bxProperty::UpdateGridProperty(wxPGProperty*)
{
}

void bxProperty::UpdateGridPropertyByText(wxPGProperty* gridProperty, const wxString& ownText)
{
    if (!gridProperty || gridProperty->IsValueUnspecified())
        return;
    // A null variant makes the grid property unspecified, so differing values show as no common
    // value. The check above keeps it so when further objects are compared.
    if (bxGridValueText(gridProperty) != ownText)
        gridProperty->SetValue(wxVariant());
}

wxString bxProperty::GetValueAsString(int) const
{
    return wxString();
}

wxString bxProperty::GetDisplayString() const
{
    return GetValueAsString(0);
}

bool bxProperty::IsCategory() const
{
    return false;
}

int bxProperty::Compare(const bxProperty&) const
{
    return 0;
}

// A label "Width" going from 10 to 20 gives "Are you sure you want to change the Width from '10'
// to '20'?". Without a grid property the new value is left empty between its quotes.
wxString bxProperty::GetConfirmText(wxPGProperty* gridProperty)
{
    if (!GetChangeQuestion().empty())
        return GetChangeQuestion();
    wxString text = wxGetTranslation("Are you sure you want to change the ");
    text += GetLabel();
    text += wxGetTranslation(" from '");
    text += GetValueAsString(0);
    text += wxGetTranslation("' to '");
    if (gridProperty)
        text += bxGridValueText(gridProperty);
    text += wxGetTranslation("'?");
    return text;
}

bool bxProperty::OnGridEvent(wxPropertyGrid*, wxWindow*, wxEvent&)
{
    return true;
}

int bxProperty::GetValueAsInt() const
{
    return 0;
}

wxVariant bxProperty::GetValue() const
{
    return wxVariant();
}

void bxProperty::SetExpanded(bool expanded, wxString)
{
    m_Expanded = expanded ? 1 : 0;
}

bool bxProperty::IsNumeric() const
{
    return false;
}

double bxProperty::GetValueAsDouble() const
{
    return 0.0;
}

void bxProperty::OnRightClick(wxPropertyGrid*, wxString)
{
}

bool bxProperty::HasPartName(const wxString&) const
{
    return false;
}

// False means that no text is available and the view was not filled in, so the caller must not
// read it.
bool bxProperty::GetTextView(std::string_view&) const
{
    return false;
}
