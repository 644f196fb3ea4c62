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

#endif

#include <memory>
#include <wx/dirdlg.h>
#include <wx/testing.h>

#include "app/qvConfig.h"

// Expects the folder question and cancels it. (The native dialog reports a
// chosen folder only from its own answer, so tests call what follows the
// choice directly.)
class ExpectDirDialog : public wxExpectModalBase<wxDirDialog, ExpectDirDialog>
{
protected:
    int OnInvoked(wxDirDialog*) const override { return wxID_CANCEL; }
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
