#include "Library/PropertyGridBaseClasses/bxEnumProperties.h"

#include <wx/xml/xml.h>

#include "Library/Object/bxMessage.h"
#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"
#include <wx/propgrid/propgrid.h>
#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"
#include "Library/PropertyGridBaseClasses/bxText.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

wxIMPLEMENT_DYNAMIC_CLASS(bxEnumProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxEditEnumProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxButtonProperty, wxStringProperty);
wxIMPLEMENT_DYNAMIC_CLASS(bxButtonEnumProperty, wxEnumProperty);

namespace {

int IndexOfValue(const wxPGChoices& choices, long long value)
{
    for (unsigned i = 0; i < choices.GetCount(); ++i)
        if (choices[i].GetValue() == value)
            return static_cast<int>(i);
    return -1;
}

bool ReadWholeInteger(const wxString& text, long long& value)
{
    const std::string bytes = bxToUtf8(text);
    const long long unset = LLONG_MIN;
    value = bxParseInteger(bytes, unset);
    return value != unset;
}

} // namespace

// ---------------------------------------------------------------- enum

bxEnumProperty::bxEnumProperty()
{
}

bxEnumProperty::~bxEnumProperty()
{
    ForgetUndoRecords();
}

void bxEnumProperty::FillChoices()
{
    if (GetOwner())
        GetOwner()->FillChoices(this, m_Choices);
}

wxPGProperty* bxEnumProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    FillChoices();
    auto* property = new wxEnumProperty(GetLabel(), GetName(), m_Choices, m_Value);
    if (grid)
        grid->Append(property);
    return property;
}

void bxEnumProperty::SaveToXml(wxXmlNode* element)
{
    if (!m_ByLabel) {
        bxSetXmlAttribute(element, GetXmlName(), wxString::Format("%d", m_Value));
        return;
    }
    const int at = m_Value >= 0 && static_cast<unsigned>(m_Value) < m_Choices.GetCount() ? m_Value : -1;
    bxSetXmlAttribute(element, GetXmlName(), at >= 0 ? m_Choices[static_cast<unsigned>(at)].GetText() : wxString());
}

bool bxEnumProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    wxVariant value = gridProperty->GetValue();
    if (m_ByLabel) {
        const int index = IndexOfValue(m_Choices, bxVariantToInteger(value));
        value = index >= 0 ? wxVariant(m_Choices[static_cast<unsigned>(index)].GetText()) : wxVariant(wxString());
    }
    SetValue(value);
    return false;
}

void* bxEnumProperty::CloneValue() { return new State{m_Value, m_Index, m_Label}; }
void bxEnumProperty::RestoreValue(void* copy)
{
    const State& state = *static_cast<State*>(copy);
    m_Value = state.Value;
    m_Index = state.Index;
    m_Label = state.Label;
}
void bxEnumProperty::DeleteValue(void* copy) { delete static_cast<State*>(copy); }

void bxEnumProperty::SetValue(const wxVariant& value, int)
{
    if (value.IsNull() || !GetOwner())
        return;
    FillChoices();
    int found = -1;
    if (m_ByLabel) {
        const wxString label = bxVariantToText(value);
        for (unsigned i = 0; i < m_Choices.GetCount() && found < 0; ++i)
            if (m_Choices[i].GetText() == label)
                found = static_cast<int>(i);
    } else {
        found = IndexOfValue(m_Choices, bxVariantToInteger(value));
    }
    const int oldValue = m_Value, oldIndex = m_Index;
    if (found >= 0) {
        m_Index = found;
        m_Value = m_Choices[static_cast<unsigned>(found)].GetValue();
        m_Label = m_Choices[static_cast<unsigned>(found)].GetText();
    } else {
        m_Index = 0;
        if (m_Choices.GetCount() > 0) {
            m_Value = m_Choices[0].GetValue();
            m_Label = m_Choices[0].GetText();
        }
    }
    if (m_Value != oldValue || m_Index != oldIndex)
        SetChanged(true);
}

void bxEnumProperty::UpdateGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty || gridProperty->GetValue().IsNull())
        return;
    if (bxVariantToInteger(gridProperty->GetValue()) != m_Value)
        gridProperty->SetValue(wxVariant());
}

wxString bxEnumProperty::GetValueAsString(int) const { return wxString::Format("%d", m_Value); }
wxString bxEnumProperty::GetDisplayString() const { return m_Label; }
int bxEnumProperty::Compare(const bxProperty& other) const
{
    const int theirs = other.GetValueAsInt();
    return m_Value < theirs ? -1 : (m_Value > theirs ? 1 : 0);
}
int bxEnumProperty::GetValueAsInt() const { return m_Value; }
wxVariant bxEnumProperty::GetValue() const { return wxVariant(static_cast<long>(m_Value)); }
bool bxEnumProperty::IsNumeric() const { return true; }
double bxEnumProperty::GetValueAsDouble() const { return m_Value; }

// ---------------------------------------------------------------- edit enum

bxEditEnumProperty::bxEditEnumProperty()
{
}

bxEditEnumProperty::~bxEditEnumProperty()
{
    ForgetUndoRecords();
}

void bxEditEnumProperty::SetRange(int minimum, int maximum)
{
    m_Minimum = minimum;
    m_Maximum = maximum;
}

wxPGProperty* bxEditEnumProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    if (GetOwner())
        GetOwner()->FillChoices(this, m_Choices);
    wxASSERT(m_Index == -1 || static_cast<unsigned>(m_Index) < m_Choices.GetCount());
    const wxString text =
        m_Index >= 0 && static_cast<unsigned>(m_Index) < m_Choices.GetCount() ? m_Choices[static_cast<unsigned>(m_Index)].GetText() : m_Text;
    auto* property = new wxEditEnumProperty(GetLabel(), GetName(), m_Choices, text);
    if (grid)
        grid->Append(property);
    return property;
}

void bxEditEnumProperty::SaveToXml(wxXmlNode* element)
{
    if (m_Index == -1 || static_cast<unsigned>(m_Index) >= m_Choices.GetCount())
        bxSetXmlAttribute(element, GetXmlName(), m_Text);
    else
        bxSetXmlAttribute(element, GetXmlName(), wxString::Format("%d", m_Choices[static_cast<unsigned>(m_Index)].GetValue()));
}

bool bxEditEnumProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    SetValue(gridProperty->GetValue());
    return false;
}

void* bxEditEnumProperty::CloneValue() { return new State{m_Value, m_Index, m_Text}; }
void bxEditEnumProperty::RestoreValue(void* copy)
{
    const State& state = *static_cast<State*>(copy);
    m_Value = state.Value;
    m_Index = state.Index;
    m_Text = state.Text;
}
void bxEditEnumProperty::DeleteValue(void* copy) { delete static_cast<State*>(copy); }

void bxEditEnumProperty::SetValue(const wxVariant& value, int)
{
    const int oldValue = m_Value, oldIndex = m_Index;
    const wxString oldText = m_Text;
    const int found = IndexOfValue(m_Choices, bxVariantToInteger(value));
    if (found >= 0) {
        m_Value = m_Choices[static_cast<unsigned>(found)].GetValue();
        m_Index = found;
        m_Text = m_Choices[static_cast<unsigned>(found)].GetText();
    } else {
        const wxString text = bxVariantToText(value);
        long long number = 0;
        if (!ReadWholeInteger(text, number))
            return;
        if (number < m_Minimum || number > m_Maximum) {
            bxShowMessage(wxString::Format(wxGetTranslation("Please fill in a number between %d and %d"), m_Minimum,
                                           m_Maximum),
                          "Message");
            return;
        }
        m_Value = static_cast<int>(number);
        m_Index = -1;
        m_Text = text;
    }
    if (m_Value != oldValue || m_Index != oldIndex || m_Text != oldText)
        SetChanged(true);
}

void bxEditEnumProperty::UpdateGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty || gridProperty->GetValue().IsNull())
        return;
    if (bxGridValueText(gridProperty) != m_Text)
        gridProperty->SetValue(wxVariant());
}

wxString bxEditEnumProperty::GetValueAsString(int) const { return m_Text; }
wxString bxEditEnumProperty::GetDisplayString() const { return m_Text; }
int bxEditEnumProperty::Compare(const bxProperty& other) const
{
    const long long theirs = bxParseInteger(bxToUtf8(other.GetValueAsString(0)), 0);
    return m_Value < theirs ? -1 : (m_Value > theirs ? 1 : 0);
}
int bxEditEnumProperty::GetValueAsInt() const { return m_Value; }
wxVariant bxEditEnumProperty::GetValue() const { return wxVariant(m_Text); }
bool bxEditEnumProperty::IsNumeric() const { return true; }
double bxEditEnumProperty::GetValueAsDouble() const { return m_Value; }

// ---------------------------------------------------------------- buttons

bxButtonProperty::bxButtonProperty(const wxString& label, const wxString& name, const wxString& value,
                                   bxProperty* linked)
    : wxStringProperty(label, name, value), m_Linked(linked)
{
}

bool bxButtonProperty::OnEvent(wxPropertyGrid* grid, wxWindow* editor, wxEvent& event)
{
    if (event.GetEventType() == wxEVT_BUTTON && m_Linked)
        m_Linked->OnGridEvent(grid, editor, event);
    return true;
}

bxButtonEnumProperty::bxButtonEnumProperty(const wxString& label, const wxString& name, const wxPGChoices& choices,
                                           int value, bxProperty* linked)
    : wxEnumProperty(label, name, const_cast<wxPGChoices&>(choices), value), m_Linked(linked)
{
}

bool bxButtonEnumProperty::OnEvent(wxPropertyGrid* grid, wxWindow* editor, wxEvent& event)
{
    if (event.GetEventType() == wxEVT_BUTTON && m_Linked)
        m_Linked->OnGridEvent(grid, editor, event);
    return true;
}
