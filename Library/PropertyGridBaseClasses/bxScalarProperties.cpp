/*
 * Carries the values of the simple property kinds between storage, wxVariant, text, XML attributes
 * and rows of a wxPropertyGrid, and builds the heading rows of categories.
 * AddPropertyToPropertyGrid makes a row from the value and SetValueFromGrid reads an edited row
 * back, while SetValue accepts a loosely typed variant from elsewhere. In the bool, whole-number
 * and float kinds, UpdateGridProperty compares a value with an existing row and blanks the row if
 * they differ. Whole numbers also go through ConstrainedValue, which wraps at the ends of the
 * range and can search an object pool for a free number.
 */
#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Library/PropertyGridBaseClasses/bxObjectSet.h"
#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"
#include <wx/propgrid/propgrid.h>
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

// These lines let wxWidgets create the classes by name at run time, for which each class needs a
// default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(bxBoolProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxIntProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxUIntProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxFloatProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxStringProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxFileProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxIpAddressProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxColorProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxCategoryProperty, bxObject);

namespace {

// Without a grid the row is only made and handed back, and the caller owns it. Once appended, it
// belongs to the grid.
wxPGProperty* AppendTo(wxPropertyGrid* grid, wxPGProperty* property)
{
    if (grid)
        grid->Append(property);
    return property;
}

long long ReadDecimal(const wxString& text)
{
    return bxParseInteger(bxToUtf8(text), 0);
}

// Reduces a difference to -1, 0 or 1. A difference that is not a number gives 0, since both
// comparisons fail.
int Sign(double difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// A null value is how wxPropertyGrid marks a row as unspecified. The UpdateGridProperty functions
// that ask this leave such a row alone, so once blanked it stays blank for the objects that
// follow.
bool GridHasValue(wxPGProperty* gridProperty)
{
    return gridProperty && !gridProperty->GetValue().IsNull();
}

// Steps a value one place through an inclusive range, wrapping at its ends.
template <typename T>
T StepWithin(T value, bool upwards, T minimum, T maximum)
{
    // The end of the range is tested before stepping, so value + 1 cannot overflow even when
    // maximum is the largest T. In the range 1 to 5, going up from 5 gives 1.
    if (upwards)
        return value >= maximum ? minimum : static_cast<T>(value + 1);
    return value <= minimum ? maximum : static_cast<T>(value - 1);
}

// Moves value to the next value that no other object of the pool holds in
// the same-named property, making at most (maximum - minimum) passes.
template <typename T>
T NextFreeValue(const bxProperty& self, const bxObjectSet* pool, T value, bool upwards, T minimum, T maximum)
{
    if (!pool)
        return value;
    // The subtraction is done in 64 bits because the full 32-bit range does not fit in an int. The
    // fixed number of passes ends the search even when all values are taken.
    const unsigned long long passes = static_cast<unsigned long long>(
        static_cast<long long>(maximum) - static_cast<long long>(minimum));
    const bxPropertyLocator locator(self.GetName());
    for (unsigned long long pass = 0; pass < passes; ++pass) {
        bool taken = false;
        pool->VisitObjects([&](const bxObjectWithProperties& object) {
            const bxProperty* other = locator.Find(object);
            // The property's own value must not count as taken. The other value is read as text
            // and cut to T, so an unsigned 4294967295, which is written as -1, is recognised
            // again.
            taken = other && other != &self && static_cast<T>(ReadDecimal(other->GetValueAsString(0))) == value;
            // taken is overwritten for each object visited, so the visit has to end at the first
            // match, which the false returned here asks for.
            return !taken;
        });
        if (!taken)
            return value;
        value = StepWithin(value, upwards, minimum, maximum);
    }
    return value;
}

} // namespace

// Reads a whole number from whatever the variant holds; null and values that cannot be converted
// give 0.
long long bxVariantToInteger(const wxVariant& value)
{
    if (value.IsNull())
        return 0;
    const wxString type = value.GetType();
    if (type == "string")
        return ReadDecimal(value.GetString());
    // The 64-bit kinds are read by their own accessors before the general conversion to long,
    // which has only 32 bits on Windows.
    if (type == "longlong")
        return value.GetLongLong().GetValue();
    if (type == "ulonglong")
        return static_cast<long long>(value.GetULongLong().GetValue());
    long converted = 0;
    if (value.Convert(&converted))
        return converted;
    return 0;
}

wxString bxVariantToText(const wxVariant& value)
{
    if (value.IsNull())
        return wxString();
    if (value.GetType() == "string")
        return value.GetString();
    return value.MakeString();
}

// ---------------------------------------------------------------- bool

wxPGProperty* bxBoolProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    auto* property = new wxBoolProperty(GetLabel(), GetName(), m_Value);
    AppendTo(grid, property);
    property->SetEditor(wxPGEditor_CheckBox);
    return property;
}

void bxBoolProperty::SaveToXml(wxXmlNode* element)
{
    bxSetXmlAttribute(element, GetXmlName(), m_Value ? "True" : "False");
}

bool bxBoolProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    // Written straight to m_Value and not through Store, unlike SetValue below.
    m_Value = bxGridValueText(gridProperty) == "True";
    return false;
}


void bxBoolProperty::SetValue(const wxVariant& value, int)
{
    const wxString text = bxVariantToText(value);
    // Accepts both written forms, "yes" from GetValueAsString and "True" from SaveToXml. The
    // comparison is case-sensitive. Anything else counts as true if it is a true bool or a number
    // other than 0.
    bool newValue = text == "yes" || text == "True";
    if (!newValue) {
        if (value.GetType() == "bool")
            newValue = value.GetBool();
        else
            newValue = bxVariantToInteger(value) != 0;
    }
    Store(newValue);
}

void bxBoolProperty::UpdateGridProperty(wxPGProperty* gridProperty)
{
    if (!GridHasValue(gridProperty))
        return;
    // A null variant blanks the row, which shows that the objects behind it do not agree.
    if (gridProperty->GetValue().GetBool() != m_Value)
        gridProperty->SetValue(wxVariant());
}

wxString bxBoolProperty::GetValueAsString(int) const { return m_Value ? "yes" : "no"; }
wxString bxBoolProperty::GetDisplayString() const { return m_Value ? "Yes" : "No"; }
int bxBoolProperty::Compare(const bxProperty& other) const { return Sign(GetValueAsInt() - other.GetValueAsInt()); }
int bxBoolProperty::GetValueAsInt() const { return m_Value ? 1 : 0; }
wxVariant bxBoolProperty::GetValue() const { return wxVariant(m_Value); }
bool bxBoolProperty::IsNumeric() const { return true; }
double bxBoolProperty::GetValueAsDouble() const { return m_Value ? 1.0 : 0.0; }

// ---------------------------------------------------------------- whole numbers

template <typename T>
T bxIntegerProperty<T>::UniqueCheck(T value, bool upwards) const
{
    return NextFreeValue<T>(*this, m_Pool, value, upwards, m_Minimum, m_Maximum);
}

// A signed value keeps its full width, so ConstrainedValue can still see that it is out of range.
// An unsigned one is first cut to T, which turns -1 into 4294967295.
template <typename T>
typename bxIntegerProperty<T>::Wide bxIntegerProperty<T>::FromVariant(const wxVariant& value)
{
    if constexpr (std::is_signed_v<T>)
        return bxVariantToInteger(value);
    else
        return static_cast<T>(bxVariantToInteger(value));
}

// Wraps in the direction of the change. In the range 1 to 10, going from 10 to 11 gives 1, and
// going from 1 to 0 gives 10. A larger jump wraps as well: from 3 to 50 gives 1, not 10. A request
// equal to the current value counts as upwards.
template <typename T>
T bxIntegerProperty<T>::ConstrainedValue(Wide requested) const
{
    const bool upwards = requested >= static_cast<Wide>(this->m_Value);
    Wide v = requested;
    if (upwards && v > static_cast<Wide>(m_Maximum))
        v = m_Minimum;
    else if (!upwards && v < static_cast<Wide>(m_Minimum))
        v = m_Maximum;
    T value = static_cast<T>(v);
    // The search runs after wrapping and in the same direction, so stepping down over a taken
    // number goes on to the next lower one.
    if (this->HasFlag(bxPROP_UNIQUE))
        value = UniqueCheck(value, upwards);
    return value;
}

template <typename T>
void bxIntegerProperty<T>::SetValue(const wxVariant& value, int)
{
    this->Store(ConstrainedValue(FromVariant(value)));
}

template <typename T>
void bxIntegerProperty<T>::UpdateGridProperty(wxPGProperty* gridProperty)
{
    if (!GridHasValue(gridProperty))
        return;
    // The row is read through FromVariant, so its value goes through the same cut to T as a value
    // given to SetValue.
    if (FromVariant(gridProperty->GetValue()) != static_cast<Wide>(this->m_Value))
        gridProperty->SetValue(wxVariant());
}

template <typename T>
int bxIntegerProperty<T>::Compare(const bxProperty& other) const
{
    // Casting to T restores large unsigned values that GetValueAsInt had to return as negative.
    // Comparing instead of subtracting avoids overflow at the ends of the range.
    const T theirs = static_cast<T>(other.GetValueAsInt());
    return this->m_Value < theirs ? -1 : (this->m_Value > theirs ? 1 : 0);
}

// The template's members are defined in this source file, so other files can link only to the
// types instantiated here. A further number type needs its own line.
template class bxIntegerProperty<int32_t>;
template class bxIntegerProperty<uint32_t>;

wxPGProperty* bxIntProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    auto* property = new wxIntProperty(GetLabel(), GetName(), m_Value);
    AppendTo(grid, property);
    property->SetEditor(wxPGEditor_SpinCtrl);
    return property;
}

void bxIntProperty::SaveToXml(wxXmlNode* element)
{
    bxSetXmlAttribute(element, GetXmlName(), wxString::Format("%d", m_Value));
}

bool bxIntProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    const long long fromGrid = bxVariantToInteger(gridProperty->GetValue());
    m_Value = ConstrainedValue(fromGrid);
    // True tells the caller that the stored value is not the one in the grid. With the range 1 to
    // 10 and 10 stored, an entry of 11 is stored as 1 and this returns true.
    return m_Value != fromGrid;
}

wxString bxIntProperty::GetValueAsString(int) const { return wxString::Format("%d", m_Value); }

wxPGProperty* bxUIntProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    auto* property = new wxUIntProperty(GetLabel(), GetName(), static_cast<unsigned long>(m_Value));
    AppendTo(grid, property);
    property->SetAttribute("Base", m_Base);
    // The spin control is used only for decimal numbers; other bases keep the default text editor.
    if (m_Base == 10)
        property->SetEditor(wxPGEditor_SpinCtrl);
    return property;
}

void bxUIntProperty::SaveToXml(wxXmlNode* element)
{
    bxSetXmlAttribute(element, GetXmlName(), GetValueAsString(0));
}

bool bxUIntProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous)
{
    const wxVariant gridValue = gridProperty->GetValue();
    // A row that holds no long, such as an unspecified one, leaves the value as it was.
    if (gridValue.GetType() != "long")
        return false;
    const unsigned long long fromGrid = static_cast<unsigned long>(gridValue.GetLong());
    m_Value = ConstrainedValue(fromGrid);
    // When incrementing, the number comes from the previous property and replaces the one in the
    // grid: previous 7 and step 2 give 9. Unique properties are left out because ConstrainedValue
    // has already looked for a free number. The first property has no previous one and keeps the
    // grid's number.
    if (HasFlag(bxPROP_INCREMENT) && !HasFlag(bxPROP_UNIQUE) && previous)
        m_Value = static_cast<unsigned>(previous->GetValueAsInt()) + static_cast<unsigned>(GetStep());
    return m_Value != fromGrid;
}

wxString bxUIntProperty::GetValueAsString(int) const
{
    // Values above 2147483647 come out negative, so 4294967295 is written as -1. FromVariant turns
    // them back when the text is read.
    return wxString::Format("%d", static_cast<int32_t>(m_Value));
}

// ---------------------------------------------------------------- float

wxPGProperty* bxFloatProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    auto* property = new wxFloatProperty(GetLabel(), GetName(), m_Value);
    AppendTo(grid, property);
    property->SetAttribute("Precision", m_Precision);
    return property;
}

void bxFloatProperty::SaveToXml(wxXmlNode* element)
{
    // Six decimals go to XML, while GetValueAsString gives two: 1.5 is saved as 1.500000 but shown
    // as 1.50. FromCDouble writes a decimal point whatever the locale.
    bxSetXmlAttribute(element, GetXmlName(), wxString::FromCDouble(m_Value, 6));
}

bool bxFloatProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    double fromGrid = 0;
    gridProperty->GetValue().Convert(&fromGrid);
    m_Value = static_cast<float>(fromGrid);
    // True when the number did not survive the change to float. 0.5 is exact and gives false; 0.1
    // is rounded and gives true.
    return static_cast<double>(m_Value) != fromGrid;
}

// Text that is not a number, a null variant and a failed conversion all give 0. The number is set
// back to 0 after a failure, whatever the failed call left in it.
void bxFloatProperty::SetValue(const wxVariant& value, int)
{
    double number = 0;
    if (value.GetType() == "string") {
        if (!bxParseNumber(bxToUtf8(value.GetString()), number))
            number = 0;
    } else if (!value.IsNull() && !value.Convert(&number)) {
        number = 0;
    }
    Store(static_cast<float>(number));
}

void bxFloatProperty::UpdateGridProperty(wxPGProperty* gridProperty)
{
    if (!GridHasValue(gridProperty) || gridProperty->GetValue().GetType() != "double")
        return;
    // The grid holds a double, so it is rounded to float before comparing. Otherwise a value like
    // 0.1 would differ from its own row and blank it.
    if (static_cast<float>(gridProperty->GetValue().GetDouble()) != m_Value)
        gridProperty->SetValue(wxVariant());
}

wxString bxFloatProperty::GetValueAsString(int) const { return wxString::FromCDouble(m_Value, 2); }
int bxFloatProperty::Compare(const bxProperty& other) const { return Sign(m_Value - other.GetValueAsDouble()); }
// Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
int bxFloatProperty::GetValueAsInt() const { return static_cast<int>(m_Value); }
wxVariant bxFloatProperty::GetValue() const { return wxVariant(static_cast<double>(m_Value)); }
bool bxFloatProperty::IsNumeric() const { return true; }
double bxFloatProperty::GetValueAsDouble() const { return m_Value; }

// ---------------------------------------------------------------- string

bxStringProperty::bxStringProperty()
{
}

// Virtual calls no longer reach this class once its destructor has finished, so work that may need
// its DeleteValue has to be done here and not in the base class.
bxStringProperty::~bxStringProperty()
{
    ForgetUndoRecords();
}

void bxStringProperty::Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name,
                            unsigned flags, const wxString& value)
{
    bxProperty::Init(owner, label, name, flags);
    // The starting value is placed directly, without the change mark that StoreText would set.
    m_Text.Assign(value);
}

void bxStringProperty::ApplyMaxLength()
{
    const int maxLength = GetMaxLength();
    // A negative maximum means no limit. The size counts UTF-8 bytes, which are never fewer than
    // the characters, so a text with few enough bytes needs no conversion.
    if (maxLength < 0 || m_Text.size() <= static_cast<size_t>(maxLength))
        return;
    const wxString text = m_Text.ToWx();
    // The limit counts characters: with a maximum of 5, a text of 5 characters in 7 bytes gets
    // this far but is not cut.
    if (text.length() > static_cast<size_t>(maxLength))
        m_Text.Assign(text.Left(static_cast<size_t>(maxLength)));
}

// The comparison must come before the assignment, as afterwards the old text is gone. Storing an
// equal text leaves the change mark as it is; it is not cleared.
void bxStringProperty::StoreText(const wxString& text)
{
    const std::string bytes = bxToUtf8(text);
    if (std::string_view(bytes) != m_Text.View())
        SetChanged(true);
    m_Text.Assign(std::string_view(bytes));
    ApplyMaxLength();
}

void bxStringProperty::SetText(const wxString& text)
{
    StoreText(text);
}

// Does the same as StoreText for text that is already UTF-8, which saves the conversion from
// wxString.
void bxStringProperty::SetTextUtf8(std::string_view bytes)
{
    if (bytes != m_Text.View())
        SetChanged(true);
    m_Text.Assign(bytes);
    ApplyMaxLength();
}

wxPGProperty* bxStringProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    // The cast gives both branches a common type; the two row classes are unrelated pointers to
    // the conditional operator.
    wxPGProperty* property = GetDescriptor()->LongText()
                                 ? static_cast<wxPGProperty*>(new wxLongStringProperty(GetLabel(), GetName(), m_Text.ToWx()))
                                 : new wxStringProperty(GetLabel(), GetName(), m_Text.ToWx());
    return AppendTo(grid, property);
}

void bxStringProperty::SaveToXml(wxXmlNode* element)
{
    bxSetXmlAttribute(element, GetXmlName(), m_Text.ToWx());
}

bool bxStringProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    m_Text.Assign(bxGridValueText(gridProperty));
    ApplyMaxLength();
    return false;
}

// The copy is independent of m_Text and belongs to the caller until it is passed to DeleteValue.
// RestoreValue only reads it, so it can be restored more than once. The pointer must come from
// this class's CloneValue, because the casts below cannot check it.
void* bxStringProperty::CloneValue() { return new std::string(m_Text.View()); }
void bxStringProperty::RestoreValue(void* copy) { m_Text.Assign(std::string_view(*static_cast<std::string*>(copy))); }
void bxStringProperty::DeleteValue(void* copy) { delete static_cast<std::string*>(copy); }

void bxStringProperty::SetValue(const wxVariant& value, int)
{
    StoreText(bxVariantToText(value));
}

void bxStringProperty::UpdateGridProperty(wxPGProperty* gridProperty)
{
    UpdateGridPropertyByText(gridProperty, m_Text.ToWx());
}

wxString bxStringProperty::GetValueAsString(int) const { return m_Text.ToWx(); }

int bxStringProperty::Compare(const bxProperty& other) const
{
    std::string_view theirs;
    // If the other property can show its text directly, nothing is copied. Otherwise its text is
    // converted into a local string, which must live until the comparison is done.
    if (other.GetTextView(theirs))
        return bxCompareText(m_Text.View(), theirs);
    const std::string converted = bxToUtf8(other.GetValueAsString(0));
    return bxCompareText(m_Text.View(), converted);
}

wxVariant bxStringProperty::GetValue() const { return wxVariant(m_Text.ToWx()); }

// The view points into m_Text, so it is good only until the text changes or the property is
// destroyed.
bool bxStringProperty::GetTextView(std::string_view& view) const
{
    view = m_Text.View();
    return true;
}

// ---------------------------------------------------------------- file

bxFileProperty::bxFileProperty()
{
}

// m_BasePath names a file, and the relative paths start from the directory that holds it. Empty
// when no base path is set.
wxString bxFileProperty::BaseDirectory() const
{
    return m_BasePath ? wxFileName(*m_BasePath).GetPath() : wxString();
}

wxPGProperty* bxFileProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    return AppendTo(grid, new wxFileProperty(GetLabel(), GetName(), GetValueAsString(0)));
}

// Only the saved text is made relative; the stored path stays as it is. With the base file
// /data/lib/main.xml, the path /data/lib/icons/a.png is saved as icons/a.png. SetValue reverses
// this on reading.
void bxFileProperty::SaveToXml(wxXmlNode* element)
{
    wxString text = GetValueAsString(0);
    if (m_BasePath && !text.empty()) {
        wxFileName relative(text);
        relative.MakeRelativeTo(BaseDirectory());
        text = relative.GetFullPath();
    }
    bxSetXmlAttribute(element, GetXmlName(), text);
}

bool bxFileProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    m_FileName = wxFileName(bxGridValueText(gridProperty));
    // StoreText marks the property as changed when the text differs. The earlier mark is put back
    // so that reading the grid leaves it alone, as in the plain string property.
    const bool wasChanged = IsChanged();
    StoreText(m_FileName.GetFullPath());
    SetChanged(wasChanged);
    return false;
}

void bxFileProperty::SetValue(const wxVariant& value, int)
{
    const wxString text = bxVariantToText(value);
    // An empty text is handled first, because MakeAbsolute would turn an empty name into the base
    // directory.
    if (text.empty()) {
        m_FileName.Clear();
        StoreText(text);
        return;
    }
    m_FileName = wxFileName(text);
    if (m_FileName.IsRelative() && m_BasePath)
        m_FileName.MakeAbsolute(BaseDirectory());
    StoreText(m_FileName.GetFullPath());
}

// ---------------------------------------------------------------- IP address

bxIpAddressProperty::bxIpAddressProperty()
{
}

bxIpAddressProperty::~bxIpAddressProperty()
{
    ForgetUndoRecords();
}

void bxIpAddressProperty::ParseAddress()
{
    // Both are reset before parsing, so any early return leaves the address marked invalid and 0.
    m_Valid = false;
    m_Address = 0;
    wxString rest = m_Text;
    if (rest.empty())
        return;
    uint32_t octets[4] = {0, 0, 0, 0};
    // Takes the parts from the right, leaving the first octet in rest. With fewer than three dots
    // rest runs empty inside the loop, and the address stays invalid.
    for (int index = 3; index >= 1; --index) {
        const int dot = rest.Find('.', true);
        const wxString part = dot == wxNOT_FOUND ? rest : rest.Mid(static_cast<size_t>(dot) + 1);
        rest = dot == wxNOT_FOUND ? wxString() : rest.Left(static_cast<size_t>(dot));
        const long long value = ReadDecimal(part);
        if (value < 0 || value > 255 || rest.empty())
            return;
        octets[index] = static_cast<uint32_t>(value);
    }
    const long long first = ReadDecimal(rest);
    if (first < 0 || first > 255)
        return;
    octets[0] = static_cast<uint32_t>(first);
    // The first octet becomes the highest byte, so addresses sort by their octets from left to
    // right. The octets 1, 2, 3 and 4 give 16909060.
    m_Address = (octets[0] << 24) | (octets[1] << 16) | (octets[2] << 8) | octets[3];
    m_Valid = true;
}

void bxIpAddressProperty::CutToMaxLength()
{
    if (m_MaxLength >= 0 && m_Text.length() > static_cast<size_t>(m_MaxLength))
        m_Text.Truncate(static_cast<size_t>(m_MaxLength));
}

wxPGProperty* bxIpAddressProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    return AppendTo(grid, new wxStringProperty(GetLabel(), GetName(), m_Text));
}

void bxIpAddressProperty::SaveToXml(wxXmlNode* element)
{
    bxSetXmlAttribute(element, GetXmlName(), m_Text);
}

bool bxIpAddressProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    m_Text = bxGridValueText(gridProperty);
    CutToMaxLength();
    ParseAddress();
    return false;
}

void* bxIpAddressProperty::CloneValue() { return new wxString(m_Text); }
// The copy holds only the text, so the number and its validity are worked out again from it.
void bxIpAddressProperty::RestoreValue(void* copy)
{
    m_Text = *static_cast<wxString*>(copy);
    ParseAddress();
}
void bxIpAddressProperty::DeleteValue(void* copy) { delete static_cast<wxString*>(copy); }

void bxIpAddressProperty::SetValue(const wxVariant& value, int)
{
    if (value.GetType() == "string") {
        if (value.GetString() != m_Text)
            SetChanged(true);
        m_Text = value.GetString();
        ParseAddress();
        CutToMaxLength();
        return;
    }
    // A variant that is not text is taken as the packed number, and the text is built from it:
    // 16909060 gives the octets 1, 2, 3 and 4. Such an address is valid by construction and needs
    // no parsing.
    const uint32_t address = static_cast<uint32_t>(bxVariantToInteger(value));
    if (address != m_Address)
        SetChanged(true);
    m_Address = address;
    m_Text = wxString::Format("%d.%d.%d.%d", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                              (address >> 8) & 0xFF, address & 0xFF);
    m_Valid = true;
}

void bxIpAddressProperty::UpdateGridProperty(wxPGProperty* gridProperty)
{
    UpdateGridPropertyByText(gridProperty, m_Text);
}

wxString bxIpAddressProperty::GetValueAsString(int) const { return m_Text; }
int bxIpAddressProperty::Compare(const bxProperty& other) const
{
    // An address whose first octet is 128 or more comes out of GetValueAsInt as negative. The cast
    // back to unsigned makes it sort above the lower ones.
    const uint32_t theirs = static_cast<uint32_t>(other.GetValueAsInt());
    return m_Address < theirs ? -1 : (m_Address > theirs ? 1 : 0);
}
int bxIpAddressProperty::GetValueAsInt() const { return static_cast<int>(m_Address); }
wxVariant bxIpAddressProperty::GetValue() const { return wxVariant(m_Text); }

// ---------------------------------------------------------------- colour

bxColorProperty::bxColorProperty() : m_Colour(255, 255, 255, 255)
{
}

bxColorProperty::~bxColorProperty()
{
    ForgetUndoRecords();
}

void bxColorProperty::SetColour(const wxColour& colour)
{
    if (colour != m_Colour)
        SetChanged(true);
    m_Colour = colour;
}

wxPGProperty* bxColorProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    auto* property = new wxColourProperty(GetLabel(), GetName(), m_Colour);
    AppendTo(grid, property);
    property->SetAttribute("HasAlpha", true);
    return property;
}

void bxColorProperty::SaveToXml(wxXmlNode* element)
{
    bxSetXmlAttribute(element, GetXmlName(), GetValueAsString(0));
}

bool bxColorProperty::SetValueFromGrid(wxPGProperty* gridProperty, bxProperty*)
{
    wxColour colour;
    colour << gridProperty->GetValue();
    // If the row yields no valid colour, the earlier one is kept.
    if (colour.IsOk())
        m_Colour = colour;
    return false;
}

void* bxColorProperty::CloneValue() { return new wxColour(m_Colour); }
void bxColorProperty::RestoreValue(void* copy) { m_Colour = *static_cast<wxColour*>(copy); }
void bxColorProperty::DeleteValue(void* copy) { delete static_cast<wxColour*>(copy); }

// Reads the form that GetValueAsString writes, such as "(255,128,0)" with an optional "Alpha: 64"
// after it, and also four numbers in the brackets. Text with fewer than three numbers leaves the
// colour unchanged.
void bxColorProperty::SetValue(const wxVariant& value, int)
{
    const wxString text = bxVariantToText(value);
    const int open = text.Find('(');
    const int close = text.Find(')', true);
    wxString inner;
    if (open != wxNOT_FOUND && close != wxNOT_FOUND && close > open)
        inner = text.Mid(static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1));
    auto channel = [](const wxString& part) {
        const long long v = ReadDecimal(part.Strip(wxString::both));
        // A channel outside 0 to 255 becomes 0 and is not clamped, so 300 gives 0.
        return (v < 0 || v > 255) ? 0 : static_cast<int>(v);
    };
    int alpha = 255;
    if (text.Find("Alpha: ") != wxNOT_FOUND)
        alpha = channel(text.AfterLast(' '));
    // The null escape character switches off wxSplit's escaping, so backslashes are ordinary
    // characters.
    const wxArrayString parts = wxSplit(inner, ',', '\0');
    if (parts.size() <= 2)
        return;
    // A fourth number in the brackets wins over an "Alpha: " part; with neither, the colour is
    // opaque.
    if (parts.size() == 4)
        alpha = channel(parts[3]);
    SetColour(wxColour(channel(parts[0]), channel(parts[1]), channel(parts[2]), alpha));
}

void bxColorProperty::UpdateGridProperty(wxPGProperty* gridProperty)
{
    UpdateGridPropertyByText(gridProperty, GetValueAsString(0));
}

wxString bxColorProperty::GetValueAsString(int) const
{
    wxString text = wxString::Format("(%d,%d,%d)", m_Colour.Red(), m_Colour.Green(), m_Colour.Blue());
    // Alpha is written only when the colour is not opaque, matching the default of 255 in
    // SetValue.
    if (m_Colour.Alpha() != 255)
        text += wxString::Format("Alpha: %d", m_Colour.Alpha());
    return text;
}
// Colours have no order here: any two compare as equal.
int bxColorProperty::Compare(const bxProperty&) const { return 0; }
int bxColorProperty::GetValueAsInt() const
{
    // Packs red, green and blue into one number without alpha: (255,128,0) gives 16744448.
    return m_Colour.Red() * 65536 + m_Colour.Green() * 256 + m_Colour.Blue();
}
wxVariant bxColorProperty::GetValue() const { return wxVariant(); }

// ---------------------------------------------------------------- category

bxCategoryProperty::bxCategoryProperty()
{
    // The kind bit holds the expanded state, which SetExpanded also writes, so a new category
    // starts open.
    SetKindBit(true);
}

void bxCategoryProperty::Init(bxObjectWithProperties* owner, const wxString& label)
{
    // wxPG_LABEL as the name tells wxPropertyGrid to use the label as the name.
    bxProperty::Init(owner, label, wxPG_LABEL, 0);
}

wxPGProperty* bxCategoryProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    auto* property = new wxPropertyCategory(GetLabel(), wxPG_LABEL);
    AppendTo(grid, property);
    // A new wxPropertyCategory is already expanded, so only the collapsed state has to be set.
    if (!IsCategoryExpanded())
        property->SetExpanded(false);
    return property;
}

wxString bxCategoryProperty::GetValueAsString(int) const { return wxString(); }
bool bxCategoryProperty::IsCategory() const { return true; }
void bxCategoryProperty::SetExpanded(bool expanded, wxString) { SetKindBit(expanded); }
