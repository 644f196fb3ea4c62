#ifndef QV_QAVLON_RIQ_APP_H
#define QV_QAVLON_RIQ_APP_H

#include <wx/app.h>

class qvMainFrame;

class qvQavlonRIQApp : public wxApp
{
public:
    bool OnInit() override;

private:
    qvMainFrame* m_Frame = nullptr;
};

wxDECLARE_APP(qvQavlonRIQApp);

#endif
