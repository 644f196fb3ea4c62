#ifndef BX_MULTI_PROPERTIES_H
#define BX_MULTI_PROPERTIES_H

#include <vector>
#include <wx/arrstr.h>

#include "Library/PropertyGridBaseClasses/bxProperty.h"
#include "Library/PropertyGridBaseClasses/bxValueProperty.h"

// Several numbers under one property, each with a part name. In the grid:
// one row summarising all parts with a child row per part. A grid text may
// give a start value and a step ("10/5") spread over the objects changed at
// once, and "*" keeps a part as it is.
class bxMultiProperty : public bxProperty
{
public:
    bxMultiProperty();

    bool HasPartName(const wxString& part) const override;
    virtual bool MatchesPartName(const wxString& name) const;
    virtual void CopyParts(const bxMultiProperty& other);
    wxArrayString GetPartNames() const { return m_PartNames; }
    // The part's XML name: spaces become "_", & ' " < > ( ) are dropped;
    // an empty part name gives the property's own XML name.
    wxString PartXmlName(size_t part) const;
    // A number with a step: "a" gives a, "a/b" gives a + objectIndex * b.
    bool ReadStepped(const wxString& text, double& number) const;

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool LoadValueFromXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    void UpdateGridProperty(wxPGProperty* gridProperty) override;
    int Compare(const bxProperty& other) const override;
    wxVariant GetValue() const override;
    void SetElementName(const wxString& name) { m_ElementName = name; }

protected:
    void SetParts(const wxArrayString& names) { m_PartNames = names; }
    size_t PartCount() const { return m_PartNames.size(); }
    wxString SummaryText() const;

    virtual wxString PartText(size_t part) const = 0;     // a child row
    virtual wxString PartStoredText(size_t part) const = 0; // GetValueAsString's piece
    virtual wxString PartXmlText(size_t part) const = 0;
    virtual double PartValue(size_t part) const = 0;
    virtual void SetPart(size_t part, double value) = 0;
    virtual double Tolerance() const = 0;

private:
    wxArrayString m_PartNames;
    wxString m_ElementName;
    wxDECLARE_ABSTRACT_CLASS(bxMultiProperty);
};

// What the multi-value kinds share: one number of type T per part.
template <typename T>
class bxMultiNumberProperty : public bxValueProperty<std::vector<T>, bxMultiProperty>
{
public:
    void SetParts(const wxArrayString& names, const std::vector<T>& values)
    {
        bxMultiProperty::SetParts(names);
        this->m_Value = values;
        this->m_Value.resize(names.size(), T());
    }
    const std::vector<T>& GetValues() const { return this->m_Value; }

    void SetValue(const wxVariant& value, int part = 0) override;
    wxString GetValueAsString(int flags = 0) const override;

protected:
    double PartValue(size_t part) const override { return this->m_Value[part]; }
    // A fraction is dropped for whole numbers; the grid shows the rounded
    // number.
    void SetPart(size_t part, double value) override;
};

class bxMultiFloatProperty : public bxMultiNumberProperty<float>
{
protected:
    wxString PartText(size_t part) const override;
    wxString PartStoredText(size_t part) const override;
    wxString PartXmlText(size_t part) const override;
    double Tolerance() const override { return 0.00001; }

private:
    wxDECLARE_DYNAMIC_CLASS(bxMultiFloatProperty);
};

class bxMultiIntProperty : public bxMultiNumberProperty<int32_t>
{
protected:
    wxString PartText(size_t part) const override;
    wxString PartStoredText(size_t part) const override;
    wxString PartXmlText(size_t part) const override;
    double Tolerance() const override { return 0.5; }

private:
    wxDECLARE_DYNAMIC_CLASS(bxMultiIntProperty);
};

#endif
