#include "app/qvConfig.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

const char* const qvCONFIG_LAST_FILE = "LastFile";

wxConfigBase* qvCreateConfigStore()
{
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    const long style = wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE | wxCONFIG_USE_SUBDIR;
    // The store writes its file but does not make its folder.
    const wxFileName file = wxFileConfig::GetLocalFile("QavlonRIQ", style);
    if (!file.DirExists())
        wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    return new wxFileConfig("QavlonRIQ", wxEmptyString, wxEmptyString, wxEmptyString, style);
}
