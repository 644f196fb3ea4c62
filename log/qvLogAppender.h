#ifndef QV_LOG_APPENDER_H
#define QV_LOG_APPENDER_H

#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_set>
#include <vector>

#include "log/qvLockFile.h"
#include "log/qvLogBytes.h"
#include "log/qvNoteLine.h"

// Appends notes to a log that running window programs may share, without
// entries, pools or the toolkit: the same lines, lock file, line ending
// rules and fsync as the window program. It knows every note the file
// holds (by a 64-bit digest of its line, taken in again whenever another
// program appended or rewrote the file), so a note a device sends again is
// not stored twice.
class qvLogAppender
{
public:
    explicit qvLogAppender(const std::string& path);

    // Reads the log (creating it with its header if it is not there). False,
    // with GetTrouble(), when the log cannot be had.
    bool Open();
    // Queues a note unless the log holds it already, written or waiting;
    // false for such a copy.
    bool Add(const qvNoteFields& note);
    // Appends what waits, under the lock, after taking in what others
    // wrote; true when nothing waits any more.
    bool Flush(int lockWaitMs);
    size_t Waiting() const { return m_Waiting.size(); }
    size_t NotesInFile() const { return m_OnDisk.size(); }
    const std::string& GetPath() const { return m_Path; }
    const std::string& GetTrouble() const { return m_Trouble; }

private:
    static size_t DigestOfLine(std::string_view line);
    void TakeIn();
    void NoteTrouble(const std::string& what, int error);
    void NoteLockTrouble();

    std::string m_Path;
    std::string m_LockPath;
    qvLockFile m_Lock;
    qvFileMark m_Mark;
    std::unordered_multiset<size_t> m_OnDisk;
    std::vector<std::string> m_Waiting;
    std::unordered_set<size_t> m_WaitingDigests;
    std::string m_Trouble;
};

#endif
