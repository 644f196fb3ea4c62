#ifndef QV_LOG_CHECK_H
#define QV_LOG_CHECK_H

#include <string>
#include <string_view>

// Whether a file is a notes log before it is read as one or written to: a
// picture or a document chosen by mistake must never get notes appended.
struct qvLogCheck {
    enum Verdict {
        Log,      // the header, a note line, or nothing yet
        Missing,  // no file there (a new log may be started)
        Folder,   // a folder stands there
        NotALog,  // Reason says why
        Unreadable,
    };
    Verdict What = Log;
    std::string Reason;
    bool Writable = true; // a log this program may write to

    bool IsLog() const { return What == Log; }
};

// Looks at the start of the file at path.
qvLogCheck qvCheckLogFile(const std::string& path);
// The same for bytes (the start of a file).
qvLogCheck qvCheckLogBytes(std::string_view start);

#endif
