/*
 * Lists the network adapters as radio buttons and keeps the address, broadcast address and
 * description of the chosen one. The adapters are read when the panel is built and again on each
 * call of Show, which replaces the radio box and then looks for the row to select in the new one.
 * ApplySelection copies the selected row into the m_Chosen fields. OK, Cancel and the close box
 * end in Show(false), so the dialog is hidden, not destroyed, and its choice can still be read.
 */
#include "Library/Controls/bxNICSelectionDialog.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Library/Object/bxDebug.h"

wxDEFINE_EVENT(bxEVT_NIC_SELECTION_CHANGED, wxCommandEvent);

wxBEGIN_EVENT_TABLE(bxNICSelectionDialog, wxDialog)
    EVT_CLOSE(bxNICSelectionDialog::OnClose)
wxEND_EVENT_TABLE()

namespace {

constexpr unsigned AdapterCapacity = 10;

bxAdapterEnumerator& Enumerator()
{
    // One enumerator is shared by the dialogs. Being local to the function, it is built on first
    // use, so SetEnumerator can be called before any dialog exists.
    static bxAdapterEnumerator enumerator;
    return enumerator;
}

} // namespace

void bxNICSelectionDialog::SetEnumerator(bxAdapterEnumerator enumerator)
{
    Enumerator() = std::move(enumerator);
}

bxNICSelectionDialog::bxNICSelectionDialog(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(600, 450), wxDEFAULT_DIALOG_STYLE, "dialog")
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    BuildPanel();
    outer->Add(m_Panel, 1, wxEXPAND | wxALL, 5);
    outer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(outer);
    outer->Fit(this);
    outer->SetSizeHints(this);
    SetSize(600, 500);
    Centre(wxBOTH);
    Bind(wxEVT_BUTTON, &bxNICSelectionDialog::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &bxNICSelectionDialog::OnCancel, this, wxID_CANCEL);
}

void bxNICSelectionDialog::UpdateNetworkInterfaces()
{
    bxDebugPrint("Update Network Interfaces\n");
    std::vector<uint32_t> addresses;
    std::vector<uint32_t> masks;
    m_Descriptions = Enumerator() ? Enumerator()(addresses, AdapterCapacity, &masks)
                                  : GetNetworkAdapters(addresses, AdapterCapacity, &masks);
    // m_Descriptions keeps the full enumeration while m_Choices leaves some adapters out, so an
    // index into one does not fit the other.
    m_Choices = bxListAdapterChoices(m_Descriptions, addresses, masks);
}

wxRadioBox* bxNICSelectionDialog::CreateRadioBox()
{
    return new wxRadioBox(m_Panel, 1, _("Network Interface Options"), wxDefaultPosition, wxDefaultSize,
                          m_Choices.Labels, 1, wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
}

void bxNICSelectionDialog::BuildPanel()
{
    UpdateNetworkInterfaces();
    m_Panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_PanelSizer = new wxBoxSizer(wxVERTICAL);
    m_NoAdapterText = new wxStaticText(m_Panel, wxID_ANY, _("No network adapters connected."), wxDefaultPosition,
                                       wxDefaultSize, 0, "staticText");
    m_NoAdapterText->Hide();
    if (!m_Choices.Labels.empty()) {
        m_RadioBox = CreateRadioBox();
        m_RadioBox->SetSelection(static_cast<int>(bxProposedAdapter(m_Choices)));
        m_PanelSizer->Add(m_RadioBox, 0, wxEXPAND | wxALL, 5);
    } else {
        m_NoAdapterText->Show();
        m_PanelSizer->Add(m_NoAdapterText, 0, wxEXPAND | wxALL, 5);
    }
    m_Panel->SetSizer(m_PanelSizer);
    // The proposed adapter counts as chosen from here on, before the user has confirmed anything.
    ApplySelection();
}

void bxNICSelectionDialog::RefreshChoices()
{
    if (!m_Panel || !m_PanelSizer)
        return;
    const wxString previous = m_RadioBox ? m_RadioBox->GetStringSelection() : wxString();
    UpdateNetworkInterfaces();
    // Without a box before and without adapters now, the text is already in place. Past this point
    // a missing old box means that fresh is not null, which the last branch below relies on.
    if (!m_RadioBox && m_Choices.Labels.empty())
        return;
    wxRadioBox* fresh = nullptr;
    if (!m_Choices.Labels.empty()) {
        fresh = CreateRadioBox();
        m_NoAdapterText->Hide();
    } else {
        m_NoAdapterText->Show();
    }
    if (m_RadioBox) {
        // Replace puts the new window in the old one's place in the sizer but does not destroy the
        // old one, hence the Destroy below.
        m_PanelSizer->Replace(m_RadioBox, fresh ? static_cast<wxWindow*>(fresh) : m_NoAdapterText);
        if (fresh)
            SelectInRadioBox(fresh, previous);
        m_RadioBox->Destroy();
    } else {
        // No box was shown, so the sizer's item 0 is the text. Detach takes it out of the sizer
        // and leaves the window alive for a later refresh.
        m_PanelSizer->Detach(0);
        m_PanelSizer->Insert(0, fresh, 0, wxEXPAND | wxALL, 5);
        SelectInRadioBox(fresh, wxString());
    }
    m_RadioBox = fresh;
    m_Panel->Layout();
}

// The chosen adapter by its name, else the item shown before by its text,
// else the proposed one.
void bxNICSelectionDialog::SelectInRadioBox(wxRadioBox* box, const wxString& previousLabel)
{
    // The label contains the address, so an adapter whose address has changed is found only by its
    // description. As the chosen description goes first, a row that was picked and then cancelled
    // gives way to the chosen one if that is still listed.
    int selection = m_ChosenDescription.empty() ? wxNOT_FOUND : m_Choices.Descriptions.Index(m_ChosenDescription);
    for (unsigned i = 0; selection == wxNOT_FOUND && i < box->GetCount(); ++i)
        if (box->GetString(i).CmpNoCase(previousLabel) == 0)
            selection = static_cast<int>(i);
    if (selection == wxNOT_FOUND)
        selection = static_cast<int>(bxProposedAdapter(m_Choices));
    box->SetSelection(selection);
}

bool bxNICSelectionDialog::ChooseAdapter(const wxString& description)
{
    // Descriptions and Labels are filled together, so this index is also that of the radio button.
    const int index = m_Choices.Descriptions.Index(description);
    if (index == wxNOT_FOUND || !m_RadioBox)
        return false;
    m_RadioBox->SetSelection(index);
    ApplySelection();
    return true;
}

void bxNICSelectionDialog::ApplySelection()
{
    if (!m_RadioBox || m_RadioBox->GetCount() == 0)
        return;
    const int selection = m_RadioBox->GetSelection();
    // With nothing selected GetSelection is negative, and the former choice stays as it was.
    if (selection < 0 || static_cast<size_t>(selection) >= m_Choices.Addresses.size())
        return;
    m_ChosenAddress = m_Choices.Addresses[static_cast<size_t>(selection)];
    m_ChosenBroadcast = m_Choices.Broadcasts[static_cast<size_t>(selection)];
    m_ChosenDescription = m_Choices.Descriptions[static_cast<size_t>(selection)];
}

bool bxNICSelectionDialog::Show(bool show)
{
    RefreshChoices();
    return wxDialog::Show(show);
}

void bxNICSelectionDialog::OnOK(wxCommandEvent&)
{
    // This must come before Show(false), which makes the radio box anew and selects by
    // m_ChosenDescription: the user's pick would be lost.
    ApplySelection();
    if (m_RadioBox && !m_Descriptions.empty() && GetParent()) {
        wxCommandEvent changed(bxEVT_NIC_SELECTION_CHANGED, wxID_ANY);
        changed.SetEventObject(this);
        // ProcessEvent runs the parent's handlers before it returns, and the getters already give
        // them the new choice.
        GetParent()->GetEventHandler()->ProcessEvent(changed);
    }
    Show(false);
}

void bxNICSelectionDialog::OnCancel(wxCommandEvent&)
{
    Show(false);
}

void bxNICSelectionDialog::OnClose(wxCloseEvent&)
{
    Show(false);
}
