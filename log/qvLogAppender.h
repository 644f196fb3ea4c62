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

    // Reads the log (creating it with its header if it is not there),
    // without waiting for the lock. False, with GetTrouble(), when the log
    // cannot be had.
    bool Open();
    // Queues a note unless the log holds it already, written or waiting;
    // false for such a copy.
    bool Add(const qvNoteFields& note);
    // Appends what waits, under the lock, after taking in what others
    // wrote; true when nothing waits any more. Notes count as written only
    // when the lease was proven before and after the write and the log is
    // still the file they went to; otherwise they wait, and the next Flush
    // finds out from the file whether they stayed.
    bool Flush(int lockWaitMs);
    // Reads what others wrote since the last look, without the lock, up to
    // the last whole line.
    void TakeInWithoutLock() { TakeIn(false); }
    size_t Waiting() const { return m_Waiting.size(); }
    size_t NotesInFile() const { return m_OnDisk.size(); }
    const std::string& GetPath() const { return m_Path; }
    const std::string& GetTrouble() const { return m_Trouble; }

private:
    static size_t DigestOfLine(std::string_view line);
    // underLock: the whole file is read, a last line without its line feed
    // too; without the lock only up to the last whole line.
    void TakeIn(bool underLock);
    bool AppendWaiting(int fd);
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
