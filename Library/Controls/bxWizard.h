#ifndef BX_WIZARD_H
#define BX_WIZARD_H

#include <wx/wizard.h>

class bxStringProperty;
class bxWizardPage;
class wxBoxSizer;
class wxTextCtrl;

// A wizard described by one factory: the subclass makes the page for each
// key. The first page (key 6000) builds the whole chain of pages.
class bxWizard : public wxWizard
{
public:
    static constexpr int FirstPageKey = 6000;

    bxWizard(wxWindow* parent, const wxString& title, const wxBitmap& bitmap);

    // A new page for key, or null when the key ends the wizard.
    virtual bxWizardPage* CreatePage(int key, bxWizardPage* previous) = 0;
    // Runs the wizard modally from its first page; false when there is none.
    // The outcome is the dialog's return code.
    bool Run();
    // Presses the Next (or Finish) button.
    void PressNext();

private:
    void OnPageShown(wxWizardEvent& event);
};

// A page that knows its predecessor, makes its successor through the wizard
// when it is built, and turns Enter into a press of Next.
class bxWizardPage : public wxWizardPage
{
public:
    bxWizardPage(bxWizard* wizard, int nextKey, bxWizardPage* previous, const wxString& hint);

    wxWizardPage* GetPrev() const override { return m_Previous; }
    wxWizardPage* GetNext() const override { return m_Next; }
    virtual void OnKeyDown(wxKeyEvent& event);
    // Rebuilds the pages after this one, so that they show current values.
    void UpdateNext();

protected:
    bxWizard* GetWizard() const { return m_Wizard; }
    wxBoxSizer* GetPageSizer() const { return m_PageSizer; }

private:
    void DispatchKeyDown(wxKeyEvent& event) { OnKeyDown(event); }

    bxWizard* m_Wizard;
    int m_NextKey;
    bxWizardPage* m_Previous;
    bxWizardPage* m_Next = nullptr;
    wxBoxSizer* m_PageSizer;

    wxDECLARE_EVENT_TABLE();
};

// A page with a caption, one text field and a hint; every edit goes
// straight into the bound text property and rebuilds the following pages.
class bxWizardPageTextCtrl : public bxWizardPage
{
public:
    static constexpr int TextId = 6000;

    bxWizardPageTextCtrl(bxWizard* wizard, int nextKey, bxWizardPage* previous, const wxString& caption,
                         const wxString& initialText, bxStringProperty* property, const wxString& hint);

    virtual void OnText(wxCommandEvent& event);
    wxTextCtrl* GetTextCtrl() const { return m_Text; }

protected:
    bxStringProperty* GetProperty() const { return m_Property; }

private:
    bxStringProperty* m_Property;
    wxTextCtrl* m_Text;
};

#endif
