#ifndef QV_LOG_FOLDER_DIALOG_H
#define QV_LOG_FOLDER_DIALOG_H

#include <wx/dialog.h>

class wxDirPickerCtrl;

// Asks where a new log is to be kept, says what the folder is for and
// proposes one. OK makes the folder when it does not exist yet.
class qvLogFolderDialog : public wxDialog
{
public:
    qvLogFolderDialog(wxWindow* parent, const wxString& proposedFolder);

    wxString GetPath() const;
    void SetPath(const wxString& folder);
    wxDirPickerCtrl* GetPicker() const { return m_Picker; }

    // Documents/Fixture Notes in the user's home.
    static wxString DefaultFolder();

private:
    // Makes the folder if needed and closes with OK.
    void Accept();

    wxDirPickerCtrl* m_Picker;
};

#endif
