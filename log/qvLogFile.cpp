#include "log/qvLogFile.h"

#include "log/qvNoteIndex.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <wx/filename.h>

#include "Library/Collections/bxPool.h"
#include "Library/Object/bxDebug.h"
#include "log/qvCsv.h"
#include "log/qvLogBytes.h"
#include "log/qvEntry.h"
#include "log/qvPieceReader.h"


namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string FileSystemPath(const wxString& path)
{
    const wxScopedCharBuffer bytes = path.fn_str();
    return std::string(bytes.data(), bytes.length());
}

mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace


qvLogReadAhead::qvLogReadAhead(const std::string& realFile) : File(realFile)
{
}

qvLogReadAhead::~qvLogReadAhead() = default;

qvLogFile::qvLogFile(bxSortedPool& pool) : m_Pool(pool)
{
}

qvLogFile::~qvLogFile()
{
    Lock(false);
}

void qvLogFile::SetPath(const wxString& path)
{
    if (path != m_Path) {
        m_Mark = qvFileMark();
        m_RemovedNotes.clear();
        // Written to the old file: this one never holds them.
        m_Pending.insert(m_Pending.end(), m_Unread.begin(), m_Unread.end());
        m_Unread.clear();
        m_MoreToRead = false;
    }
    m_Path = path;
}

void qvLogFile::AddPending(qvEntry* entry)
{
    if (m_Pending.empty())
        m_OldestPendingSince = Now();
    m_Pending.push_back(entry);
    if (m_IndexBuilt)
        m_Index.Add(entry);
}

void qvLogFile::EntryLeavingPool(const bxObjectWithProperties* object)
{
    const auto* entry = dynamic_cast<const qvEntry*>(object);
    if (!entry)
        return;
    if (m_IndexBuilt)
        m_Index.Remove(entry);
    const auto pending = std::find(m_Pending.begin(), m_Pending.end(), entry);
    if (pending != m_Pending.end()) {
        m_Pending.erase(pending);
        return;
    }
    const auto unread = std::find(m_Unread.begin(), m_Unread.end(), entry);
    if (unread != m_Unread.end())
        m_Unread.erase(unread);
    std::string line;
    entry->AppendCsvLine(line);
    m_RemovedNotes.insert(std::move(line));
}

void qvLogFile::ForgetAllPending()
{
    m_Pending.clear();
    m_Unread.clear();
    m_RemovedNotes.clear();
    m_Index.Clear();
    m_IndexBuilt = false;
}

bool qvLogFile::HoldsSameNote(const qvEntry& entry)
{
    if (!m_IndexBuilt || m_Index.Size() != m_Pool.GetCount()) {
        m_Index.Clear();
        for (bxObjectWithProperties* object : m_Pool.GetObjects())
            if (const auto* note = dynamic_cast<const qvEntry*>(object))
                m_Index.Add(note);
        m_IndexBuilt = true;
    }
    return m_Index.Contains(entry);
}

double qvLogFile::OldestPendingAge() const
{
    return m_Pending.empty() ? 0.0 : Now() - m_OldestPendingSince;
}

std::string qvLogFile::RealFile(const wxString& path)
{
    return qvRealFile(FileSystemPath(path));
}

wxString qvLogFile::LockPathFor(const wxString& logPath)
{
    return wxString(qvLockPathFor(FileSystemPath(logPath)).c_str(), wxConvFile);
}

wxString qvLogFile::RemovedPathFor(const wxString& logPath)
{
    wxFileName name(logPath);
    name.SetName(name.GetName() + ".removed");
    name.SetExt("csv");
    return name.GetFullPath();
}

bool qvLogFile::KeepRemovedLines(const wxString& logPath, const std::string& appended)
{
    const int fd = open(FileSystemPath(RemovedPathFor(logPath)).c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC,
                        0666);
    if (fd < 0)
        return false;
    const bool durable = qvAppendDurably(fd, appended);
    close(fd);
    return durable;
}

std::vector<qvNoteFields> qvLogFile::ReadRemovedNotes(const wxString& logPath)
{
    const qvMappedFile file(FileSystemPath(RemovedPathFor(logPath)));
    return file.IsOk() ? qvNotesIn(file.Bytes()) : std::vector<qvNoteFields>();
}

bool qvLogFile::ForgetRemovedNotes(const wxString& logPath, const std::vector<qvNoteFields>& notes)
{
    const std::string path = FileSystemPath(RemovedPathFor(logPath));
    qvLockFile lock;
    if (!lock.AcquireWithin(qvLockPathFor(FileSystemPath(logPath)), 2000))
        return false;
    std::unordered_multiset<std::string> forgotten;
    for (const qvNoteFields& note : notes)
        forgotten.insert(qvNoteLine(note));
    std::string kept;
    for (const qvNoteFields& note : ReadRemovedNotes(logPath)) {
        std::string line = qvNoteLine(note);
        const auto found = forgotten.find(line);
        if (found != forgotten.end())
            forgotten.erase(found);
        else
            kept += line;
    }
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, NewFileMode()) == 0 && qvWriteAll(fd, kept) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && lock.ProveHeld() && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

bool qvLogFile::CreateEmpty(const wxString& path)
{
    const int fd = open(FileSystemPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST;
    // A new log says what its columns are, for whoever opens it elsewhere.
    const std::string header = std::string(qvLOG_HEADER) + "\n";
    const bool written = qvWriteAll(fd, header) && fsync(fd) == 0;
    close(fd);
    return written;
}

bool qvLogFile::Lock(bool lock)
{
    if (!lock)
        return m_Lock.Release();
    if (m_Path.empty() || !m_Lock.Acquire(FileSystemPath(LockPathFor(m_Path)))) {
        NoteLockTrouble();
        return false;
    }
    return true;
}

bool qvLogFile::LockWithin(const wxString& logPath, int waitMs)
{
    if (logPath.empty()) {
        m_Trouble = _("no log file is chosen");
        return false;
    }
    if (!m_Lock.AcquireWithin(FileSystemPath(LockPathFor(logPath)), waitMs)) {
        NoteLockTrouble();
        return false;
    }
    return true;
}

void qvLogFile::NoteLockTrouble()
{
    const wxString lockPath = m_Path.empty() ? wxString() : LockPathFor(m_Path);
    const wxString error = wxString::FromUTF8(m_Lock.GetError().c_str());
    switch (m_Lock.GetTrouble()) {
    case qvLockFile::Trouble::HeldElsewhere: {
        const qvLockFile::Holder& holder = m_Lock.GetHolder();
        m_Trouble = holder.Token.empty()
                        ? _("the log is locked by another copy of the program")
                        : wxString::Format(_("the log is locked by %s (process %ld)"),
                                           wxString::FromUTF8(holder.Host.c_str()), holder.Pid);
        break;
    }
    case qvLockFile::Trouble::NotAFile:
        m_Trouble = wxString::Format(_("%s is not a lock file (a folder or a link?): remove it"), lockPath);
        break;
    case qvLockFile::Trouble::CannotCreate:
        m_Trouble = wxString::Format(_("the lock file %s cannot be created: %s"), lockPath, error);
        break;
    case qvLockFile::Trouble::CannotRemove:
        m_Trouble = wxString::Format(_("the stale lock file %s cannot be removed: %s"), lockPath, error);
        break;
    case qvLockFile::Trouble::None:
        m_Trouble = _("the log is locked");
        break;
    }
}

void qvLogFile::NoteWriteTrouble(const std::string& file, int error)
{
    m_Trouble = wxString::Format(_("%s cannot be written: %s"), wxString(file.c_str(), wxConvFile),
                                 wxString::FromUTF8(std::strerror(error)));
}

namespace {

// A take-in of more notes than this refreshes the views once; fewer take a
// row each (new notes sort at the end of a list in time order, where a row
// costs little even among a million).
constexpr size_t NotesAddedOneByOne = 1000;

// A flush reads at most this much of what others appended first.
constexpr size_t ReadBeforeFlushAtMost = 1 << 20;

// Below this many bytes a log is read by one thread.
constexpr size_t ReadInPiecesFrom = 4 << 20;

bool WorthReadingInPieces(size_t bytes)
{
    return bytes >= ReadInPiecesFrom && std::thread::hardware_concurrency() >= 2;
}

} // namespace

std::unique_ptr<qvLogReadAhead> qvLogFile::ReadAhead(const wxString& path)
{
    auto ahead = std::make_unique<qvLogReadAhead>(RealFile(path));
    // Without the lock another copy may be appending: its last line is
    // read under the lock, and so is any note it was writing then.
    const std::string_view lines = qvCompleteLines(ahead->File.Bytes());
    if (!ahead->File.IsOk() || !WorthReadingInPieces(lines.size()))
        return nullptr;
    ahead->Covered = qvFileMark::Of(ahead->File, lines);
    // Every entry takes the shape of the first: it is made here, before
    // other threads make entries while this one goes on building windows.
    qvEntry::PrepareShape();
    ahead->Pieces = std::make_unique<qvPieceReader>(lines, 0, qvPieceReader::Bytes::MayGrow,
                                                    std::thread::hardware_concurrency(),
                                                    qvPieceReader::Helpers::InTheBackground);
    return ahead;
}

size_t qvLogFile::ReadInto(std::string_view bytes, size_t from, bool skipDuplicates, bool makePending,
                           const Progress& progress, qvPieceReader* readAhead)
{
    constexpr size_t NotesBetweenProgress = 50000;
    std::unique_ptr<qvNoteIndex> index;
    if (skipDuplicates) {
        index = std::make_unique<qvNoteIndex>(m_Pool.GetCount());
        for (bxObjectWithProperties* object : m_Pool.GetObjects())
            if (auto* entry = dynamic_cast<qvEntry*>(object))
                index->Add(entry);
    }
    m_IndexBuilt = false;
    size_t added = 0;
    const auto take = [&](qvEntry* entry) {
        m_Pool.InsertSorted(entry, true, false);
        if (makePending)
            AddPending(entry);
        ++added;
        if (progress && added % NotesBetweenProgress == 0)
            progress(added);
    };
    const auto readOne = [&](const std::vector<std::string>& fields) {
        auto* entry = new qvEntry();
        entry->SetFromCsvFields(fields);
        if (index) {
            if (index->Contains(*entry)) {
                delete entry;
                return;
            }
            index->Add(entry);
        }
        take(entry);
    };
    if (readAhead)
        from = readAhead->HandOver([&](qvEntry* entry) {
            entry->TakeCurrentGrid(); // it may have been made before the window's grid was
            take(entry);
        });
    if (index || !WorthReadingInPieces(bytes.size() - std::min(from, bytes.size()))) {
        qvForEachRecord(bytes, from, readOne);
        return added;
    }
    // This thread and a helper make the pieces' notes.
    qvPieceReader pieces(bytes, from, qvPieceReader::Bytes::Whole, 1, qvPieceReader::Helpers::AsBusyAsTheRest);
    from = pieces.HandOver(take);
    qvForEachRecord(bytes, from, readOne);
    return added;
}

namespace {

std::unique_ptr<qvEntry> EntryOf(const qvNoteFields& note)
{
    auto entry = std::make_unique<qvEntry>();
    entry->SetFromCsvFields(std::vector<std::string>(note.begin(), note.end()));
    return entry;
}

} // namespace

size_t qvLogFile::CountKnown(const std::vector<qvNoteFields>& notes)
{
    qvNoteIndex index(m_Pool.GetCount());
    for (bxObjectWithProperties* object : m_Pool.GetObjects())
        if (auto* entry = dynamic_cast<qvEntry*>(object))
            index.Add(entry);
    // A note repeated in the list is new once, then known.
    std::vector<std::unique_ptr<qvEntry>> seen;
    size_t known = 0;
    for (const qvNoteFields& note : notes) {
        std::unique_ptr<qvEntry> entry = EntryOf(note);
        if (index.Contains(*entry)) {
            ++known;
        } else {
            index.Add(entry.get());
            seen.push_back(std::move(entry));
        }
    }
    return known;
}

size_t qvLogFile::AddImported(const std::vector<qvNoteFields>& notes)
{
    m_Pool.BeginUpdate();
    qvNoteIndex index(m_Pool.GetCount());
    for (bxObjectWithProperties* object : m_Pool.GetObjects())
        if (auto* entry = dynamic_cast<qvEntry*>(object))
            index.Add(entry);
    m_IndexBuilt = false;
    size_t added = 0;
    for (const qvNoteFields& note : notes) {
        std::unique_ptr<qvEntry> entry = EntryOf(note);
        if (index.Contains(*entry))
            continue;
        qvEntry* kept = entry.release();
        index.Add(kept);
        m_Pool.InsertSorted(kept, true, false);
        AddPending(kept);
        ++added;
    }
    m_Pool.EndUpdate();
    return added;
}

size_t qvLogFile::Load(const wxString& path, bool importMode, const Progress& progress)
{
    m_Pool.BeginUpdate();
    const bool current = !importMode && path == m_Path;
    const qvMappedFile file(RealFile(path));
    // Notes read ahead serve only the current log, as long as the file
    // still starts with what they were read from.
    std::unique_ptr<qvLogReadAhead> ahead = std::move(m_ReadAhead);
    size_t added = 0;
    if (file.IsOk()) {
        // Read without the lock: a line another copy is appending is read
        // later, whole.
        const std::string_view bytes = current ? qvCompleteLines(file.Bytes()) : file.Bytes();
        if (!current || (ahead && (!ahead->Covered.StillStartsOf(file) ||
                                   static_cast<size_t>(ahead->Covered.End) > bytes.size())))
            ahead.reset();
        added = ReadInto(bytes, 0, importMode, importMode, progress, ahead ? ahead->Pieces.get() : nullptr);
        if (current) {
            m_Mark = qvFileMark::Of(file, bytes);
            // A last line without its line feed is either being appended or
            // was saved so (by a spreadsheet): with the lock it is final.
            if (bytes.size() < file.Bytes().size() && LockWithin(m_Path, 2000)) {
                added += CatchUp(true);
                Lock(false);
            }
        }
    }
    m_Pool.EndUpdate();
    return added;
}

bool qvLogFile::FileChangedSinceMark() const
{
    if (m_Path.empty())
        return false;
    const int fd = open(RealFile(m_Path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool unchanged = m_Mark.Describes(fd);
    close(fd);
    return !unchanged;
}

void qvLogFile::DropFromPending(const std::unordered_set<const qvEntry*>& written)
{
    if (written.empty())
        return;
    const auto isWritten = [&](const qvEntry* entry) { return written.count(entry) > 0; };
    m_Pending.erase(std::remove_if(m_Pending.begin(), m_Pending.end(), isWritten), m_Pending.end());
    m_Unread.erase(std::remove_if(m_Unread.begin(), m_Unread.end(), isWritten), m_Unread.end());
}

// Lines appended since the mark, those that start before until. One that
// equals a pending note of this pool is that note, already on disk (a
// device that sent it to both); one that equals a note this copy wrote
// after lines it had not read is that note. until becomes where the read
// stopped.
size_t qvLogFile::TakeInAppended(std::string_view bytes, size_t from, size_t& until)
{
    qvNoteIndex pending(m_Pending.size() + m_Unread.size());
    for (const qvEntry* entry : m_Pending)
        pending.Add(entry);
    for (const qvEntry* entry : m_Unread)
        pending.Add(entry);
    std::unordered_set<const qvEntry*> written;
    std::vector<qvEntry*> added;
    until = qvForEachRecordBefore(bytes, from, until, [&](const std::vector<std::string>& fields) {
        auto* entry = new qvEntry();
        entry->SetFromCsvFields(fields);
        if (pending.Size() > 0)
            if (const qvEntry* same = pending.Take(*entry)) {
                written.insert(same);
                delete entry;
                return;
            }
        m_Pool.InsertSorted(entry, false, false);
        if (m_IndexBuilt)
            m_Index.Add(entry);
        added.push_back(entry);
    });
    // A few new notes take a row each in the views; more are shown by one
    // refresh of them.
    if (added.size() <= NotesAddedOneByOne)
        for (qvEntry* entry : added)
            m_Pool.NotifyAdded(entry);
    else
        m_Pool.NotifyRearranged();
    DropFromPending(written);
    return added.size();
}

// A file that is not the one last seen: its notes and the pool's are
// matched one to one. Pool notes the file lacks were removed by the
// instance that rewrote it (when the file is the log this pool was read
// from), except pending ones; file notes the pool lacks are taken in,
// except those removed here since.
size_t qvLogFile::TakeInReplaced(std::string_view bytes, bool removeWhatItLacks)
{
    // Notes this copy wrote count as on disk: a rewrite that lacks them
    // removed them (a copy that lost its lease renames nothing over them).
    qvNoteIndex onDisk(m_Pool.GetCount()), pending(m_Pending.size());
    const std::unordered_set<const qvEntry*> pendingSet(m_Pending.begin(), m_Pending.end());
    m_Unread.clear();
    for (bxObjectWithProperties* object : m_Pool.GetObjects())
        if (const auto* entry = dynamic_cast<const qvEntry*>(object))
            (pendingSet.count(entry) ? pending : onDisk).Add(entry);
    std::unordered_set<const qvEntry*> written;
    std::string line;
    size_t added = 0;
    m_Pool.BeginUpdate();
    qvForEachRecord(bytes, 0, [&](const std::vector<std::string>& fields) {
        auto* entry = new qvEntry();
        entry->SetFromCsvFields(fields);
        if (onDisk.Take(*entry)) {
            delete entry;
            return;
        }
        if (const qvEntry* same = pending.Take(*entry)) {
            written.insert(same);
            delete entry;
            return;
        }
        if (!m_RemovedNotes.empty()) {
            line.clear();
            entry->AppendCsvLine(line);
            const auto removed = m_RemovedNotes.find(line);
            if (removed != m_RemovedNotes.end()) {
                m_RemovedNotes.erase(removed);
                delete entry;
                return;
            }
        }
        m_Pool.InsertSorted(entry, true, false);
        ++added;
    });
    if (removeWhatItLacks) {
        std::vector<bxObjectWithProperties*> gone;
        onDisk.ForEach([&](const qvEntry* entry) { gone.push_back(const_cast<qvEntry*>(entry)); });
        m_TakingInFile = true;
        m_Pool.RemoveObjects(gone, true);
        m_TakingInFile = false;
        m_Gone.Removed += gone.size();
    }
    m_Pool.EndUpdate();
    DropFromPending(written);
    m_IndexBuilt = false;
    return added;
}

size_t qvLogFile::CatchUp(bool underLock, size_t maxBytes)
{
    m_MoreToRead = false;
    if (m_Path.empty() || !FileChangedSinceMark())
        return 0;
    const qvMappedFile file(RealFile(m_Path));
    if (!file.IsOk())
        return 0;
    // Without the lock a line may be being appended: it is read next time.
    const std::string_view bytes = underLock ? file.Bytes() : qvCompleteLines(file.Bytes());
    size_t added = 0;
    if (m_Mark.StillStartsOf(file)) {
        const size_t from = static_cast<size_t>(m_Mark.End);
        if (from >= bytes.size())
            return 0;
        size_t until = bytes.size();
        if (maxBytes < until - std::min(from, until))
            until = from + maxBytes;
        added = TakeInAppended(bytes, from, until);
        m_MoreToRead = until < bytes.size();
        m_Mark = qvFileMark::Of(file, bytes.substr(0, until));
        return added;
    }
    if (m_Mark.Known) {
        struct stat st;
        m_Gone.Replaced = true;
        m_Gone.Shrank = m_Mark.Inode == file.Inode() && fstat(file.Descriptor(), &st) == 0 && st.st_size < m_Mark.End;
    }
    added = TakeInReplaced(bytes, m_Mark.Known);
    m_Mark = qvFileMark::Of(file, bytes);
    return added;
}

size_t qvLogFile::SyncFromFile()
{
    return CatchUp(false);
}

size_t qvLogFile::SyncSliceFromFile(size_t maxBytes)
{
    return CatchUp(false, maxBytes);
}

qvLogFile::Gone qvLogFile::TakeNotesGone()
{
    const Gone gone = m_Gone;
    m_Gone = Gone();
    return gone;
}

void qvLogFile::NoteLostLease()
{
    m_LostLease = true;
    m_Trouble = _("another copy took the lock over while this one was held up; what it wrote is read first, then "
                  "this copy writes again");
}

bool qvLogFile::FlushPending(int lockWaitMs)
{
    if (m_Pending.empty()) {
        m_Trouble.clear();
        return true;
    }
    // What others appended is read before the lock is taken; a burst too
    // large to read now is read later, past the lines written here.
    CatchUp(false, ReadBeforeFlushAtMost);
    if (m_Pending.empty()) {
        m_Trouble.clear();
        return true;
    }
    if (!LockWithin(m_Path, lockWaitMs))
        return false;
    const std::string target = RealFile(m_Path);
    const int fd = open(target.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        NoteWriteTrouble(target, errno);
        Lock(false);
        return false;
    }
    const bool written = AppendPending(fd, target);
    close(fd);
    Lock(false);
    return written;
}

bool qvLogFile::AppendPending(int fd, const std::string& target)
{
    if (!m_Lock.ProveHeld()) {
        NoteLostLease();
        return false;
    }
    // What came since the look before the lock is little: it is read now.
    if (!m_Mark.Describes(fd))
        CatchUp(true, ReadBeforeFlushAtMost);
    if (m_Pending.empty()) {
        m_Trouble.clear();
        return true;
    }
    const bool readToTheEnd = m_Mark.Describes(fd);
    const off_t before = m_Mark.End;
    const bool open = qvLastLineIsOpen(fd);
    std::string lines;
    for (const qvEntry* entry : m_Pending)
        entry->AppendCsvLine(lines);
    if (!qvAppendDurably(fd, lines)) {
        NoteWriteTrouble(target, errno);
        return false;
    }
    // A copy that took the lease over while this one wrote may have
    // replaced the file: the notes then stay pending, and the next flush
    // finds out from the file whether they stayed.
    if (!m_Lock.ProveHeld() || !qvIsFileAt(fd, target)) {
        NoteLostLease();
        return false;
    }
    // The mark moves over these lines only when nothing unread lies before
    // them and nothing came after; otherwise they are recognised when read.
    const qvFileMark after = qvFileMark::OfOpenFile(fd);
    if (readToTheEnd && after.End == before + static_cast<off_t>(lines.size() + (open ? 1 : 0)))
        m_Mark = after;
    else
        m_Unread.insert(m_Unread.end(), m_Pending.begin(), m_Pending.end());
    m_Pending.clear();
    m_Trouble.clear();
    return true;
}

bool qvLogFile::SavePendingTo(const wxString& path)
{
    if (m_Pending.empty())
        return true;
    const std::string target = RealFile(path);
    // A file made here and now is nobody else's log: it needs no lock (the
    // lock of its folder may be the very one that keeps the notes waiting).
    int fd = open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    qvLockFile lock;
    if (fd < 0 && errno == EEXIST) {
        if (!lock.AcquireWithin(FileSystemPath(LockPathFor(path)), 2000)) {
            m_Trouble = wxString::Format(_("%s is locked by another copy"), path);
            return false;
        }
        fd = open(target.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0) {
        NoteWriteTrouble(target, errno);
        return false;
    }
    struct stat st;
    std::string lines;
    if (fstat(fd, &st) == 0 && st.st_size == 0)
        lines = std::string(qvLOG_HEADER) + "\n";
    for (const qvEntry* entry : m_Pending)
        entry->AppendCsvLine(lines);
    const bool written = qvAppendDurably(fd, lines);
    if (written)
        m_Pending.clear();
    else
        NoteWriteTrouble(target, errno);
    close(fd);
    return written;
}

bool qvLogFile::Rewrite(const wxString& path, int lockWaitMs)
{
    if (path.empty()) {
        m_Trouble = _("no log file is chosen");
        return false;
    }
    const std::string target = RealFile(path);
    const bool current = !m_Path.empty() && target == RealFile(m_Path);
    // The long part of catching up is done before the lock is taken.
    if (current)
        CatchUp(false);
    // The lock lives beside the file being written.
    if (!LockWithin(path, lockWaitMs))
        return false;
    if (current)
        CatchUp(true);
    const bool ok = WriteRewrite(target, current);
    Lock(false);
    return ok;
}

// With the lock held: the pool goes to a new file that is renamed over the
// old one once the lease and the old file are proven unchanged.
bool qvLogFile::WriteRewrite(const std::string& target, bool current)
{
    std::string temporary = target + ".tmp-XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        NoteWriteTrouble(target, errno);
        return false;
    }
    struct stat existing;
    const mode_t mode = stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode();
    bool ok = fchmod(fd, mode) == 0;
    std::string chunk = qvLOG_HEADER;
    chunk += '\n';
    for (bxObjectWithProperties* object : m_Pool.GetObjects()) {
        if (!ok)
            break;
        if (const auto* entry = dynamic_cast<const qvEntry*>(object))
            entry->AppendCsvLine(chunk);
        if (chunk.size() > (1u << 20)) {
            ok = qvWriteAll(fd, chunk);
            chunk.clear();
        }
    }
    ok = ok && qvWriteAll(fd, chunk) && fsync(fd) == 0;
    int error = errno;
    ok = close(fd) == 0 && ok;
    // The file replaced stays open: should the lease turn out lost, what
    // another copy appended to it meanwhile is still there to be read.
    const int replaced = current ? open(target.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    const bool proven = m_Lock.ProveHeld() && (!current || replaced < 0 || m_Mark.Describes(replaced));
    if (ok && !proven) {
        unlink(temporary.c_str());
        if (replaced >= 0)
            close(replaced);
        NoteLostLease();
        return false;
    }
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        error = error ? error : errno;
        unlink(temporary.c_str());
        if (replaced >= 0)
            close(replaced);
        NoteWriteTrouble(target, error);
        return false;
    }
    // Make the rename itself durable.
    const std::string folder = target.substr(0, target.rfind('/'));
    const int dirFd = open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    const off_t read = m_Mark.End;
    if (current) {
        const int readFd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (readFd >= 0) {
            m_Mark = qvFileMark::OfOpenFile(readFd);
            close(readFd);
        }
        m_Pending.clear();
        m_Unread.clear();
        m_RemovedNotes.clear();
    }
    m_Trouble.clear();
    if (current && replaced >= 0 && !m_Lock.ProveHeld()) {
        RecoverFromReplaced(replaced, read);
        NoteLostLease();
    }
    if (replaced >= 0)
        close(replaced);
    return true;
}

void qvLogFile::RecoverFromReplaced(int replacedFd, off_t from)
{
    struct stat st;
    if (fstat(replacedFd, &st) != 0 || st.st_size <= from)
        return;
    // Only what came after this copy's mark: it starts at a line.
    std::string bytes(static_cast<size_t>(st.st_size - from), '\0');
    const ssize_t n = pread(replacedFd, &bytes[0], bytes.size(), from);
    if (n <= 0)
        return;
    bytes.resize(static_cast<size_t>(n));
    m_Pool.BeginUpdate();
    qvForEachRecord(bytes, 0, [&](const std::vector<std::string>& fields) {
        auto* entry = new qvEntry();
        entry->SetFromCsvFields(fields);
        m_Pool.InsertSorted(entry, true, false);
        AddPending(entry);
    });
    m_Pool.EndUpdate();
    m_IndexBuilt = false;
}
