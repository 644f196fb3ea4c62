/*
 * Keeps a value picked from a list of labelled choices and carries it between the owning object,
 * the property grid and XML. The state is a number, a list index and a text, which SetValue
 * updates together. Grid edits come in through SetValueFromGrid, which ends in SetValue;
 * UpdateGridProperty works the other way and blanks a row that disagrees with the stored state.
 * The owner may refill the list, so an index is meaningful only for the list it was found in. The
 * button classes are grid rows that pass button clicks on to a linked property.
 */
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

// LLONG_MIN serves as the failure mark, so text that spells exactly that number also counts as
// unreadable. On failure value holds the mark, so callers must test the result before using it.
bool ReadWholeInteger(const wxString& text, long long& value)
{
    const std::string bytes = bxToUtf8(text);
    const long long unset = LLONG_MIN;
    value = bxParseInteger(bytes, unset);
    return value != unset;
}

} // namespace

// ---------------------------------------------------------------- choices

void bxChoiceProperty::FillChoices()
{
    // Without an owner the present list stays as it is. The owner's default FillChoices does
    // nothing, so choices put in through GetChoices stay too.
    if (GetOwner())
        GetOwner()->FillChoices(this, m_Choices);
}

// Takes a long long so that a number too large for int is compared as it is, instead of wrapping
// onto a listed value. With values 10, 20 and 20, looking for 20 gives 1, the first match.
int bxChoiceProperty::IndexOfValue(long long value) const
{
    for (unsigned i = 0; i < m_Choices.GetCount(); ++i)
        if (m_Choices[i].GetValue() == value)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- enum

wxPGProperty* bxEnumProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    // The list has to be current before the row is built from it. A grid takes ownership of the
    // appended row; with no grid that falls to the caller.
    FillChoices();
    auto* property = new wxEnumProperty(GetLabel(), GetName(), m_Choices, m_Value.Value);
    if (grid)
        grid->Append(property);
    return property;
}

void bxEnumProperty::SaveToXml(wxXmlNode* element)
{
    if (!m_ByLabel) {
        bxSetXmlAttribute(element, GetXmlName(), wxString::Format("%d", m_Value.Value));
        return;
    }
    const bool within = m_Value.Value >= 0 && static_cast<unsigned>(m_Value.Value) < m_Choices.GetCount();
    const int at = within ? m_Value.Value : -1;
    bxSetXmlAttribute(element, GetXmlName(), at >= 0 ? m_Choices[static_cast<unsigned>(at)].GetText() : wxString());
}

bool bxEnumProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    wxVariant value = gridProperty->GetValue();
    // In label mode SetValue searches by text while the row holds the choice's number, so the
    // number is turned into its label first. A number that isn't listed becomes an empty label.
    if (m_ByLabel) {
        const int index = IndexOfValue(bxVariantToInteger(value));
        value = index >= 0 ? wxVariant(m_Choices[static_cast<unsigned>(index)].GetText()) : wxVariant(wxString());
    }
    SetValue(value);
    return false;
}

void bxEnumProperty::SetValue(const wxVariant& value, int)
{
    // Null is also the blank that UpdateGridProperty gives a row; it leaves the state alone.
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
        found = IndexOfValue(bxVariantToInteger(value));
    }
    const int oldValue = m_Value.Value, oldIndex = m_Value.Index;
    if (found >= 0) {
        m_Value.Index = found;
        m_Value.Value = m_Choices[static_cast<unsigned>(found)].GetValue();
        m_Value.Text = m_Choices[static_cast<unsigned>(found)].GetText();
    } else {
        // An unknown value falls back to the first choice: with values 10, 20 and 30, setting 20
        // gives index 1, while setting 99 gives index 0 and value 10. An empty list keeps the old
        // number and text.
        m_Value.Index = 0;
        if (m_Choices.GetCount() > 0) {
            m_Value.Value = m_Choices[0].GetValue();
            m_Value.Text = m_Choices[0].GetText();
        }
    }
    // A new label with the same number and index doesn't count as a change.
    if (m_Value.Value != oldValue || m_Value.Index != oldIndex)
        SetChanged(true);
}

void bxEnumProperty::UpdateGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty || gridProperty->GetValue().IsNull())
        return;
    // A null variant makes the row unspecified. The test above leaves such a row alone, so one
    // disagreement keeps it blank over later calls.
    if (bxVariantToInteger(gridProperty->GetValue()) != m_Value.Value)
        gridProperty->SetValue(wxVariant());
}

wxString bxEnumProperty::GetValueAsString(int) const { return wxString::Format("%d", m_Value.Value); }
int bxEnumProperty::Compare(const bxProperty& other) const
{
    const int theirs = other.GetValueAsInt();
    return m_Value.Value < theirs ? -1 : (m_Value.Value > theirs ? 1 : 0);
}
// wxVariant has no int constructor, so the cast settles which overload is taken.
wxVariant bxEnumProperty::GetValue() const { return wxVariant(static_cast<long>(m_Value.Value)); }

// ---------------------------------------------------------------- edit enum

void bxEditEnumProperty::SetRange(int minimum, int maximum)
{
    m_Minimum = minimum;
    m_Maximum = maximum;
}

wxPGProperty* bxEditEnumProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    FillChoices();
    wxASSERT(m_Value.Index == -1 || static_cast<unsigned>(m_Value.Index) < m_Choices.GetCount());
    // The refilled list may be shorter than the one the index was found in; the stored text is
    // shown then, as it is for a free number.
    const bool chosen = m_Value.Index >= 0 && static_cast<unsigned>(m_Value.Index) < m_Choices.GetCount();
    const wxString text = chosen ? m_Choices[static_cast<unsigned>(m_Value.Index)].GetText() : m_Value.Text;
    auto* property = new wxEditEnumProperty(GetLabel(), GetName(), m_Choices, text);
    if (grid)
        grid->Append(property);
    return property;
}

void bxEditEnumProperty::SaveToXml(wxXmlNode* element)
{
    // A free number is stored as its text, a listed choice as its number rather than its label. An
    // index past the end of the list also falls back to the text.
    if (m_Value.Index == -1 || static_cast<unsigned>(m_Value.Index) >= m_Choices.GetCount())
        bxSetXmlAttribute(element, GetXmlName(), m_Value.Text);
    else
        bxSetXmlAttribute(element, GetXmlName(),
                          wxString::Format("%d", m_Choices[static_cast<unsigned>(m_Value.Index)].GetValue()));
}

bool bxEditEnumProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    SetValue(gridProperty->GetValue());
    return false;
}

void bxEditEnumProperty::SetValue(const wxVariant& value, int)
{
    const int oldValue = m_Value.Value, oldIndex = m_Value.Index;
    const wxString oldText = m_Value.Text;
    const int found = IndexOfValue(bxVariantToInteger(value));
    // The range applies to free numbers only. With a choice of value 0 and a range of 1 to 10, 0
    // is accepted as that choice, an unlisted 5 as a free number, and an unlisted 11 shows the
    // message and keeps the old state.
    if (found >= 0) {
        m_Value.Value = m_Choices[static_cast<unsigned>(found)].GetValue();
        m_Value.Index = found;
        m_Value.Text = m_Choices[static_cast<unsigned>(found)].GetText();
    } else {
        const wxString text = bxVariantToText(value);
        long long number = 0;
        if (!ReadWholeInteger(text, number))
            return;
        // Both limits are ints, so a number that passes here also fits the cast to int below.
        if (number < m_Minimum || number > m_Maximum) {
            bxShowMessage(wxString::Format(wxGetTranslation("Please fill in a number between %d and %d"), m_Minimum,
                                           m_Maximum),
                          "Message");
            return;
        }
        m_Value.Value = static_cast<int>(number);
        m_Value.Index = -1;
        m_Value.Text = text;
    }
    if (m_Value.Value != oldValue || m_Value.Index != oldIndex || m_Value.Text != oldText)
        SetChanged(true);
}

void bxEditEnumProperty::UpdateGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty || gridProperty->GetValue().IsNull())
        return;
    if (bxGridValueText(gridProperty) != m_Value.Text)
        gridProperty->SetValue(wxVariant());
}

wxString bxEditEnumProperty::GetValueAsString(int) const { return m_Value.Text; }
int bxEditEnumProperty::Compare(const bxProperty& other) const
{
    const long long theirs = bxParseInteger(bxToUtf8(other.GetValueAsString(0)), 0);
    return m_Value.Value < theirs ? -1 : (m_Value.Value > theirs ? 1 : 0);
}
wxVariant bxEditEnumProperty::GetValue() const { return wxVariant(m_Value.Text); }

// ---------------------------------------------------------------- buttons

bxButtonProperty::bxButtonProperty(const wxString& label, const wxString& name, const wxString& value,
                                   bxProperty* linked)
    : wxStringProperty(label, name, value), m_Linked(linked)
{
}

bool bxButtonProperty::OnEvent(wxPropertyGrid* grid, wxWindow* editor, wxEvent& event)
{
    // The linked property isn't owned, so it must outlive the row. The result is true for other
    // events too, and the base class handler isn't called.
    if (event.GetEventType() == wxEVT_BUTTON && m_Linked)
        m_Linked->OnGridEvent(grid, editor, event);
    return true;
}

// The cast is there because the base constructor takes its choices by non-const reference.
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
