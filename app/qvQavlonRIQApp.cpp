#include "app/qvQavlonRIQApp.h"

#include <wx/sysopt.h>

#include "app/qvMainFrame.h"

wxIMPLEMENT_APP(qvQavlonRIQApp);

bool qvQavlonRIQApp::OnInit()
{
    wxSystemOptions::SetOption("mac.listctrl.always_use_generic", 1);
    m_Frame = new qvMainFrame();
    m_Frame->Show(true);
    // Questions come after the window: the user sees what is asking.
    m_Frame->CallAfter(&qvMainFrame::OfferNewLogIfNone);
    return true;
}
