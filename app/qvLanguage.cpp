#include "app/qvLanguage.h"
#include "log/qvText.h"
#include "Library/PropertyGridBaseClasses/bxProperty.h"

#include <clocale>
#include <string>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

const char* const qvCATALOG_NAME = "qavlon-riq";

namespace {

bool g_LocaleDates = false;

} // namespace

bool qvDatesFollowLocale()
{
    return g_LocaleDates;
}

wxString qvShownCell(const bxProperty& property, const wxString& text)
{
    const wxString& name = property.GetName();
    if (name == "FixtureState")
        return wxGetTranslation(text);
    if (!g_LocaleDates)
        return text;
    wxDateTime moment;
    wxString::const_iterator end;
    if (name == "GenericDate" && moment.ParseFormat(text, "%Y-%m-%d", &end) && end == text.end())
        return moment.FormatDate();
    if (name == "GenericTime" && moment.ParseFormat(text, "%H:%M:%S", &end) && end == text.end())
        return moment.FormatTime();
    if ((name == "FixtureFirst note" || name == "FixtureLast note") &&
        moment.ParseFormat(text, "%Y-%m-%d %H:%M:%S", &end) && end == text.end())
        return moment.FormatDate() + " " + moment.FormatTime();
    return text;
}

void qvUseUserLanguage()
{
    // Dates and numbers the toolkit formats follow the user's locale; the
    // log's own texts are written without it (ISO dates, epoch times).
    wxUILocale::UseDefault();
    // The C library's numbers stay as the files have them ("2.5", never
    // "2,5"): the toolkit formats shown numbers from the locale itself.
    setlocale(LC_NUMERIC, "C");
    g_LocaleDates = qvTimesFollowLocale();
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
