/*
 * Finds the discovery module on disk, loads it at most once per process and forwards discoveries
 * to it. The functions that need it loaded share one record, which holds its entry point or why
 * loading failed; qvRigDiscoveryInstalled only looks for the file. Without an entry point a
 * discovery returns the outcome Unavailable and a message for the user.
 */
#include "rig/qvRigDiscovery.h"

#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

#include "log/qvLogBytes.h"
#include "log/qvText.h"

const char* const qvRIG_MODULE_PACKAGE = "qavlon-riq-rdm";

namespace {

using DiscoverFunction = qvRigDiscoveryResult (*)(unsigned, qvRigDiscoveryObserver*, const std::atomic<bool>&);
const char* const ModuleName = "qvrig-ola.so";

std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminating null, so the length comes from its return value; on failure the
    // empty folder makes ModulePath find nothing.
    return size > 0 ? qvFolderOf(std::string(path, static_cast<size_t>(size))) : std::string();
}

struct Module {
    DiscoverFunction Discover = nullptr;
    std::string Trouble; // why it could not be loaded
};

// The module beside the program (a build tree), else where the package puts
// it, in the library folder beside the programs' folder; empty when neither.
std::string ModulePath()
{
    const std::string programs = ProgramFolder();
    if (programs.empty())
        return std::string();
    for (const std::string& folder : {programs, programs + "/../" QV_RIG_MODULE_DIR}) {
        const std::string path = folder + "/" + ModuleName;
        // Checks existence only: a file that later fails to load still counts as installed, and
        // the second folder is not tried.
        if (access(path.c_str(), F_OK) == 0)
            return path;
    }
    return std::string();
}

const Module& LoadedModule()
{
    static Module module;
    static std::once_flag loaded;
    // Runs once even when several threads call, and the outcome, failure included, stays until the
    // program ends.
    std::call_once(loaded, [] {
        const std::string path = ModulePath();
        if (!path.empty()) {
            // RTLD_NOW resolves undefined symbols here, so a missing function becomes a message
            // now, not a failure in mid-discovery. The handle stays open, since Discover points
            // into the module.
            void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = dlerror();
                module.Trouble = why ? why : path;
                return;
            }
            module.Discover = reinterpret_cast<DiscoverFunction>(dlsym(handle, "qvRigOlaDiscover"));
            if (!module.Discover)
                module.Trouble = path + " is not the discovery module of this version";
        }
    });
    return module;
}

} // namespace

bool qvRigDiscoveryInstalled()
{
    return !ModulePath().empty();
}

bool qvRigDiscoveryAvailable()
{
    return LoadedModule().Discover != nullptr;
}

std::string qvRigDiscoveryUnavailableReason()
{
    const Module& module = LoadedModule();
    if (module.Discover)
        return std::string();
    char text[1024];
    if (!module.Trouble.empty())
        std::snprintf(text, sizeof text,
                      QV_("RDM discovery cannot start: %s. Install the Open Lighting Architecture (\"sudo apt install "
                          "ola\")."),
                      module.Trouble.c_str());
    else
        std::snprintf(text, sizeof text,
                      QV_("RDM discovery needs the package %s and the Open Lighting Architecture (\"sudo apt install %s "
                          "ola\")."),
                      qvRIG_MODULE_PACKAGE, qvRIG_MODULE_PACKAGE);
    return text;
}

qvRigDiscoveryResult qvDiscoverRig(unsigned universe, qvRigDiscoveryObserver* observer,
                                   const std::atomic<bool>& cancel)
{
    const Module& module = LoadedModule();
    if (module.Discover)
        return module.Discover(universe, observer, cancel);
    // DiscoveryFinished stays false, so the empty Fixtures does not pass for a universe without
    // fixtures.
    qvRigDiscoveryResult result;
    result.Result = qvRigDiscoveryResult::Outcome::Unavailable;
    result.Message = qvRigDiscoveryUnavailableReason();
    return result;
}
