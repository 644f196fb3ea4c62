#ifndef BX_WIZARD_H
#define BX_WIZARD_H

#include <wx/wizard.h>

class bxStringProperty;
class bxWizardPage;
class wxBoxSizer;
class wxStaticText;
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
    void OnPageChanging(wxWizardEvent& event);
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
    // The window that takes the keyboard focus when the page is shown;
    // null: the Next/Finish button.
    virtual wxWindow* GetFocusTarget() const { return nullptr; }
    // Asked before Next or Finish leaves the page; false keeps it.
    virtual bool CanLeaveForward() { return true; }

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
    wxWindow* GetFocusTarget() const override;
    bool CanLeaveForward() override;

    // An empty field keeps the page open and shows problem instead.
    void SetRequired(const wxString& problem) { m_RequiredProblem = problem; }
    // A line under the hint, in a warning colour, saying what is wrong;
    // empty hides it.
    void ShowProblem(const wxString& problem);
    const wxString& GetProblem() const { return m_ProblemText; }
    // A line of background information under the field (empty hides it).
    void ShowInformation(const wxString& information);
    const wxString& GetInformation() const { return m_InformationText; }

protected:
    bxStringProperty* GetProperty() const { return m_Property; }

private:
    void OnEnter(wxCommandEvent& event);

    bxStringProperty* m_Property;
    wxTextCtrl* m_Text;
    wxStaticText* m_Problem;
    wxStaticText* m_Information;
    wxString m_ProblemText;
    wxString m_InformationText;
    wxString m_RequiredProblem;
};

#endif
