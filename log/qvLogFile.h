#ifndef QV_LOG_FILE_H
#define QV_LOG_FILE_H

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>
#include <wx/string.h>

class bxSortedPool;
class bxObjectWithProperties;
class qvEntry;

// The header line of a whole rewrite, and the prefix that marks header
// lines when reading (a five-column header included).
extern const char* const qvLOG_HEADER;
extern const char* const qvLOG_HEADER_PREFIX;
extern const char* const qvLOG_DEFAULT_NAME;
extern const char* const qvLOG_LOCK_NAME;

// The notes log on disk and the entries still waiting to be written to it.
// Knows nothing of windows: the main window's log operations delegate here.
//
// Several running instances may share one log file. Appends and whole
// rewrites happen only while holding the lock file beside the log. Each
// instance remembers how far it has read or written the file (and which
// file it was), so that lines other instances appended are read into the
// pool before a rewrite and at every flush, and a file replaced by another
// instance's rewrite is read again for the notes this pool lacks.
class qvLogFile
{
public:
    explicit qvLogFile(bxSortedPool& pool);
    ~qvLogFile();

    const wxString& GetPath() const { return m_Path; }
    // Makes path the current log; what was read of another file is forgotten.
    void SetPath(const wxString& path);

    // Entries waiting to be appended, oldest first. They belong to the pool.
    const std::vector<qvEntry*>& GetPending() const { return m_Pending; }
    void AddPending(qvEntry* entry);
    // An entry leaving the pool leaves the pending list too.
    void ForgetPending(const bxObjectWithProperties* entry);
    void ForgetAllPending() { m_Pending.clear(); }
    // Seconds since the oldest pending entry has been waiting (0 if none).
    double OldestPendingAge() const;

    // Reads a log or import file into the pool, in sorted places. In import
    // mode, notes the log already holds (every field equal) are
    // skipped and the new ones become pending. Returns the number added.
    size_t Load(const wxString& path, bool importMode);

    // Writes the whole pool to path atomically (a new file renamed over the
    // old one), under the lock, after taking in what other instances
    // appended. Pending entries are in the pool and are written with it.
    bool Rewrite(const wxString& path, int lockWaitMs = 2000);

    // Appends the pending entries under the lock, first reading what other
    // instances appended. False when nothing could be written (no path, the
    // lock is held elsewhere, the file cannot be opened); they stay pending.
    bool FlushPending(int lockWaitMs = 0);

    // Reads, under the lock, the notes other instances added to the current
    // log since this instance last read or wrote it. Returns how many.
    size_t SyncFromFile(int lockWaitMs = 0);

    // Creates (true) or removes (false) this instance's lock file. A lock
    // file older than StaleLockSeconds is taken to be left behind by a
    // stopped instance and replaced.
    bool Lock(bool lock);
    static constexpr int StaleLockSeconds = 30;
    static wxString LockPathFor(const wxString& logPath);
    // Where removed notes are kept, beside the log: "FixtureNotesLog.csv"
    // keeps them in "FixtureNotesLog.removed.csv" (in the log's format, so
    // that Import Data brings them back).
    static wxString RemovedPathFor(const wxString& logPath);
    // Appends CSV lines (each with its line feed) to the removed-notes file
    // of logPath and makes them durable; false when that failed.
    static bool KeepRemovedLines(const wxString& logPath, const std::string& appended);
    // Creates a new log holding only the header line, if no file exists at
    // path. False when no log can be had there.
    static bool CreateEmpty(const wxString& path);

private:
    struct FileMark {
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t End = 0;
        bool Known = false;
    };

    // The lock beside the file at lockPath's folder; waits up to waitMs.
    bool TakeLock(const std::string& lockPath);
    bool LockWithin(const wxString& logPath, int waitMs);
    // Whether the current log is another file, or longer, than last seen.
    bool FileChangedSinceMark() const;
    // With the lock held: takes in what changed since the mark.
    size_t CatchUp();
    size_t ReadInto(std::string_view bytes, size_t from, bool skipDuplicates, bool makePending);
    void MarkFile(int fd);

    bxSortedPool& m_Pool;
    wxString m_Path;
    std::vector<qvEntry*> m_Pending;
    double m_OldestPendingSince = 0;
    FileMark m_Mark;
    std::string m_HeldLock; // path of the lock file this instance holds, or empty
};

#endif
