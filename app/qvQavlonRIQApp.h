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
    // Time for the window manager to map and the toolkit to draw the window.
    static constexpr int ShownWithinMs = 100;
    qvMainFrame* m_Frame = nullptr;
    wxTimer m_StartTimer;
    wxString m_RequestedLog; // from the command line; empty for the last log
};

wxDECLARE_APP(qvQavlonRIQApp);

#endif
