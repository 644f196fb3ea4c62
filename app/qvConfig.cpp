#include "app/qvConfig.h"

#include <wx/fileconf.h>
#include <wx/stdpaths.h>

const char* const qvCONFIG_LAST_FILE = "LastFile";

wxConfigBase* qvCreateConfigStore()
{
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    return new wxFileConfig("QavlonRIQ", wxEmptyString, wxEmptyString, wxEmptyString,
                            wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE | wxCONFIG_USE_SUBDIR);
}
