#ifndef BX_SCALAR_PROPERTIES_H
#define BX_SCALAR_PROPERTIES_H

#include <climits>
#include <cstdint>
#include <wx/colour.h>
#include <wx/filename.h>

#include "Library/PropertyGridBaseClasses/bxProperty.h"
#include "Library/PropertyGridBaseClasses/bxText.h"

class bxObjectSet;

class bxBoolProperty : public bxProperty
{
public:
    bxBoolProperty();
    ~bxBoolProperty() override;
    bool GetBool() const { return m_Value; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    void* CloneValue() override;
    void RestoreValue(void* copy) override;
    void DeleteValue(void* copy) override;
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
    bool m_Value = false;
    wxDECLARE_DYNAMIC_CLASS(bxBoolProperty);
};

class bxIntProperty : public bxProperty
{
public:
    bxIntProperty();
    ~bxIntProperty() override;
    int GetInt() const { return m_Value; }
    void SetRange(int minimum, int maximum);
    void SetPool(const bxObjectSet* pool) { m_Pool = pool; }
    int UniqueCheck(int value, bool upwards) const;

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
    bool IsNumeric() const override;
    double GetValueAsDouble() const override;

private:
    int ConstrainedValue(long long requested) const;

    int32_t m_Value = 0;
    int32_t m_Minimum = INT_MIN;
    int32_t m_Maximum = INT_MAX;
    const bxObjectSet* m_Pool = nullptr;
    wxDECLARE_DYNAMIC_CLASS(bxIntProperty);
};

class bxUIntProperty : public bxProperty
{
public:
    bxUIntProperty();
    ~bxUIntProperty() override;
    unsigned GetUInt() const { return m_Value; }
    void SetRange(unsigned minimum, unsigned maximum);
    void SetPool(const bxObjectSet* pool) { m_Pool = pool; }
    void SetBase(int base) { m_Base = base; }
    unsigned UniqueCheck(unsigned value, bool upwards) const;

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
    bool IsNumeric() const override;
    double GetValueAsDouble() const override;

private:
    unsigned ConstrainedValue(unsigned long long requested) const;

    uint32_t m_Value = 0;
    uint32_t m_Minimum = 0;
    uint32_t m_Maximum = UINT_MAX;
    const bxObjectSet* m_Pool = nullptr;
    int m_Base = 10;
    wxDECLARE_DYNAMIC_CLASS(bxUIntProperty);
};

class bxFloatProperty : public bxProperty
{
public:
    bxFloatProperty();
    ~bxFloatProperty() override;
    float GetFloat() const { return m_Value; }
    void SetPrecision(int precision) { m_Precision = precision; }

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
    bool IsNumeric() const override;
    double GetValueAsDouble() const override;

private:
    float m_Value = 0.0f;
    int m_Precision = 6;
    wxDECLARE_DYNAMIC_CLASS(bxFloatProperty);
};

class bxStringProperty : public bxProperty
{
public:
    bxStringProperty();
    ~bxStringProperty() override;
    using bxProperty::Init;
    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name, unsigned flags,
              const wxString& value);
    void SetText(const wxString& text);
    // The same as SetText for a text that is UTF-8 already (the log reader).
    void SetTextUtf8(std::string_view bytes);
    std::string_view GetUtf8() const { return m_Text.View(); }
    void SetMaxLength(int maxLength) { SetDescriptor(GetDescriptor()->WithMaxLength(maxLength)); }
    int GetMaxLength() const { return GetDescriptor()->MaxLength(); }
    void SetLongText(bool longText) { SetDescriptor(GetDescriptor()->WithLongText(longText)); }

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
    wxVariant GetValue() const override;
    bool GetTextView(std::string_view& view) const override;

protected:
    void StoreText(const wxString& text);
    void ApplyMaxLength();

private:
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

    wxFileName m_FileName;
    const wxString* m_BasePath = nullptr;
    wxDECLARE_DYNAMIC_CLASS(bxFileProperty);
};

class bxIpAddressProperty : public bxProperty
{
public:
    bxIpAddressProperty();
    ~bxIpAddressProperty() override;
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
