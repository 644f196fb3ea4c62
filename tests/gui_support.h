#ifndef QV_TESTS_GUI_SUPPORT_H
#define QV_TESTS_GUI_SUPPORT_H

#include <functional>
#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

// Runs the event loop until condition holds or timeoutMs passes; returns
// whether it holds.
inline bool WaitFor(const std::function<bool()>& condition, long timeoutMs = 3000)
{
    wxStopWatch watch;
    while (!condition()) {
        if (watch.Time() > timeoutMs)
            return false;
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return true;
}

// Dispatches whatever is pending without waiting for anything.
inline void Pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}


#include <memory>
#include <wx/testing.h>

#include "app/qvConfig.h"
#include "app/qvLogFolderDialog.h"

// Expects the question for a new log's folder. With a folder it is answered
// with that folder and OK (as a user who typed it), without one cancelled.
// proposed receives the folder the dialog proposed.
class ExpectLogFolderDialog : public wxExpectModalBase<qvLogFolderDialog, ExpectLogFolderDialog>
{
public:
    explicit ExpectLogFolderDialog(wxString folder = wxString(), wxString* proposed = nullptr)
        : m_Folder(std::move(folder)), m_Proposed(proposed)
    {
    }

protected:
    int OnInvoked(qvLogFolderDialog* dialog) const override
    {
        if (m_Proposed)
            *m_Proposed = dialog->GetPath();
        if (m_Folder.empty())
            return wxID_CANCEL;
        dialog->SetPath(m_Folder);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog);
        dialog->ProcessWindowEvent(ok);
        return wxID_OK;
    }

private:
    wxString m_Folder;
    wxString* m_Proposed;
};

// Sets the "LastFile" the program finds at start-up (empty: none).
inline void SetLastFile(const wxString& path)
{
    std::unique_ptr<wxConfigBase> config(qvCreateConfigStore());
    if (path.empty())
        config->DeleteEntry(qvCONFIG_LAST_FILE);
    else
        config->Write(qvCONFIG_LAST_FILE, path);
    config->Flush();
}

inline wxString GetLastFile()
{
    std::unique_ptr<wxConfigBase> config(qvCreateConfigStore());
    return config->Read(qvCONFIG_LAST_FILE, wxString());
}

#endif
