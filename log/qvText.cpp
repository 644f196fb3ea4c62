#include "log/qvText.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "log/qvLogBytes.h"

void qvBindTextCatalog()
{
    char path[PATH_MAX];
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
