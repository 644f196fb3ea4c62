#include "app/qvLanguage.h"
#include "log/qvText.h"

#include <clocale>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

const char* const qvCATALOG_NAME = "qavlon-riq";

void qvUseUserLanguage()
{
    // Dates and numbers the toolkit formats follow the user's locale; the
    // log's own texts are written without it (ISO dates, epoch times).
    wxUILocale::UseDefault();
    // The C library's numbers stay as the files have them ("2.5", never
    // "2,5"): the toolkit formats shown numbers from the locale itself.
    setlocale(LC_NUMERIC, "C");
    const wxString programs = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(programs + "/locale");
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(programs + "/../locale");
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(programs + "/../share/locale");
    auto* translations = new wxTranslations();
    wxTranslations::Set(translations);
    translations->AddStdCatalog();
    translations->AddCatalog(qvCATALOG_NAME, wxLANGUAGE_ENGLISH_US);
    // The same catalog for the texts made without the toolkit (reports, labels, the rig).
    qvBindTextCatalog();
}
