#ifndef QV_HELP_DIALOG_H
#define QV_HELP_DIALOG_H

#include <wx/dialog.h>

class wxHtmlWindow;

// Help > Help (F1): the technician's part of the manual, at hand in the
// venue without a network: entering notes with a scanner, the filter,
// sharing a log, bringing removed notes back.
class qvHelpDialog : public wxDialog
{
public:
    explicit qvHelpDialog(wxWindow* parent);
    wxHtmlWindow* GetPage() const { return m_Page; }
    // The page's text, for the dialog and the tests.
    static wxString Text();

private:
    wxHtmlWindow* m_Page = nullptr;
};

#endif
