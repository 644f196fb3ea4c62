#ifndef BX_ENUM_PROPERTIES_H
#define BX_ENUM_PROPERTIES_H

#include <climits>
#include <wx/propgrid/props.h>

#include "Library/PropertyGridBaseClasses/bxProperty.h"

// One of a list of labelled choices, which the owning object may fill just
// before they are used (its FillChoices). Values are exchanged by number, or
// by label when that is set.
class bxEnumProperty : public bxProperty
{
public:
    bxEnumProperty();
    ~bxEnumProperty() override;

    wxPGChoices& GetChoices() { return m_Choices; }
    void SetByLabel(bool byLabel) { m_ByLabel = byLabel; }
    int GetIndex() const { return m_Index; }
    const wxString& GetChoiceLabel() const { return m_Label; }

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
    struct State {
        int Value;
        int Index;
        wxString Label;
    };
    void FillChoices();

    int m_Value = 0;
    int m_Index = 0;
    wxString m_Label;
    wxPGChoices m_Choices;
    bool m_ByLabel = false;
    wxDECLARE_DYNAMIC_CLASS(bxEnumProperty);
};

// A choice from a list, or a free whole number within a range.
class bxEditEnumProperty : public bxProperty
{
public:
    bxEditEnumProperty();
    ~bxEditEnumProperty() override;

    wxPGChoices& GetChoices() { return m_Choices; }
    void SetRange(int minimum, int maximum);
    int GetIndex() const { return m_Index; }
    const wxString& GetText() const { return m_Text; }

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
    struct State {
        int Value;
        int Index;
        wxString Text;
    };

    int m_Value = 0;
    int m_Index = 0;
    wxString m_Text;
    wxPGChoices m_Choices;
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
