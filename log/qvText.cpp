/*
 * Binds the gettext catalog that the text macros read, and rewrites ISO dates and times in the
 * user's locale. Both converters share one helper, which hands back its input when the locale or
 * the text does not fit.
 */
#include "log/qvText.h"

#include <climits>
#include <clocale>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "log/qvLogBytes.h"

void qvBindTextCatalog()
{
    char path[PATH_MAX];
    // readlink writes no terminating NUL, so the string's length comes from the count it returns.
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0)
        return;
    const std::string programs = qvFolderOf(std::string(path, static_cast<size_t>(size)));
    for (const std::string& folder : {programs + "/locale", programs + "/../locale", programs + "/../share/locale"}) {
        struct stat info;
        if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            bindtextdomain("qavlon-riq", folder.c_str());
            break;
        }
    }
    bind_textdomain_codeset("qavlon-riq", "UTF-8");
}

bool qvTimesFollowLocale()
{
    // C.UTF-8, the default of many systems, is no language: its dates would
    // be the ambiguous 12/23/26.
    const char* locale = setlocale(LC_TIME, nullptr);
    if (!locale)
        return false;
    const std::string name = locale;
    // rfind at position 0 is a prefix test: "C.UTF-8" is refused, "de_DE.UTF-8" passes.
    return name != "C" && name != "POSIX" && name.rfind("C.", 0) != 0 && name.rfind("POSIX.", 0) != 0;
}

namespace {

std::string Reformatted(const std::string& text, const char* isoFormat, const char* localFormat)
{
    if (!qvTimesFollowLocale())
        return text;
    struct tm moment {};
    // strptime must consume the whole text: "2026-12-31x" stops at the x and is returned
    // unchanged.
    const char* end = strptime(text.c_str(), isoFormat, &moment);
    if (!end || *end != '\0')
        return text;
    char shown[64];
    return std::strftime(shown, sizeof shown, localFormat, &moment) ? std::string(shown) : text;
}

} // namespace

std::string qvLocalDate(const std::string& isoDate)
{
    return Reformatted(isoDate, "%Y-%m-%d", "%x");
}

std::string qvLocalTime(const std::string& isoTime)
{
    return Reformatted(isoTime, "%H:%M:%S", "%X");
}
