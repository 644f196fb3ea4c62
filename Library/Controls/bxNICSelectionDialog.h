#ifndef BX_NIC_SELECTION_DIALOG_H
#define BX_NIC_SELECTION_DIALOG_H

#include <wx/dialog.h>

#include "Library/Controls/bxNetworkAdapters.h"

class wxBoxSizer;
class wxPanel;
class wxRadioBox;
class wxStaticText;

wxDECLARE_EVENT(bxEVT_NIC_SELECTION_CHANGED, wxCommandEvent);

// A small modeless dialog listing the IPv4 network adapters with their
// addresses and broadcast addresses. The list is made anew each time the
// dialog is shown or hidden; OK records the chosen adapter and tells the
// parent window, Cancel (Escape, the close box) leaves the choice as it was.
class bxNICSelectionDialog : public wxDialog
{
public:
    bxNICSelectionDialog(wxWindow* parent, const wxString& title);

    bool Show(bool show = true) override;

    uint32_t GetChosenAddress() const { return m_ChosenAddress; }
    uint32_t GetChosenBroadcast() const { return m_ChosenBroadcast; }
    // The chosen adapter's description (its interface name); empty before
    // any adapter was listed.
    const wxString& GetChosenDescription() const { return m_ChosenDescription; }
    // Chooses the listed adapter with this description, without telling the
    // parent; false when no such adapter is listed.
    bool ChooseAdapter(const wxString& description);
    wxRadioBox* GetRadioBox() const { return m_RadioBox; }
    wxStaticText* GetNoAdapterText() const { return m_NoAdapterText; }
    const wxArrayString& GetLabels() const { return m_Choices.Labels; }

    // Replaces the system's enumeration (for tests); null restores it.
    static void SetEnumerator(bxAdapterEnumerator enumerator);

private:
    void BuildPanel();
    void UpdateNetworkInterfaces();
    wxRadioBox* CreateRadioBox();
    void RefreshChoices();
    void ApplySelection();
    void SelectInRadioBox(wxRadioBox* box, const wxString& previousLabel);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxPanel* m_Panel = nullptr;
    uint32_t m_ChosenAddress = 0;
    uint32_t m_ChosenBroadcast = 0;
    wxString m_ChosenDescription;
    wxBoxSizer* m_PanelSizer = nullptr;
    wxRadioBox* m_RadioBox = nullptr;
    wxStaticText* m_NoAdapterText = nullptr;
    wxArrayString m_Descriptions;
    bxAdapterChoices m_Choices;

    wxDECLARE_EVENT_TABLE();
};

#endif
