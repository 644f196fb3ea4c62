// qavlon-labels: makes fixture labels with a QR code that Manual Entry's
// scanner rule reads, the UID under it and the fixture ID when known.
//
//   qavlon-labels [--layout a4|roll] -o FILE.pdf|.png|.svg UID...
//   qavlon-labels [--layout a4|roll] -o FILE --from-log FixtureNotesLog.csv
//   qavlon-labels [--layout a4|roll] -o FILE --from-rdm UNIVERSE [--log LOG]
//   qavlon-labels [--layout a4|roll] -o FILE --from-rig LOG
//
// Exit status 0 when the labels were written, 2 on a usage error, 1 when
// the log cannot be read, the file cannot be written, or olad cannot
// discover the universe.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "log/qvLabels.h"
#include "log/qvLogBytes.h"
#include "log/qvText.h"
#include "net/qvRdmUid.h"
#include "rig/qvRig.h"
#include "rig/qvRigConsole.h"
#include "qvVersion.h"
#include <chrono>
#include <map>

namespace {

// QV_ looks up the translation when this is called, so main binds the text catalogue before
// anything can ask for the usage.
const char* Usage()
{
    return QV_(
    "usage: qavlon-labels [--layout a4|roll] -o FILE UID...\n"
    "       qavlon-labels [--layout a4|roll] -o FILE --from-log LOG\n"
    "       qavlon-labels [--layout a4|roll] -o FILE --from-rdm UNIVERSE [--log LOG]\n"
    "       qavlon-labels [--layout a4|roll] -o FILE --from-rig LOG\n"
    "Makes fixture labels: a QR code holding \"UID: XXXX-XXXXXXXX\" (what Qavlon R!Q's\n"
    "Manual Entry reads from a scanner), the UID under it and the fixture ID when known.\n"
    "FILE ends in .pdf (all pages), .png or .svg (a file per page: FILE, FILE-2, ...).\n"
    "  --layout a4    4 x 6 labels of 52.5 x 49.5 mm on A4 sheets (the default)\n"
    "  --layout roll  one 62 x 40 mm label after another, for a 62 mm label roll\n"
    "  --from-log LOG every UID in a notes log, with its newest fixture ID\n"
    "  --from-rdm UNIVERSE  every fixture that RDM discovery finds on the universe (through\n"
    "                 olad), with its model and DMX address; with --log LOG, its fixture ID\n"
    "                 from that log, and the rig file beside the log brought up to date\n"
    "  --from-rig LOG every fixture of the rig kept beside a log (see qavlon-rig)\n");
}

// Returns the exit status, so that a caller can report the problem and leave in one return
// statement.
int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "qavlon-labels: %s\n%s", problem.c_str(), Usage());
    return 2;
}

// For a correct command line whose work failed, so the usage is not printed. DiscoverRig hands
// this status on to main.
int Failure(const std::string& problem)
{
    std::fprintf(stderr, "qavlon-labels: %s\n", problem.c_str());
    return 1;
}

// The newest fixture ID of every UID in a log; empty without a log.
bool FixtureIdsOf(const std::string& log, std::map<std::string, std::string>& ids)
{
    // No log is not an error: the map stays empty and the labels go without a fixture ID.
    if (log.empty())
        return true;
    qvMappedFile file(log);
    if (!file.IsOk())
        return false;
    for (const qvLabel& label : qvLabelsOfLog(std::string(file.Bytes())))
        ids[label.Uid] = label.FixtureId;
    return true;
}

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The rig that discovery of universe finds, merged into the rig file
// beside rigLog when one is given.
int DiscoverRig(unsigned universe, const std::string& rigLog, qvRig& found)
{
    // Discovery is given stderr, which keeps stdout for the names of the written files.
    const qvRigDiscoveryResult result = qvDiscoverRigOnConsole(universe, stderr);
    if (result.Result != qvRigDiscoveryResult::Outcome::Done)
        return Failure(result.Message.empty() ? std::string(QV_("cancelled")) : result.Message);
    // Checked before the merge, so a discovery without any answer leaves the rig file as it was.
    if (result.Fixtures.empty())
        return Failure(QV_("no fixture answered on universe ") + std::to_string(universe));
    // Read once, so the rig for the labels and the rig file get the same time.
    const long long now = NowMs();
    // Merged into an empty rig, so found holds only what answered now. The rig from the file goes
    // into merged, which is not used for labels.
    found = qvMergeDiscovery({}, result.Fixtures, universe, now);
    std::string error;
    qvRig merged;
    // Without a log the first test is false and no file is touched.
    if (!rigLog.empty() && !qvMergeDiscoveryIntoRigFile(rigLog, result.Fixtures, universe, now, 10000, merged, error))
        return Failure(QV_("the rig was not written: ") + error);
    return 0;
}

} // namespace

// Reads the whole command line first, then gathers labels in a fixed order: UIDs given as
// arguments, those of the notes log, those of the rig. They are written together at the end, so a
// failure while gathering leaves no label file behind.
int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    // Has to follow the LC_ALL call, which would otherwise set it again. In a locale with a
    // decimal comma, 52.5 would be formatted as 52,5, which PDF and SVG do not read as one number.
    std::setlocale(LC_NUMERIC, "C");
    qvBindTextCatalog();
    std::string output;
    std::string log, rigLog, fromRig, universeText;
    qvLabelLayout layout = qvLabelLayout::A4Sheet;
    std::vector<qvLabel> labels;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("qavlon-labels " QV_VERSION);
            return 0;
        }
        if (arg == "-o" || arg == "--output" || arg == "--from-log" || arg == "--layout" || arg == "--from-rdm" ||
            arg == "--log" || arg == "--from-rig") {
            // True for an option that comes last: with argc 3 and i 2, i + 1 is not below argc.
            if (!hasValue)
                return UsageError(arg + QV_(" needs a value"));
            // Moves i past the value, so the loop does not take it for a UID. The value is
            // accepted even if it begins with a dash.
            const std::string value = argv[++i];
            if (arg == "--from-log")
                log = value;
            else if (arg == "--from-rdm")
                universeText = value;
            else if (arg == "--log")
                rigLog = value;
            else if (arg == "--from-rig")
                fromRig = value;
            else if (arg == "--layout" && value == "a4")
                layout = qvLabelLayout::A4Sheet;
            else if (arg == "--layout" && value == "roll")
                layout = qvLabelLayout::Roll62;
            else if (arg == "--layout")
                return UsageError(QV_("--layout is a4 or roll, not ") + value);
            else
                output = value;
        } else if (!arg.empty() && arg[0] == '-' && !qvRdmUid::Parse(arg)) {
            // An argument with a leading dash gets here only when it does not parse as a UID;
            // other bad arguments get the UID message below.
            return UsageError(QV_("unknown option ") + arg);
        } else {
            const auto uid = qvRdmUid::Parse(arg);
            if (!uid)
                return UsageError(arg + QV_(" is no RDM UID (such as 7A70-FFFFFF00)"));
            // ToString puts the UID in the program's own form. The fixture ID stays empty, as no
            // log was asked for it.
            labels.push_back({uid->ToString(), ""});
        }
    }
    // Checks on missing or clashing options wait until after the loop, so the options may come in
    // any order.
    if (output.empty())
        return UsageError(QV_("-o FILE is required"));
    if (!log.empty()) {
        qvMappedFile file(log);
        if (!file.IsOk()) {
            std::fprintf(stderr, QV_("qavlon-labels: cannot read %s: %s\n"), log.c_str(), std::strerror(errno));
            return 1;
        }
        const std::vector<qvLabel> fromLog = qvLabelsOfLog(std::string(file.Bytes()));
        labels.insert(labels.end(), fromLog.begin(), fromLog.end());
    }
    if (!universeText.empty() || !fromRig.empty()) {
        unsigned universe = 0;
        if (!universeText.empty() && !qvParseUniverse(universeText, universe))
            return UsageError(universeText + QV_(" is no universe number"));
        // From here on exactly one of the two is set, which the choices below rely on.
        if (!universeText.empty() && !fromRig.empty())
            return UsageError(QV_("--from-rdm and --from-rig are one or the other"));
        qvRig rig;
        std::string error;
        if (!fromRig.empty() && !qvReadRig(qvRigPathFor(fromRig), rig, error))
            return Failure(error);
        if (!universeText.empty()) {
            // A value other than 0 is an exit status whose message DiscoverRig has already
            // printed.
            const int failed = DiscoverRig(universe, rigLog, rig);
            if (failed)
                return failed;
        }
        std::map<std::string, std::string> fixtureIds;
        // --from-rig names a log that also supplies the fixture IDs. With --from-rdm it is the
        // --log value, which may be empty and then gives no IDs.
        const std::string idLog = fromRig.empty() ? rigLog : fromRig;
        if (!FixtureIdsOf(idLog, fixtureIds))
            return Failure(QV_("cannot read ") + idLog + ": " + std::strerror(errno));
        const std::vector<qvLabel> ofRig = qvLabelsOfRig(rig, fixtureIds);
        labels.insert(labels.end(), ofRig.begin(), ofRig.end());
        // Asked only for --from-rig, because DiscoverRig has already failed when no fixture
        // answered.
        if (ofRig.empty() && !fromRig.empty())
            return Failure(QV_("the rig beside ") + fromRig + QV_(" holds no fixture seen by its last discovery"));
    } else if (!rigLog.empty()) {
        return UsageError(QV_("--log goes with --from-rdm"));
    }
    // Also reached when a notes log was read but held no UID.
    if (labels.empty())
        return UsageError(QV_("no UIDs given"));
    std::string error;
    const std::vector<std::string> written = qvWriteLabels(labels, layout, output, error);
    // No file names back means that the writing failed, and error says why.
    if (written.empty()) {
        std::fprintf(stderr, "qavlon-labels: %s\n", error.c_str());
        return 1;
    }
    // One name per line, since PNG and SVG output can be several files, one for each page.
    for (const std::string& file : written)
        std::printf("%s\n", file.c_str());
    return 0;
}
