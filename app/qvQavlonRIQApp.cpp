#include "app/qvQavlonRIQApp.h"
#include "app/qvLanguage.h"

#include <cstdio>
#include <cstdlib>
#include <wx/log.h>
#include <wx/sysopt.h>

#include "app/qvCommandLine.h"
#include "app/qvMainFrame.h"
#include "app/qvStopSignals.h"

wxIMPLEMENT_APP_NO_MAIN(qvQavlonRIQApp);

namespace {

// A failed check inside the toolkit goes to standard error (the journal of
// a desktop session), not into a dialog in front of the technician.
void LogFailedCheck(const wxString& file, int line, const wxString& function, const wxString& condition,
                    const wxString& message)
{
    std::fprintf(stderr, "QavlonRIQ: a check of the toolkit failed at %s:%d in %s: %s %s\n",
                 file.utf8_string().c_str(), line, function.utf8_string().c_str(), condition.utf8_string().c_str(),
                 message.utf8_string().c_str());
}

} // namespace

bool qvQavlonRIQApp::OnInit()
{
#ifdef NDEBUG
    wxSetAssertHandler(&LogFailedCheck);
#endif
    qvUseUserLanguage();
    // The display is there: messages go to windows again.
    delete wxLog::SetActiveTarget(nullptr);
    wxSystemOptions::SetOption("mac.listctrl.always_use_generic", 1);
    // The window shows at once; the log is read once it can be seen, and
    // questions come after that: the user sees what is asking. Its notes
    // are made on the other cores from now on, while the window is built.
    m_Frame = new qvMainFrame(m_RequestedLog, qvMainFrame::LoadAfterShown,
                              qvMainFrame::ReadStartupLogAhead(m_RequestedLog));
    m_Frame->Show(true);
    m_Frame->OfferNewLogOnceDrawn();
    qvStopSignals::Catch(&qvStopSignals::CloseEveryWindow);
    return true;
}

int main(int argc, char** argv)
{
    // The command line is answered before the toolkit opens a display.
    const qvCommandLine commandLine = qvParseCommandLine(argc, argv, stdout, stderr);
    if (commandLine.Exit)
        return commandLine.ExitCode;
    // GTK's overlay scroll bars fade in and out whenever the pointer moves
    // over a list, and the list is drawn anew for every step of the fade:
    // some sixty times, most of a second of the processor, for every move
    // or click. Classic scroll bars are drawn once and always show where
    // the list stands. A setting the user made stays.
    setenv("GTK_OVERLAY_SCROLLING", "0", 0);
    // Until the display is open, messages go to standard error: without a
    // display the toolkit would try to show its complaint in a window.
    wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new qvQavlonRIQApp(commandLine.LogPath));
    return wxEntry(argc, argv);
}
