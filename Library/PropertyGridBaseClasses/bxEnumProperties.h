#ifndef BX_ENUM_PROPERTIES_H
#define BX_ENUM_PROPERTIES_H

#include <climits>
#include <wx/propgrid/props.h>

#include "Library/PropertyGridBaseClasses/bxProperty.h"
#include "Library/PropertyGridBaseClasses/bxValueProperty.h"

// The state of a choice: the chosen value, its place among the choices
// (-1: a value of its own) and its text.
struct bxChoiceState
{
    int Value = 0;
    int Index = 0;
    wxString Text;
    bool operator==(const bxChoiceState& o) const { return Value == o.Value && Index == o.Index && Text == o.Text; }
};

// What the choice kinds share: a list of labelled choices, which the owning
// object may fill just before they are used (its FillChoices), and a
// numeric value.
class bxChoiceProperty : public bxValueProperty<bxChoiceState>
{
public:
    wxPGChoices& GetChoices() { return m_Choices; }
    int GetIndex() const { return m_Value.Index; }

    wxString GetDisplayString() const override { return m_Value.Text; }
    int GetValueAsInt() const override { return m_Value.Value; }
    bool IsNumeric() const override { return true; }
    double GetValueAsDouble() const override { return m_Value.Value; }

protected:
    void FillChoices();
    // The place of the choice with that value, or -1.
    int IndexOfValue(long long value) const;

    wxPGChoices m_Choices;
};

// One of a list of labelled choices. Values are exchanged by number, or by
// label when that is set.
class bxEnumProperty : public bxChoiceProperty
{
public:
    void SetByLabel(bool byLabel) { m_ByLabel = byLabel; }
    const wxString& GetChoiceLabel() const { return m_Value.Text; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    void SetValue(const wxVariant& value, int part = 0) override;
    void UpdateGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int flags = 0) const override;
    int Compare(const bxProperty& other) const override;
    wxVariant GetValue() const override;

private:
    bool m_ByLabel = false;
    wxDECLARE_DYNAMIC_CLASS(bxEnumProperty);
};

// A choice from a list, or a free whole number within a range.
class bxEditEnumProperty : public bxChoiceProperty
{
public:
    void SetRange(int minimum, int maximum);
    const wxString& GetText() const { return m_Value.Text; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGrid(wxPGProperty* gridProperty, bxProperty* previous) override;
    void SetValue(const wxVariant& value, int part = 0) override;
    void UpdateGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int flags = 0) const override;
    int Compare(const bxProperty& other) const override;
    wxVariant GetValue() const override;

private:
    int m_Minimum = INT_MIN;
    int m_Maximum = INT_MAX;
    wxDECLARE_DYNAMIC_CLASS(bxEditEnumProperty);
};

// Grid properties whose editor button clicks go to a library property.
class bxButtonProperty : public wxStringProperty
{
public:
    bxButtonProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                     const wxString& value = wxString(), bxProperty* linked = nullptr);
    bool OnEvent(wxPropertyGrid* grid, wxWindow* editor, wxEvent& event) override;

private:
    bxProperty* m_Linked;
    wxDECLARE_DYNAMIC_CLASS(bxButtonProperty);
};

class bxButtonEnumProperty : public wxEnumProperty
{
public:
    bxButtonEnumProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                         const wxPGChoices& choices = wxPGChoices(), int value = 0, bxProperty* linked = nullptr);
    bool OnEvent(wxPropertyGrid* grid, wxWindow* editor, wxEvent& event) override;

private:
    bxProperty* m_Linked;
    wxDECLARE_DYNAMIC_CLASS(bxButtonEnumProperty);
};

#endif
