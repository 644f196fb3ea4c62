#ifndef QV_RESTORE_DIALOG_H
#define QV_RESTORE_DIALOG_H

#include <vector>
#include <wx/dialog.h>

#include "log/qvNoteLine.h"

class wxCheckListBox;

// The notes kept as removed, newest first, each with a box to tick; OK
// (Restore) gives the ticked ones.
class qvRestoreDialog : public wxDialog
{
public:
    qvRestoreDialog(wxWindow* parent, std::vector<qvNoteFields> removed);

    wxCheckListBox* GetList() const { return m_List; }
    std::vector<qvNoteFields> ChosenNotes() const;

private:
    std::vector<qvNoteFields> m_Removed;
    wxCheckListBox* m_List = nullptr;
};

#endif
