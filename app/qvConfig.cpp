/*
 * Names the keys of the program's settings and opens the file that holds them, making its folder
 * first when it is missing.
 */
#include "app/qvConfig.h"

#include <cstdlib>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/utils.h>

// These strings are the keys in the users' files: a changed one no longer finds the value saved
// before.
const char* const qvCONFIG_LAST_FILE = "LastFile";
const char* const qvCONFIG_NETWORK_INTERFACE = "NetworkInterface";
const char* const qvCONFIG_MANUAL_ENTRY_USER = "ManualEntryUser";
const char* const qvCONFIG_CENTRAL_STORE = "CentralStore";
const char* const qvCONFIG_CENTRAL_UPLOAD = "CentralUpload";
const char* const qvCONFIG_RIG_UNIVERSE = "RigUniverse";

namespace {

// $XDG_CONFIG_HOME/QavlonRIQ/QavlonRIQ.conf, or under ~/.config.
wxString ConfigFilePath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is passed over in favour of ~/.config, so the file's
    // place does not depend on the working directory.
    const wxString base = (xdg && xdg[0] == '/') ? wxString::FromUTF8(xdg)
                                                  : wxFileName(wxGetHomeDir(), ".config").GetFullPath();
    return wxFileName(base + "/QavlonRIQ", "QavlonRIQ.conf").GetFullPath();
}

} // namespace

wxConfigBase* qvCreateConfigStore()
{
    const wxFileName file(ConfigFilePath());
    // The store writes its file but does not make its folder.
    if (!file.DirExists())
        wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    // The caller takes over the new object.
    return new wxFileConfig("QavlonRIQ", wxEmptyString, file.GetFullPath(), wxEmptyString,
                            wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
}
