/*
 * Holds several numbers in one property and moves them between a summary row with child rows, XML
 * attributes and text. The base class walks the parts and asks virtual methods for a part's text
 * and number; the template stores the numbers in a vector, and the float and int classes choose
 * the format. A part is known by its position, which is the same in the name list, the vector and
 * the child rows. Names and numbers must therefore be set together, and rows added in part order.
 * Grid and XML input both end in SetPart, which marks changes.
 */
#include "Library/PropertyGridBaseClasses/bxMultiProperties.h"

#include <cmath>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include <wx/propgrid/propgrid.h>
#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"
#include "Library/PropertyGridBaseClasses/bxText.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

wxIMPLEMENT_ABSTRACT_CLASS(bxMultiProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxMultiFloatProperty, bxMultiProperty);
wxIMPLEMENT_DYNAMIC_CLASS(bxMultiIntProperty, bxMultiProperty);

namespace {

// Trim works in place, hence the copy.
wxString Trimmed(const wxString& text)
{
    wxString copy(text);
    return copy.Trim(true).Trim(false);
}

// Text takes the same parser as typed grid text, because wxVariant's own conversion would follow
// the locale's decimal sign. Whatever can't be read counts as 0.
double VariantNumber(const wxVariant& value)
{
    if (value.GetType() == "string") {
        double number = 0;
        return bxParseNumber(bxToUtf8(value.GetString()), number) ? number : 0.0;
    }
    double number = 0;
    return value.Convert(&number) ? number : 0.0;
}

} // namespace

bxMultiProperty::bxMultiProperty()
{
    // CopyValuesFrom casts a property to bxMultiProperty on the strength of this mark, so it must
    // not be set on a property of another kind.
    SetMultiValue(true);
}

bool bxMultiProperty::HasPartName(const wxString& part) const
{
    return m_PartNames.Index(part) != wxNOT_FOUND;
}

bool bxMultiProperty::MatchesPartName(const wxString& name) const
{
    const wxString& own = GetName();
    // The length test comes first so that the character after the own name exists. For "Size", the
    // name "Size.X" passes if "X" is a part, while "Size." fails because nothing follows the dot.
    return name.length() > own.length() + 1 && name.StartsWith(own) && name[own.length()] == '.' &&
           HasPartName(name.Mid(own.length() + 1));
}

void bxMultiProperty::CopyParts(const bxMultiProperty&)
{
}

wxString bxMultiProperty::PartXmlName(size_t part) const
{
    const wxString& name = m_PartNames[part];
    if (name.empty())
        return GetXmlName();
    wxString xmlName;
    // A part named "X (m)" becomes "X_m". Part names that differ only in dropped characters would
    // end up with the same attribute name.
    for (wxUniChar c : name) {
        if (c == ' ')
            xmlName += '_';
        else if (c != '&' && c != '\'' && c != '"' && c != '<' && c != '>' && c != '(' && c != ')')
            xmlName += c;
    }
    return xmlName;
}

bool bxMultiProperty::ReadStepped(const wxString& text, double& number) const
{
    // The '\0' turns off wxSplit's escape character, so a backslash is ordinary text. "1/2/3"
    // gives three pieces and is refused.
    const wxArrayString pieces = wxSplit(text, '/', '\0');
    if (pieces.empty() || pieces.size() > 2)
        return false;
    double values[2] = {0, 0};
    for (size_t i = 0; i < pieces.size(); ++i)
        if (!bxParseNumber(bxToUtf8(Trimmed(pieces[i])), values[i]))
            return false;
    // For the object with index 2, "10/5" gives 10 + 2 * 5 = 20. On a refusal number is left
    // untouched.
    number = pieces.size() == 1 ? values[0] : values[0] + GetObjectIndex() * values[1];
    return true;
}

wxString bxMultiProperty::SummaryText() const
{
    wxString text;
    for (size_t i = 0; i < m_PartNames.size(); ++i)
        text += m_PartNames[i] + ": " + PartText(i) + " ";
    return text;
}

wxPGProperty* bxMultiProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    auto* parent = new wxStringProperty(GetLabel(), GetName(), SummaryText());
    if (grid)
        grid->Append(parent);
    // SetValueFromGrid finds a child again by this label and part name, and reads the part from
    // the child's position, so neither may change on its own. The parent is appended first because
    // AppendIn needs it in the grid.
    for (size_t i = 0; i < m_PartNames.size(); ++i) {
        auto* child = new wxStringProperty(m_PartNames[i], GetLabel() + m_PartNames[i], PartText(i));
        if (grid)
            grid->AppendIn(parent, child);
        else
            parent->AppendChild(child);
    }
    return parent;
}

void bxMultiProperty::SaveToXml(wxXmlNode* element)
{
    if (!element)
        return;
    auto* own = new wxXmlNode(wxXML_ELEMENT_NODE, m_ElementName);
    for (size_t i = 0; i < m_PartNames.size(); ++i)
        own->AddAttribute(PartXmlName(i), PartXmlText(i));
    element->AddChild(own);
}

bool bxMultiProperty::LoadValueFromXml(wxXmlNode* element)
{
    wxXmlNode* own = nullptr;
    for (wxXmlNode* child = element ? element->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == m_ElementName) {
            own = child;
            break;
        }
    if (!own)
        return false;
    // An absent attribute keeps its part and doesn't affect the result; one that is present but
    // empty makes the result false.
    bool allFilled = true;
    for (size_t i = 0; i < m_PartNames.size(); ++i) {
        wxString text;
        if (!own->GetAttribute(PartXmlName(i), &text))
            continue;
        if (text.empty())
            allFilled = false;
        SetValue(wxVariant(text), static_cast<int>(i));
    }
    return allFilled;
}

bool bxMultiProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    // A row with children is the summary row. Typing "1,*,3" there sets the first and third parts
    // and keeps the second; parts beyond the last token stay as they are, as do those with
    // unreadable tokens.
    if (gridProperty->GetChildCount() > 0) {
        const wxArrayString tokens = wxSplit(bxGridValueText(gridProperty), ',', '\0');
        for (size_t i = 0; i < m_PartNames.size() && i < tokens.size(); ++i) {
            const wxString token = Trimmed(tokens[i]);
            double number = 0;
            if (token == "*" || !ReadStepped(token, number))
                continue;
            SetPart(i, number);
            if (wxPGProperty* child = gridProperty->GetPropertyByName(GetLabel() + m_PartNames[i]))
                child->SetValue(wxVariant(PartText(i)));
        }
        return false;
    }
    wxPGProperty* parent = gridProperty->GetParent();
    if (!parent)
        return false;
    // A child row stands for the part at its own position.
    const int part = static_cast<int>(gridProperty->GetIndexInParent());
    double number = 0;
    if (part >= 0 && static_cast<size_t>(part) < m_PartNames.size() && ReadStepped(bxGridValueText(gridProperty), number))
        SetPart(static_cast<size_t>(part), number);
    // The summary is rewritten even when the child's text was refused.
    parent->SetValue(wxVariant(SummaryText()));
    return false;
}

void bxMultiProperty::UpdateGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty || gridProperty->GetChildCount() > 0 || !gridProperty->GetParent())
        return;
    const int part = static_cast<int>(gridProperty->GetIndexInParent());
    if (part < 0 || static_cast<size_t>(part) >= m_PartNames.size() || gridProperty->GetValue().IsNull())
        return;
    double shown = 0;
    if (!bxParseNumber(bxToUtf8(bxGridValueText(gridProperty)), shown) ||
        std::fabs(shown - PartValue(static_cast<size_t>(part))) > Tolerance()) {
        // A part that differs blanks its own row and the summary, since the summary no longer
        // holds for both sides.
        gridProperty->SetValue(wxVariant());
        gridProperty->GetParent()->SetValue(wxVariant());
    }
}

// There is no order among multi-value properties, so any two compare as equal.
int bxMultiProperty::Compare(const bxProperty&) const
{
    return 0;
}

wxVariant bxMultiProperty::GetValue() const
{
    return wxVariant(GetValueAsString(0));
}

// ---------------------------------------------------------------- numbers

template <typename T>
void bxMultiNumberProperty<T>::SetValue(const wxVariant& value, int part)
{
    if (part < 0 || static_cast<size_t>(part) >= this->m_Value.size())
        return;
    SetPart(static_cast<size_t>(part), VariantNumber(value));
}

template <typename T>
void bxMultiNumberProperty<T>::SetPart(size_t part, double value)
{
    // Converting before comparing makes the test see what is really stored: 3.7 set on a
    // whole-number part holding 3 is stored as 3 and marks no change.
    const T stored = static_cast<T>(value);
    if (stored != this->m_Value[part])
        this->SetChanged(true);
    this->m_Value[part] = stored;
}

template <typename T>
wxString bxMultiNumberProperty<T>::GetValueAsString(int) const
{
    // Whole-number parts X and Y holding 1 and 2 give "X=1,Y=2,", with the closing comma.
    wxString text;
    for (size_t i = 0; i < this->m_Value.size(); ++i)
        text += this->GetPartNames()[i] + "=" + this->PartStoredText(i) + ",";
    return text;
}

// The template's bodies are defined here and not in the header, so another number type needs its
// own line here to link.
template class bxMultiNumberProperty<float>;
template class bxMultiNumberProperty<int32_t>;

// The grid shows two decimals while stored text and XML keep six: 1.5 gives "1.50" and "1.500000".
// FromCDouble writes a decimal point in any locale.
wxString bxMultiFloatProperty::PartText(size_t part) const { return wxString::FromCDouble(m_Value[part], 2); }
wxString bxMultiFloatProperty::PartStoredText(size_t part) const { return wxString::FromCDouble(m_Value[part], 6); }
wxString bxMultiFloatProperty::PartXmlText(size_t part) const { return wxString::FromCDouble(m_Value[part], 6); }

wxString bxMultiIntProperty::PartText(size_t part) const { return wxString::Format("%d", m_Value[part]); }
wxString bxMultiIntProperty::PartStoredText(size_t part) const { return wxString::Format("%d", m_Value[part]); }
wxString bxMultiIntProperty::PartXmlText(size_t part) const { return wxString::Format("%d", m_Value[part]); }
