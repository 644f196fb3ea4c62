#ifndef QV_LOG_FILE_H
#define QV_LOG_FILE_H

#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_set>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "log/qvLockFile.h"
#include "log/qvLogBytes.h"
#include "log/qvNoteIndex.h"
#include "log/qvNoteLine.h"

class bxSortedPool;
class bxObjectWithProperties;
class qvEntry;
class qvPieceReader;

// The notes of a large log being made on helper threads before the log is
// loaded (a program starts reading its log before it builds its window):
// the file as it was mapped then, what of it the pieces cover, and the
// pieces.
struct qvLogReadAhead {
    explicit qvLogReadAhead(const std::string& realFile);
    ~qvLogReadAhead();
    qvMappedFile File;
    qvFileMark Covered;
    std::unique_ptr<qvPieceReader> Pieces;
};

// The notes log on disk and the entries still waiting to be written to it.
// Knows nothing of windows: the main window's log operations delegate here.
//
// Several running instances may share one log file. Appends and whole
// rewrites happen only while holding the lock file beside the log. Each
// instance remembers how far it has read or written the file (and which
// file it was), so that lines other instances appended are read into the
// pool before a rewrite and at every flush. A file replaced by another
// instance's rewrite is compared with the pool: notes it gained are taken
// in, notes it lost (removed elsewhere) leave the pool, pending ones stay.
// A symbolic link to the log is followed: the lock and a rewrite concern
// the real file, whatever path reaches it.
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
    // An entry the user removes from the pool: it is no longer written, and
    // until the next rewrite a file that still holds it does not bring it back.
    void EntryLeavingPool(const bxObjectWithProperties* entry);
    // The pool is emptied: nothing pending, nothing removed.
    void ForgetAllPending();
    // Whether the pool holds a note equal in every field (a resent one).
    bool HoldsSameNote(const qvEntry& entry);
    // Removed notes the file still holds: a rewrite is due.
    bool HasUnwrittenRemovals() const { return !m_RemovedNotes.empty(); }
    // True while another instance's changes are taken in: entries leaving
    // the pool then were removed elsewhere, not by the user.
    bool IsTakingInFile() const { return m_TakingInFile; }
    // Why the last write or read of the log failed, for the user; empty
    // after success.
    const wxString& GetTrouble() const { return m_Trouble; }
    // Seconds since the oldest pending entry has been waiting (0 if none).
    double OldestPendingAge() const;

    // Reads a log or import file into the pool, in sorted places. In import
    // mode, notes the log already holds (every field equal) are
    // skipped and the new ones become pending. Returns the number added.
    // progress, when given, is told the number of notes read so far now
    // and then, so that a window can show that a large log is coming in.
    using Progress = std::function<void(size_t notesRead)>;
    size_t Load(const wxString& path, bool importMode, const Progress& progress = Progress());
    // Starts making the notes of a large log on helper threads, for a Load
    // of it later; null when the log is too small to be worth it.
    static std::unique_ptr<qvLogReadAhead> ReadAhead(const wxString& path);
    // The next Load takes those notes, or drops them when it reads another
    // file or the file no longer starts as it did.
    void TakeReadAhead(std::unique_ptr<qvLogReadAhead> ahead) { m_ReadAhead = std::move(ahead); }

    // Notes read by an import (qvImport): how many the pool holds already
    // (every field equal; a note repeated in the list counts once as new),
    // and adding the others as pending entries, returning how many.
    size_t CountKnown(const std::vector<qvNoteFields>& notes);
    size_t AddImported(const std::vector<qvNoteFields>& notes);

    // Writes the whole pool to path atomically (a new file renamed over the
    // old one), under the lock, after taking in what other instances
    // appended. Pending entries are in the pool and are written with it.
    bool Rewrite(const wxString& path, int lockWaitMs = 2000);

    // Appends the pending entries under the lock, first reading what other
    // instances appended. False when nothing could be written (no path, the
    // lock is held elsewhere, the file cannot be opened); they stay pending.
    bool FlushPending(int lockWaitMs = 0);

    // Appends the pending entries to another log file (created with its
    // header if new), under that file's lock; they are then no longer
    // pending here. For notes the current log cannot take.
    bool SavePendingTo(const wxString& path);

    // Reads the notes other instances added to the current log since this
    // instance last read it, without the lock, up to the last whole line.
    // Returns how many. SyncSliceFromFile reads at most about maxBytes of
    // appended lines (a file replaced by a rewrite is read whole), so that
    // a window takes a large burst in over several turns of its loop;
    // HasMoreToRead() says whether it stopped short.
    size_t SyncFromFile();
    size_t SyncSliceFromFile(size_t maxBytes);
    bool HasMoreToRead() const { return m_MoreToRead; }
    // What the last look at the file found gone: notes that left the pool
    // because another copy's rewrite no longer held them, or because the
    // file was cut short or replaced. Cleared by TakeNotesGone().
    struct Gone {
        size_t Removed = 0;  // removed by another copy's rewrite
        bool Replaced = false;
        bool Shrank = false;
    };
    Gone TakeNotesGone();
    // Whether a commit found the lock taken over by another copy since the
    // last call (the commit was not made, or what it replaced was read
    // back; it is tried again).
    bool TakeLostLease() { return std::exchange(m_LostLease, false); }

    // Creates (true) or removes (false) this instance's lock file (see
    // qvLockFile for when a lock left behind is taken over).
    bool Lock(bool lock);
    // The lock file beside the real file of logPath.
    static wxString LockPathFor(const wxString& logPath);
    // The file a path reaches, symbolic links resolved; for a file not yet
    // there, its folder resolved.
    static std::string RealFile(const wxString& path);
    // Where removed notes are kept, beside the log: "FixtureNotesLog.csv"
    // keeps them in "FixtureNotesLog.removed.csv" (in the log's format, so
    // that Import Data brings them back).
    static wxString RemovedPathFor(const wxString& logPath);
    // Appends CSV lines (each with its line feed) to the removed-notes file
    // of logPath and makes them durable; false when that failed.
    static bool KeepRemovedLines(const wxString& logPath, const std::string& appended);
    // The notes of the removed-notes file of logPath.
    static std::vector<qvNoteFields> ReadRemovedNotes(const wxString& logPath);
    // Takes notes out of the removed-notes file of logPath (one line each,
    // as written there), under the log's lock; false when that failed.
    static bool ForgetRemovedNotes(const wxString& logPath, const std::vector<qvNoteFields>& notes);
    // Creates a new log holding only the header line, if no file exists at
    // path. False when no log can be had there.
    static bool CreateEmpty(const wxString& path);

private:
    bool LockWithin(const wxString& logPath, int waitMs);
    void NoteLockTrouble();
    void NoteWriteTrouble(const std::string& file, int error);
    // Whether the current log is another file, or changed, since last seen.
    bool FileChangedSinceMark() const;
    // Takes in what changed since the mark: under the lock the whole file,
    // else up to its last whole line; at most about maxBytes of appended
    // lines.
    size_t CatchUp(bool underLock, size_t maxBytes = SIZE_MAX);
    size_t TakeInAppended(std::string_view bytes, size_t from, size_t& until);
    bool WriteRewrite(const std::string& target, bool current);
    bool AppendPending(int fd, const std::string& target);
    void NoteLostLease();
    // After a rename made when the lease was found lost: lines another copy
    // appended to the replaced file (still open as replaced) after this
    // copy's mark come back as pending notes.
    void RecoverFromReplaced(int replacedFd, off_t from);
    size_t TakeInReplaced(std::string_view bytes, bool removeWhatItLacks);
    size_t ReadInto(std::string_view bytes, size_t from, bool skipDuplicates, bool makePending,
                    const Progress& progress = Progress(), qvPieceReader* readAhead = nullptr);
    void DropFromPending(const std::unordered_set<const qvEntry*>& written);

    bxSortedPool& m_Pool;
    wxString m_Path;
    std::vector<qvEntry*> m_Pending;
    // Written by this copy after lines it had not read yet: they stay in the
    // file beyond the mark until a take-in reads past them.
    std::vector<qvEntry*> m_Unread;
    bool m_MoreToRead = false;
    bool m_LostLease = false;
    Gone m_Gone;
    double m_OldestPendingSince = 0;
    // What this instance last read or wrote of the current log.
    qvFileMark m_Mark;
    qvLockFile m_Lock;
    wxString m_Trouble;
    // Every note of the pool, built when first asked for.
    qvNoteIndex m_Index;
    bool m_IndexBuilt = false;
    // CSV lines of notes removed here since the last rewrite.
    std::unordered_multiset<std::string> m_RemovedNotes;
    bool m_TakingInFile = false;
    std::unique_ptr<qvLogReadAhead> m_ReadAhead;
};

#endif
