#ifndef QV_QAVLON_RIQ_APP_H
#define QV_QAVLON_RIQ_APP_H

#include <wx/app.h>

class qvMainFrame;

class qvQavlonRIQApp : public wxApp
{
public:
    explicit qvQavlonRIQApp(const wxString& requestedLog = wxString()) : m_RequestedLog(requestedLog) {}

    bool OnInit() override;

private:
    qvMainFrame* m_Frame = nullptr;
    wxString m_RequestedLog; // from the command line; empty for the last log
};

wxDECLARE_APP(qvQavlonRIQApp);

#endif
