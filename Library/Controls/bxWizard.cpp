#include "Library/Controls/bxWizard.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"

bxWizard::bxWizard(wxWindow* parent, const wxString& title, const wxBitmap& bitmap)
    : wxWizard(parent, wxID_ANY, title, bitmap, wxDefaultPosition, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &bxWizard::OnPageShown, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &bxWizard::OnPageChanging, this);
}

bool bxWizard::Run()
{
    bxWizardPage* first = CreatePage(FirstPageKey, nullptr);
    if (!first)
        return false;
    // Adding the first page is enough: the page area sizer also measures the pages reached from it
    // through GetNext.
    GetPageAreaSizer()->Add(first);
    RunWizard(first);
    // A cancelled run returns true too; only a missing first page gives false.
    return true;
}

void bxWizard::PressNext()
{
    auto* next = wxDynamicCast(FindWindow(wxID_FORWARD), wxButton);
    if (!next)
        return;
    wxCommandEvent press(wxEVT_BUTTON, wxID_FORWARD);
    press.SetEventObject(next);
    next->GetEventHandler()->ProcessEvent(press);
}

void bxWizard::OnPageShown(wxWizardEvent& event)
{
    event.Skip();
    auto* next = wxDynamicCast(FindWindow(wxID_FORWARD), wxButton);
    if (next)
        next->SetDefault();
    // The caret goes where the user types: a space typed (or scanned) must
    // not press a focused button. Enter still goes on from a text field.
    auto* page = dynamic_cast<bxWizardPage*>(event.GetPage());
    wxWindow* target = page ? page->GetFocusTarget() : nullptr;
    if (!target)
        target = next;
    if (!target)
        return;
    auto focus = [target] {
        target->SetFocus();
        if (auto* text = wxDynamicCast(target, wxTextCtrl))
            text->SelectAll();
    };
    focus();
    // The first page is shown before the dialog is mapped; focus again once
    // it is on screen, unless something was typed (or scanned) into the
    // field meanwhile: the keys reach it, and selecting what they wrote would
    // let the next key replace it.
    auto* text = wxDynamicCast(target, wxTextCtrl);
    const wxString shown = text ? text->GetValue() : wxString();
    CallAfter([this, page, text, shown, focus] {
        if (GetCurrentPage() == page && !(text && text->GetValue() != shown))
            focus();
    });
}

// Only a forward move asks the page; Back is let through whatever the field holds.
void bxWizard::OnPageChanging(wxWizardEvent& event)
{
    auto* page = dynamic_cast<bxWizardPage*>(event.GetPage());
    // The toolkit honours a veto only from an event that was handled.
    if (event.GetDirection() && page && !page->CanLeaveForward())
        event.Veto();
    else
        event.Skip();
}

wxBEGIN_EVENT_TABLE(bxWizardPage, wxWizardPage)
    EVT_KEY_DOWN(bxWizardPage::DispatchKeyDown)
wxEND_EVENT_TABLE()

bxWizardPage::bxWizardPage(bxWizard* wizard, int nextKey, bxWizardPage* previous, const wxString& hint)
    : wxWizardPage(wizard), m_Wizard(wizard), m_NextKey(nextKey), m_Previous(previous)
{
    // This page is only partly built here: CreatePage may keep the pointer to it, but the page
    // sizer and the parts of derived classes do not exist yet.
    m_Next = wizard->CreatePage(nextKey, this);
    m_PageSizer = new wxBoxSizer(wxHORIZONTAL);
    if (!hint.empty())
        m_PageSizer->Add(new wxStaticText(this, wxID_ANY, hint, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
                         wxTOP, 10);
}

void bxWizardPage::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetUnicodeKey() == 13)
        m_Wizard->PressNext();
    else
        event.Skip();
}

// The old successor is first cut from the pages behind it, which are destroyed one by one; then
// the factory builds a new successor, whose constructor builds the chain behind it again.
void bxWizardPage::UpdateNext()
{
    if (m_Next) {
        bxWizardPage* page = static_cast<bxWizardPage*>(m_Next->GetNext());
        m_Next->m_Next = nullptr;
        while (page) {
            // Read before the link is cleared and the page destroyed.
            bxWizardPage* following = static_cast<bxWizardPage*>(page->GetNext());
            page->m_Next = nullptr;
            page->Destroy();
            page = following;
        }
    }
    bxWizardPage* fresh = m_Wizard->CreatePage(m_NextKey, this);
    // The page replaced stays a hidden child of the wizard until it goes.
    if (fresh && fresh != m_Next)
        m_Next = fresh;
}

bxWizardPageTextCtrl::bxWizardPageTextCtrl(bxWizard* wizard, int nextKey, bxWizardPage* previous,
                                           const wxString& caption, const wxString& initialText,
                                           bxStringProperty* property, const wxString& hint)
    : bxWizardPage(wizard, nextKey, previous, hint), m_Property(property)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
               wxTOP, 7);
    // Enter in the field is handled here (Next or Finish), not by the
    // toolkit's default button, so that it works the same on every page.
    m_Text = new wxTextCtrl(this, TextId, initialText, wxDefaultPosition, wxSize(250, -1), wxTE_PROCESS_ENTER,
                            wxDefaultValidator, "text");
    sizer->Add(m_Text, 0, wxEXPAND | wxALL, 5);
    sizer->Add(GetPageSizer(), 0, wxALL, 5);
    m_Problem = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "problem");
    m_Problem->SetForegroundColour(wxColour(200, 40, 0));
    m_Problem->Hide();
    sizer->Add(m_Problem, 0, wxLEFT | wxRIGHT, 5);
    m_Information = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                     "information");
    m_Information->Hide();
    sizer->Add(m_Information, 0, wxALL, 5);
    SetSizer(sizer);
    // Bound after the field has its initial text, so that filling it cannot trigger a rebuild from
    // inside the constructor.
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) { OnText(event); }, TextId);
    Bind(wxEVT_TEXT_ENTER, &bxWizardPageTextCtrl::OnEnter, this, TextId);
    m_Text->SelectAll();
}

wxWindow* bxWizardPageTextCtrl::GetFocusTarget() const
{
    return m_Text;
}

void bxWizardPageTextCtrl::OnEnter(wxCommandEvent&)
{
    GetWizard()->PressNext();
}

bool bxWizardPageTextCtrl::CanLeaveForward()
{
    // Without a required text any content will do. Trim works on a copy, and a field of blanks
    // counts as empty.
    if (m_RequiredProblem.empty() || !wxString(m_Text->GetValue()).Trim(true).Trim(false).empty())
        return true;
    ShowProblem(m_RequiredProblem);
    m_Text->SetFocus();
    return false;
}

void bxWizardPageTextCtrl::ShowProblem(const wxString& problem)
{
    if (problem == m_ProblemText)
        return;
    // The unwrapped text is kept for comparison, since Wrap puts line breaks into the label.
    m_ProblemText = problem;
    m_Problem->SetLabel(problem);
    m_Problem->Show(!problem.empty());
    m_Problem->Wrap(FromDIP(380));
    Layout();
}

void bxWizardPageTextCtrl::ShowInformation(const wxString& information)
{
    m_InformationText = information;
    m_Information->SetLabel(information);
    m_Information->Show(!information.empty());
    m_Information->Wrap(FromDIP(380));
    Layout();
}



void bxWizardPageTextCtrl::OnText(wxCommandEvent& event)
{
    if (event.GetId() != TextId) {
        event.Skip();
        return;
    }
    m_Property->SetText(m_Text->GetValue());
    // Typing takes back only the message about the empty field; any other problem stays until
    // ShowProblem is called.
    if (!m_ProblemText.empty() && m_ProblemText == m_RequiredProblem && !m_Text->IsEmpty())
        ShowProblem(wxEmptyString);
    // The property is set first, so that the pages built here can read the new text.
    UpdateNext();
}
