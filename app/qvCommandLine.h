#ifndef QV_COMMAND_LINE_H
#define QV_COMMAND_LINE_H

#include <cstdio>
#include <wx/string.h>

// What the program's command line asks for. It is read before the toolkit
// opens a display, so that --help and --version work over ssh without X.
struct qvCommandLine {
    bool Exit = false; // answered already (help, version, usage error)
    int ExitCode = 0;
    wxString LogPath; // absolute; empty when none was given
};

// Parses "QavlonRIQ [--log FILE] [FILE] [--version] [--help]". Help and the
// version go to out; a wrong command line gives its message and the usage
// on err and exit code 2.
qvCommandLine qvParseCommandLine(int argc, char** argv, FILE* out, FILE* err);

#endif
