#ifndef QV_QAVLON_RIQ_APP_H
#define QV_QAVLON_RIQ_APP_H

#include <wx/app.h>
#include <wx/timer.h>

class qvMainFrame;

class qvQavlonRIQApp : public wxApp
{
public:
    explicit qvQavlonRIQApp(const wxString& requestedLog = wxString()) : m_RequestedLog(requestedLog) {}

    bool OnInit() override;

private:
    // Reads the log and asks what the start needs, once the window is there.
    void StartOnce(qvMainFrame& frame);

    // Time for the window manager to map and the toolkit to draw the window.
    static constexpr int ShownWithinMs = 100;
    bool m_Started = false;
    wxTimer m_StartTimer;
    wxString m_RequestedLog; // from the command line; empty for the last log
};

wxDECLARE_APP(qvQavlonRIQApp);

#endif
