/*
 * Property kinds that hold one plain value (a flag, a whole number, a float, a text, a file name,
 * an IP address or a colour), plus a category that holds none. A kind creates its row in
 * AddPropertyToPropertyGrid; from then on UpdateGridProperty carries the value to the row and
 * SetValueFromGrid brings an edit back. Other code can set a value through SetValue with a
 * wxVariant. The flag and number kinds take m_Value from bxValueProperty, while text, address and
 * colour keep their own fields and so supply CloneValue, RestoreValue and DeleteValue themselves.
 */
#ifndef BX_SCALAR_PROPERTIES_H
#define BX_SCALAR_PROPERTIES_H

#include <climits>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <wx/colour.h>
#include <wx/filename.h>

#include "Library/PropertyGridBaseClasses/bxProperty.h"
#include "Library/PropertyGridBaseClasses/bxText.h"
#include "Library/PropertyGridBaseClasses/bxValueProperty.h"

class bxObjectSet;

class bxBoolProperty : public bxValueProperty<bool>
{
public:
    bool GetBool() const { return m_Value; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    // A default argument on a virtual function is taken from the static type of the call, so it
    // must stay the same here as in the base class and the other kinds.
    void SetValue(const wxVariant& value, int part = 0) override;
    void UpdateGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int flags = 0) const override;
    wxString GetDisplayString() const override;
    int Compare(const bxProperty& other) const override;
    int GetValueAsInt() const override;
    wxVariant GetValue() const override;
    bool IsNumeric() const override;
    double GetValueAsDouble() const override;

private:
    // wxWidgets creates the object by class name through this, which needs a default constructor
    // and a matching wxIMPLEMENT_DYNAMIC_CLASS in one source file. The macro leaves the access at
    // public, so private members belong above it.
    wxDECLARE_DYNAMIC_CLASS(bxBoolProperty);
};

// What the whole-number kinds share: a value within a range, which may be
// kept unique among the objects of a pool.
template <typename T>
class bxIntegerProperty : public bxValueProperty<T>
{
public:
    // Stores the limits and nothing else: m_Value is not checked again here, so set the range
    // before the value if the value has to obey it.
    void SetRange(T minimum, T maximum)
    {
        m_Minimum = minimum;
        m_Maximum = maximum;
    }
    // Keeps only the pointer, so the pool must outlive its use by this property.
    void SetPool(const bxObjectSet* pool) { m_Pool = pool; }
    // Const, so the value found is handed back and not stored; the caller has to store it.
    T UniqueCheck(T value, bool upwards) const;

    void SetValue(const wxVariant& value, int part = 0) override;
    void UpdateGridProperty(wxPGProperty* gridProperty) override;
    int Compare(const bxProperty& other) const override;
    // m_Value sits in a base class that depends on T, so it is found only through this->.
    int GetValueAsInt() const override { return static_cast<int>(this->m_Value); }
    wxVariant GetValue() const override { return wxVariant(static_cast<long>(this->m_Value)); }
    bool IsNumeric() const override { return true; }
    // Exact for both 32-bit kinds, because a double holds every whole number up to 2^53:
    // 4294967295 comes back unchanged, though an int cannot hold it.
    double GetValueAsDouble() const override { return this->m_Value; }

protected:
    // Wide enough for any value a variant or the grid gives.
    using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
    // Gives Wide and not T so that ConstrainedValue can still see that a number is out of range;
    // cast to uint32_t first, 4294967296 would already be 0.
    static Wide FromVariant(const wxVariant& value);
    // A value beyond the range wraps to its other end; a unique one moves
    // on to the next free value.
    T ConstrainedValue(Wide requested) const;

    // With these defaults the range is all of T, for example 0 to 4294967295 for uint32_t, until
    // SetRange narrows it.
    T m_Minimum = std::numeric_limits<T>::min();
    T m_Maximum = std::numeric_limits<T>::max();
    // Null until SetPool is called.
    const bxObjectSet* m_Pool = nullptr;
};

class bxIntProperty : public bxIntegerProperty<int32_t>
{
public:
    int GetInt() const { return m_Value; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    wxString GetValueAsString(int flags = 0) const override;

private:
    wxDECLARE_DYNAMIC_CLASS(bxIntProperty);
};

class bxUIntProperty : public bxIntegerProperty<uint32_t>
{
public:
    unsigned GetUInt() const { return m_Value; }
    // Changes m_Base alone; the number in m_Value stays the same whatever the base.
    void SetBase(int base) { m_Base = base; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    wxString GetValueAsString(int flags = 0) const override;

private:
    int m_Base = 10;
    wxDECLARE_DYNAMIC_CLASS(bxUIntProperty);
};

class bxFloatProperty : public bxValueProperty<float>
{
public:
    float GetFloat() const { return m_Value; }
    void SetPrecision(int precision) { m_Precision = precision; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    void SetValue(const wxVariant& value, int part = 0) override;
    void UpdateGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int flags = 0) const override;
    int Compare(const bxProperty& other) const override;
    int GetValueAsInt() const override;
    wxVariant GetValue() const override;
    bool IsNumeric() const override;
    double GetValueAsDouble() const override;

private:
    int m_Precision = 6;
    wxDECLARE_DYNAMIC_CLASS(bxFloatProperty);
};

// Holds its text as UTF-8 in a bxText and converts where a wxString is wanted. The length limit
// and the long-text mark are kept in the descriptor, not in fields of the object.
class bxStringProperty : public bxProperty
{
public:
    bxStringProperty();
    ~bxStringProperty() override;
    using bxProperty::Init;
    // Declaring this overload would hide the Init functions of bxProperty; the using line above
    // keeps them callable.
    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name, unsigned flags,
              const wxString& value);
    void SetText(const wxString& text);
    // The same as SetText for a text that is UTF-8 already (the log reader).
    void SetTextUtf8(std::string_view bytes);
    // The view points at the bytes of m_Text without copying them. Storing another text releases
    // or overwrites those bytes, so copy the view if it is needed beyond the next change.
    std::string_view GetUtf8() const { return m_Text.View(); }
    // WithMaxLength gives the descriptor that carries the new limit, and SetDescriptor makes this
    // property use it. Changing the limit this way does not itself shorten the present text.
    void SetMaxLength(int maxLength) { SetDescriptor(GetDescriptor()->WithMaxLength(maxLength)); }
    int GetMaxLength() const { return GetDescriptor()->MaxLength(); }
    void SetLongText(bool longText) { SetDescriptor(GetDescriptor()->WithLongText(longText)); }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    // The copy travels as an untyped pointer, so it may only go back to RestoreValue or
    // DeleteValue of the same kind of property.
    void* CloneValue() override;
    void RestoreValue(void* copy) override;
    void DeleteValue(void* copy) override;
    void SetValue(const wxVariant& value, int part = 0) override;
    void UpdateGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int flags = 0) const override;
    int Compare(const bxProperty& other) const override;
    wxVariant GetValue() const override;
    bool GetTextView(std::string_view& view) const override;

protected:
    void StoreText(const wxString& text);
    void ApplyMaxLength();

private:
    // Short texts lie inside the object and longer ones out of line, so the address of the bytes
    // can change with each new text.
    bxText m_Text;
    wxDECLARE_DYNAMIC_CLASS(bxStringProperty);
};

class bxFileProperty : public bxStringProperty
{
public:
    bxFileProperty();
    // The path relative file names are resolved against; owned elsewhere.
    void SetBasePath(const wxString* basePath) { m_BasePath = basePath; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    void SetValue(const wxVariant& value, int part = 0) override;

private:
    wxString BaseDirectory() const;

    // Held beside the inherited m_Text, so a change to how one is set has to take the other into
    // account.
    wxFileName m_FileName;
    // Points at the caller's string, so a later change to that string shows here without another
    // SetBasePath. Null until one is set.
    const wxString* m_BasePath = nullptr;
    wxDECLARE_DYNAMIC_CLASS(bxFileProperty);
};

// Keeps the address both as text and as a number, with a flag for whether the number counts.
class bxIpAddressProperty : public bxProperty
{
public:
    bxIpAddressProperty();
    ~bxIpAddressProperty() override;
    // Ask IsValid first: 0 is the initial value, but it is also the number for 0.0.0.0.
    uint32_t GetAddress() const { return m_Address; }
    bool IsValid() const { return m_Valid; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    void* CloneValue() override;
    void RestoreValue(void* copy) override;
    void DeleteValue(void* copy) override;
    void SetValue(const wxVariant& value, int part = 0) override;
    void UpdateGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int flags = 0) const override;
    int Compare(const bxProperty& other) const override;
    int GetValueAsInt() const override;
    wxVariant GetValue() const override;

private:
    void ParseAddress();
    void CutToMaxLength();

    wxString m_Text;
    uint32_t m_Address = 0;
    int m_MaxLength = 15;
    bool m_Valid = false;
    wxDECLARE_DYNAMIC_CLASS(bxIpAddressProperty);
};

class bxColorProperty : public bxProperty
{
public:
    bxColorProperty();
    ~bxColorProperty() override;
    // A reference to the member, so it follows later changes and must not outlive the property.
    const wxColour& GetColour() const { return m_Colour; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    void* CloneValue() override;
    void RestoreValue(void* copy) override;
    void DeleteValue(void* copy) override;
    void SetValue(const wxVariant& value, int part = 0) override;
    void UpdateGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int flags = 0) const override;
    int Compare(const bxProperty& other) const override;
    int GetValueAsInt() const override;
    wxVariant GetValue() const override;

private:
    void SetColour(const wxColour& colour);

    wxColour m_Colour;
    wxDECLARE_DYNAMIC_CLASS(bxColorProperty);
};

// Has no value field and leaves SaveToXml, SetValueFromGrid and SetValue to bxProperty.
class bxCategoryProperty : public bxProperty
{
public:
    bxCategoryProperty();
    using bxProperty::Init;
    void Init(bxObjectWithProperties* owner, const wxString& label);

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    wxString GetValueAsString(int flags = 0) const override;
    bool IsCategory() const override;
    void SetExpanded(bool expanded, wxString text = wxString()) override;
    // The expanded state is read from a bit kept by the base class, so a category needs no field
    // for it.
    bool IsCategoryExpanded() const { return GetKindBit(); }

private:
    wxDECLARE_DYNAMIC_CLASS(bxCategoryProperty);
};

// Reads a variant as an integer the way the kinds do: numbers as they are,
// texts as whole decimal numbers; anything else gives 0.
long long bxVariantToInteger(const wxVariant& value);
// A variant's text: strings as they are, other types in their text form.
wxString bxVariantToText(const wxVariant& value);

#endif
