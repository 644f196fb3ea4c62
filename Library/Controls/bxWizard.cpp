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
}

bool bxWizard::Run()
{
    bxWizardPage* first = CreatePage(FirstPageKey, nullptr);
    if (!first)
        return false;
    GetPageAreaSizer()->Add(first);
    RunWizard(first);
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
    // After every page change Next/Finish is the default button and has the
    // focus, so that Enter (or a scanner's line end) goes on.
    if (auto* next = wxDynamicCast(FindWindow(wxID_FORWARD), wxButton)) {
        next->SetDefault();
        next->SetFocus();
    }
}

wxBEGIN_EVENT_TABLE(bxWizardPage, wxWizardPage)
    EVT_KEY_DOWN(bxWizardPage::DispatchKeyDown)
wxEND_EVENT_TABLE()

bxWizardPage::bxWizardPage(bxWizard* wizard, int nextKey, bxWizardPage* previous, const wxString& hint)
    : wxWizardPage(wizard), m_Wizard(wizard), m_NextKey(nextKey), m_Previous(previous)
{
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

void bxWizardPage::UpdateNext()
{
    if (m_Next) {
        bxWizardPage* page = static_cast<bxWizardPage*>(m_Next->GetNext());
        m_Next->m_Next = nullptr;
        while (page) {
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
    m_Text = new wxTextCtrl(this, TextId, initialText, wxDefaultPosition, wxSize(250, -1), 0, wxDefaultValidator,
                            "text");
    sizer->Add(m_Text, 0, wxEXPAND | wxALL, 5);
    sizer->Add(GetPageSizer(), 0, wxALL, 5);
    SetSizer(sizer);
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) { OnText(event); }, TextId);
    m_Text->SelectAll();
}

void bxWizardPageTextCtrl::OnText(wxCommandEvent& event)
{
    if (event.GetId() != TextId) {
        event.Skip();
        return;
    }
    m_Property->SetText(m_Text->GetValue());
    UpdateNext();
}
