/*
 * Asks for the folder of a new log and makes sure that it exists before the dialog ends with OK.
 * The OK button and Enter both lead to Accept(), which reads the folder through GetPath() and
 * keeps the dialog open when the folder is empty or cannot be made. The caller reads GetPath()
 * after OK and creates the log file itself.
 */
#include "app/qvLogFolderDialog.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#include "log/qvLogFile.h"

qvLogFolderDialog::qvLogFolderDialog(wxWindow* parent, const wxString& proposedFolder)
    : wxDialog(parent, wxID_ANY, _("Select the location for the Fixture Note Log file"), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "logFolderDialog")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* explanation = new wxStaticText(
        this, wxID_ANY,
        wxString::Format(_("Every note, whether it comes from the network, the scanner, the keyboard or an import, "
                           "is kept in the log file \"%s\" in this folder.\n\n"
                           "Pick a folder that is backed up. Workstations that should keep one log together "
                           "can all use the same shared folder."),
                         qvLOG_DEFAULT_NAME));
    // Wrapping has to come before the dialog is fitted to its sizer: unwrapped, each paragraph
    // would be one long line and set the width of the dialog.
    explanation->Wrap(FromDIP(460));
    sizer->Add(explanation, 0, wxALL, 10);
    m_Picker = new wxDirPickerCtrl(this, wxID_ANY, proposedFolder, _("Folder of the notes log"), wxDefaultPosition,
                                   wxDefaultSize, wxDIRP_USE_TEXTCTRL, wxDefaultValidator, "folder");
    sizer->Add(m_Picker, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);
    // The handler does not skip the event, so the stock closing of the dialog does not run and
    // only Accept() decides whether OK goes through. Cancel keeps its stock behaviour.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Accept(); }, wxID_OK);
    // Enter in the folder's field answers the question too.
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Accept(); });
    CentreOnParent();
    // The caret waits in the folder's field: type a path and press Enter.
    CallAfter([this] {
        m_Picker->GetTextCtrl()->SetFocus();
        m_Picker->GetTextCtrl()->SelectAll();
    });
}

// Only puts the path together. The folder is given as the name part, so the result has no
// separator at its end, and nothing is made on disk until Accept().
wxString qvLogFolderDialog::DefaultFolder()
{
    return wxFileName(wxStandardPaths::Get().GetDocumentsDir(), "Fixture Notes").GetFullPath();
}

wxString qvLogFolderDialog::GetPath() const
{
    // What is typed counts, even before the picker has taken it in.
    wxString path = m_Picker->GetTextCtrl() ? m_Picker->GetTextCtrl()->GetValue() : m_Picker->GetPath();
    // Blanks around a pasted path would otherwise become part of the folder's name.
    return path.Trim(true).Trim(false);
}

void qvLogFolderDialog::SetPath(const wxString& folder)
{
    m_Picker->SetPath(folder);
    // ChangeValue sets the text without sending a text event. The field is set as well as the
    // picker, because GetPath() reads the field first.
    if (m_Picker->GetTextCtrl())
        m_Picker->GetTextCtrl()->ChangeValue(folder);
}

void qvLogFolderDialog::Accept()
{
    const wxString folder = GetPath();
    // An empty field leaves the dialog open without a message.
    if (folder.empty())
        return;
    // The full flag makes missing parent folders too. An existing folder skips Mkdir, which would
    // fail on it.
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL)) {
        wxMessageBox(wxString::Format(_("The folder \"%s\" cannot be created. Please choose another one."), folder),
                     _("New log"), wxOK | wxICON_ERROR, this);
        return;
    }
    // EndModal may be called only while a modal loop runs. Shown in another way, the dialog just
    // records OK as its return code.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}
