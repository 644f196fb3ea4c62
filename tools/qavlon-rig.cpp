// qavlon-rig: finds the fixtures of a DMX universe over RDM (through olad,
// the Open Lighting Architecture's daemon), asks each what it is and keeps
// the answers in the rig file beside a notes log, where Qavlon R!Q shows
// them for every note of those fixtures.
//
//   qavlon-rig discover UNIVERSE --log LOG   discover, merge into LOG's rig, print the rig
//   qavlon-rig discover UNIVERSE             discover and print, write nothing
//   qavlon-rig list --log LOG                print LOG's rig
//
// Exit status 0 on success, 1 when olad, the universe or the rig file
// cannot be used, 2 on a usage error, 3 when cancelled (Ctrl+C).
#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>

#include "log/qvText.h"
#include "rig/qvRig.h"
#include "rig/qvRigConsole.h"
#include "qvVersion.h"

namespace {

const char* Usage()
{
    return QV_("usage: qavlon-rig discover UNIVERSE [--log LOG]\n"
                          "       qavlon-rig list --log LOG\n"
                          "Finds the fixtures of a DMX universe over RDM through olad and asks each for its\n"
                          "manufacturer, model, device label, DMX address, footprint and software version.\n"
                          "With --log LOG the answers are merged into the rig file beside the log\n"
                          "(FixtureRig.csv), where Qavlon R!Q shows them; fixtures no longer found stay\n"
                          "there, marked \"not seen since\".\n");
}

int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "qavlon-rig: %s\n%s", problem.c_str(), Usage());
    return 2;
}

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int List(const std::string& log)
{
    qvRig rig;
    std::string error;
    if (!qvReadRig(qvRigPathFor(log), rig, error)) {
        std::fprintf(stderr, "qavlon-rig: %s\n", error.c_str());
        return 1;
    }
    qvPrintRig(rig, stdout);
    return 0;
}

int Discover(unsigned universe, const std::string& log)
{
    if (!qvRigDiscoveryAvailable()) {
        std::fprintf(stderr, "qavlon-rig: %s\n", qvRigDiscoveryUnavailableReason().c_str());
        return 1;
    }
    const qvRigDiscoveryResult result = qvDiscoverRigOnConsole(universe, stderr);
    using Outcome = qvRigDiscoveryResult::Outcome;
    if (result.Result != Outcome::Done && result.Result != Outcome::Cancelled) {
        std::fprintf(stderr, "qavlon-rig: %s\n", result.Message.c_str());
        return 1;
    }
    if (result.Result == Outcome::Cancelled && !result.DiscoveryFinished) {
        std::fprintf(stderr, "qavlon-rig: %s\n", QV_("cancelled before discovery was over; nothing was written"));
        return 3;
    }
    if (result.Fixtures.empty())
        std::fprintf(stderr, QV_("No fixture answered on universe %u.\n"), universe);
    qvRig rig;
    if (log.empty()) {
        rig = qvMergeDiscovery({}, result.Fixtures, universe, NowMs());
    } else {
        std::string error;
        if (!qvMergeDiscoveryIntoRigFile(log, result.Fixtures, universe, NowMs(), 10000, rig, error)) {
            std::fprintf(stderr, QV_("qavlon-rig: the rig was not written: %s\n"), error.c_str());
            return 1;
        }
        std::fprintf(stderr, QV_("Written to %s\n"), qvRigPathFor(log).c_str());
    }
    qvPrintRig(rig, stdout);
    return result.Result == Outcome::Cancelled ? 3 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    qvBindTextCatalog();
    std::string command, log, universeText;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("qavlon-rig " QV_VERSION);
            return 0;
        }
        if (arg == "--log") {
            if (i + 1 >= argc)
                return UsageError(QV_("--log needs a value"));
            log = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return UsageError(QV_("unknown option ") + arg);
        } else if (command.empty()) {
            command = arg;
        } else if (command == "discover" && universeText.empty()) {
            universeText = arg;
        } else {
            return UsageError(QV_("unexpected ") + arg);
        }
    }
    if (command == "list") {
        if (log.empty())
            return UsageError(QV_("list needs --log LOG"));
        return List(log);
    }
    if (command != "discover")
        return UsageError(command.empty() ? std::string(QV_("discover or list?")) : QV_("unknown command ") + command);
    unsigned universe = 0;
    if (!qvParseUniverse(universeText, universe))
        return UsageError(universeText.empty() ? std::string(QV_("discover needs a UNIVERSE"))
                                               : universeText + QV_(" is no universe number"));
    return Discover(universe, log);
}
