/*
 * Shows removed notes as a list of boxes to tick and hands back the ticked ones. The constructor
 * reverses the notes and makes one row of text from each; ChosenNotes then goes from a ticked row
 * to its note by index alone. Rows and m_Removed therefore have to keep the same order for as long
 * as the dialog lives.
 */
#include "app/qvRestoreDialog.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

qvRestoreDialog::qvRestoreDialog(wxWindow* parent, std::vector<qvNoteFields> removed)
    : wxDialog(parent, wxID_ANY, _("Restore Removed Notes"), wxDefaultPosition, wxSize(760, 480),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_Removed(std::move(removed))
{
    // The latest removal is at the end of the file: shown first.
    std::reverse(m_Removed.begin(), m_Removed.end());
    wxArrayString lines;
    for (const qvNoteFields& note : m_Removed) {
        wxString line = wxString::FromUTF8((note[qvNOTE_DATE] + " " + note[qvNOTE_TIME] + "   " + note[qvNOTE_UID] +
                                            "   " + note[qvNOTE_MESSAGE])
                                               .c_str());
        // A note of several lines would break its row, so its line ends become spaces here; the
        // stored note keeps them.
        line.Replace("\n", " ");
        if (!note[qvNOTE_USER].empty())
            line += " (" + wxString::FromUTF8(note[qvNOTE_USER].c_str()) + ")";
        lines.Add(line);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                m_Removed.empty() ? _("No notes have been removed from this log.")
                                                  : _("Tick the notes to bring back into the log:")),
               0, wxALL, 10);
    m_List = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, lines, 0, wxDefaultValidator,
                                "removedNotes");
    sizer->Add(m_List, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    wxStdDialogButtonSizer* buttons = CreateStdDialogButtonSizer(wxOK | wxCANCEL);
    // The button exists only after CreateStdDialogButtonSizer has made it, so it is looked up and
    // renamed here.
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->SetLabel(_("&Restore"));
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizer(sizer);
}

std::vector<qvNoteFields> qvRestoreDialog::ChosenNotes() const
{
    // Gives copies, newest first like the rows; empty when nothing is ticked.
    std::vector<qvNoteFields> chosen;
    for (unsigned i = 0; i < m_List->GetCount(); ++i)
        if (m_List->IsChecked(i))
            chosen.push_back(m_Removed[i]);
    return chosen;
}
