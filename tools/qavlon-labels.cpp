// qavlon-labels: makes fixture labels with a QR code that Manual Entry's
// scanner rule reads, the UID under it and the fixture ID when known.
//
//   qavlon-labels [--layout a4|roll] -o FILE.pdf|.png|.svg UID...
//   qavlon-labels [--layout a4|roll] -o FILE --from-log FixtureNotesLog.csv
//
// Exit status 0 when the labels were written, 2 on a usage error, 1 when
// the log cannot be read or the file cannot be written.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "log/qvLabels.h"
#include "log/qvLogBytes.h"
#include "net/qvRdmUid.h"
#include "qvVersion.h"

namespace {

// Goes to stdout for --help and to stderr after a usage error.
const char* const Usage =
    "usage: qavlon-labels [--layout a4|roll] -o FILE UID...\n"
    "       qavlon-labels [--layout a4|roll] -o FILE --from-log LOG\n"
    "Makes fixture labels: a QR code holding \"UID: XXXX-XXXXXXXX\" (what Qavlon R!Q's\n"
    "Manual Entry reads from a scanner), the UID under it and the fixture ID when known.\n"
    "FILE ends in .pdf (all pages), .png or .svg (a file per page: FILE, FILE-2, ...).\n"
    "  --layout a4    4 x 6 labels of 52.5 x 49.5 mm on A4 sheets (the default)\n"
    "  --layout roll  one 62 x 40 mm label after another, for a 62 mm label roll\n"
    "  --from-log LOG every UID in a notes log, with its newest fixture ID\n";

// Names the problem before the usage text and returns the exit status, so that main can return the
// call itself.
int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "qavlon-labels: %s\n%s", problem.c_str(), Usage);
    return 2;
}

} // namespace

// Takes labels from the arguments first and from the log afterwards, so typed UIDs come first
// wherever --from-log stands. Nothing is written until the whole command line has been accepted.
int main(int argc, char** argv)
{
    std::string output;
    std::string log;
    qvLabelLayout layout = qvLabelLayout::A4Sheet;
    std::vector<qvLabel> labels;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("qavlon-labels " QV_VERSION);
            return 0;
        }
        if (arg == "-o" || arg == "--output" || arg == "--from-log" || arg == "--layout") {
            if (!hasValue)
                return UsageError(arg + " needs a value");
            // Stepping i past the value keeps the loop from reading it as a UID.
            const std::string value = argv[++i];
            if (arg == "--from-log")
                log = value;
            else if (arg == "--layout" && value == "a4")
                layout = qvLabelLayout::A4Sheet;
            else if (arg == "--layout" && value == "roll")
                layout = qvLabelLayout::Roll62;
            else if (arg == "--layout")
                return UsageError("--layout is a4 or roll, not " + value);
            else
                output = value;
        } else if (!arg.empty() && arg[0] == '-' && !qvRdmUid::Parse(arg)) {
            // A text with a leading hyphen is refused as an option only when it does not parse as
            // a UID either.
            return UsageError("unknown option " + arg);
        } else {
            const auto uid = qvRdmUid::Parse(arg);
            if (!uid)
                return UsageError(arg + " is no RDM UID (such as 7A70-FFFFFF00)");
            // ToString gives the label one notation however the UID was typed. The fixture ID
            // stays empty, as the command line carries none.
            labels.push_back({uid->ToString(), ""});
        }
    }
    if (output.empty())
        return UsageError("-o FILE is required");
    if (!log.empty()) {
        qvMappedFile file(log);
        if (!file.IsOk()) {
            std::fprintf(stderr, "qavlon-labels: cannot read %s: %s\n", log.c_str(), std::strerror(errno));
            return 1;
        }
        // The mapped bytes are copied into a string for this call. A UID that was also typed gets
        // a second entry, since the two sources are not compared here.
        const std::vector<qvLabel> fromLog = qvLabelsOfLog(std::string(file.Bytes()));
        labels.insert(labels.end(), fromLog.begin(), fromLog.end());
    }
    // A log that yields no UID ends here too, with status 2.
    if (labels.empty())
        return UsageError("no UIDs given");
    std::string error;
    // An empty list means failure, and error then holds the reason. With .png or .svg the list can
    // hold several names, printed one per line.
    const std::vector<std::string> written = qvWriteLabels(labels, layout, output, error);
    if (written.empty()) {
        std::fprintf(stderr, "qavlon-labels: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& file : written)
        std::printf("%s\n", file.c_str());
    return 0;
}
