/*
 * Turns the command line into a qvCommandLine that says either to exit with a code or which log to
 * open. The arguments are widened for the toolkit's parser, which runs with a temporary message
 * output, and the outcome is then sorted by precedence: log given twice, help, usage error,
 * version, path.
 */
#include "app/qvCommandLine.h"

#include <memory>
#include <string>
#include <vector>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/msgout.h>

#include "qvVersion.h"

namespace {

const wxCmdLineEntryDesc Options[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show this help and exit", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, nullptr, "version", "print the version and exit", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, nullptr, "log", "open this notes log instead of the last one", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "FILE", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
    wxCMD_LINE_DESC_END};

// File names on Linux are bytes, usually UTF-8; read them so whatever the
// locale, falling back to the locale's encoding for other bytes.
std::vector<std::wstring> WideArguments(int argc, char** argv)
{
    std::vector<std::wstring> arguments;
    for (int i = 0; i < argc; ++i) {
        wxString text = wxString::FromUTF8(argv[i]);
        // FromUTF8 gives an empty string for invalid bytes. The second test keeps an argument that
        // really is empty out of the fallback.
        if (text.empty() && argv[i][0] != '\0')
            text = wxString(argv[i], wxConvLocal);
        arguments.push_back(text.ToStdWstring());
    }
    return arguments;
}

void Print(FILE* stream, const wxString& text)
{
    std::fputs(text.utf8_str(), stream);
    std::fflush(stream);
}

} // namespace

qvCommandLine qvParseCommandLine(int argc, char** argv, FILE* out, FILE* err)
{
    std::vector<std::wstring> arguments = WideArguments(argc, argv);
    // These point into the strings of arguments, which must not change while the parser is being
    // set up.
    std::vector<wchar_t*> pointers;
    for (std::wstring& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    wxCmdLineParser parser(Options, argc, pointers.data());
    parser.SetLogo("Qavlon R!Q " QV_VERSION ": a log of notes about stage-lighting fixtures, each known by "
                   "its RDM UID.\nFILE is a notes log (CSV); without one, the last log opened is opened again.\n");
    // The parser's own messages go through the toolkit's message output,
    // which does not exist before the application does.
    auto errors = std::make_unique<wxMessageOutputStderr>(err);
    // The previous output must be put back before errors goes out of scope, or the toolkit would
    // keep a pointer to a destroyed object.
    wxMessageOutput* previous = wxMessageOutput::Set(errors.get());
    // Parse gives 0 for success, -1 when help was asked for and a positive number for a wrong
    // command line; false keeps it from showing the usage itself, so that the stream can be chosen
    // below.
    const int status = parser.Parse(false);
    wxMessageOutput::Set(previous);

    qvCommandLine result;
    wxString log;
    wxString file;
    const bool hasLog = parser.Found("log", &log);
    const bool hasFile = parser.GetParamCount() > 0;
    if (hasFile)
        file = parser.GetParam(0);
    if (status == 0 && hasLog && hasFile) {
        Print(err, "Give the log either with --log or as FILE, not both.\n");
        Print(err, parser.GetUsageString());
        result.Exit = true;
        result.ExitCode = 2;
    } else if (status == -1) {
        Print(out, parser.GetUsageString());
        result.Exit = true;
    } else if (status != 0) {
        Print(err, parser.GetUsageString());
        result.Exit = true;
        result.ExitCode = 2;
    } else if (parser.Found("version")) {
        Print(out, "QavlonRIQ " QV_VERSION "\n");
        result.Exit = true;
    } else if (hasLog || hasFile) {
        wxFileName path(hasLog ? log : file);
        // A relative name is resolved against the current folder now, so a later change of folder
        // does not affect it.
        path.MakeAbsolute();
        result.LogPath = path.GetFullPath();
    }
    return result;
}
