#include "log/qvLogFile.h"

#include "log/qvNoteIndex.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <wx/filename.h>

#include "Library/Object/bxPool.h"
#include "Library/Object/bxDebug.h"
#include "log/qvCsv.h"
#include "log/qvEntry.h"

const char* const qvLOG_HEADER = "EPOCH Time,ISO Date,ISO Time,UID,Note,Showname,Fixture ID,Username";
const char* const qvLOG_HEADER_PREFIX = "EPOCH Time,ISO Date,ISO Time,UID,Note,";
const char* const qvLOG_DEFAULT_NAME = "FixtureNotesLog.csv";
const char* const qvLOG_LOCK_NAME = "FixtureNotesLog.lck";

namespace {

// A quoted field may span line breaks, but not without bound: a quote that
// has not closed within this much text is taken as an ordinary character.
constexpr size_t MaxRecordLines = 1000;
constexpr size_t MaxRecordBytes = 1 << 20;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string FileSystemPath(const wxString& path)
{
    const wxScopedCharBuffer bytes = path.fn_str();
    return std::string(bytes.data(), bytes.length());
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

size_t LineEnd(std::string_view bytes, size_t from)
{
    const size_t end = bytes.find_first_of("\r\n", from);
    return end == std::string_view::npos ? bytes.size() : end;
}

size_t AfterLineBreak(std::string_view bytes, size_t lineEnd)
{
    if (lineEnd >= bytes.size())
        return bytes.size();
    if (bytes[lineEnd] == '\r' && lineEnd + 1 < bytes.size() && bytes[lineEnd + 1] == '\n')
        return lineEnd + 2;
    return lineEnd + 1;
}

// Calls onRecord with the fields of every note record from position from
// on; header lines and lines without a comma are skipped.
void ForEachRecord(std::string_view bytes, size_t from,
                   const std::function<void(const std::vector<std::string>&)>& onRecord)
{
    std::vector<std::string> fields;
    const std::string_view headerPrefix(qvLOG_HEADER_PREFIX);
    size_t pos = from;
    if (pos == 0 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3; // a byte-order mark some editors add
    while (pos < bytes.size()) {
        size_t end = LineEnd(bytes, pos);
        std::string_view record(bytes.data() + pos, end - pos);
        bool complete = qvSplitCsvRecord(record, fields, false);
        // A quoted field holding line breaks: take in more lines.
        size_t extendedEnd = end;
        for (size_t lines = 1; !complete && extendedEnd < bytes.size() && lines < MaxRecordLines; ++lines) {
            extendedEnd = LineEnd(bytes, AfterLineBreak(bytes, extendedEnd));
            if (extendedEnd - pos > MaxRecordBytes)
                break;
            const std::string_view longer(bytes.data() + pos, extendedEnd - pos);
            if (qvSplitCsvRecord(longer, fields, false)) {
                complete = true;
                record = longer;
                end = extendedEnd;
            }
        }
        if (!complete)
            qvSplitCsvRecord(record, fields, true); // the line as it stands
        pos = AfterLineBreak(bytes, end);
        if (record.substr(0, headerPrefix.size()) == headerPrefix || record.find(',') == std::string_view::npos)
            continue;
        onRecord(fields);
    }
}

// A file's bytes, mapped read-only: a large log is parsed where the system
// caches it, without copying it first.
class MappedFile
{
public:
    explicit MappedFile(const wxString& path)
    {
        const int fd = open(FileSystemPath(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st;
        if (fstat(fd, &st) == 0) {
            m_Device = st.st_dev;
            m_Inode = st.st_ino;
            m_Size = static_cast<size_t>(st.st_size);
            m_Ok = true;
            if (m_Size > 0) {
                m_Data = mmap(nullptr, m_Size, PROT_READ, MAP_PRIVATE, fd, 0);
                if (m_Data == MAP_FAILED) {
                    m_Data = nullptr;
                    m_Ok = false;
                } else {
                    madvise(m_Data, m_Size, MADV_SEQUENTIAL);
                }
            }
        }
        close(fd);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile()
    {
        if (m_Data)
            munmap(m_Data, m_Size);
    }
    bool IsOk() const { return m_Ok; }
    std::string_view Bytes() const { return m_Data ? std::string_view(static_cast<const char*>(m_Data), m_Size) : std::string_view(); }
    dev_t Device() const { return m_Device; }
    ino_t Inode() const { return m_Inode; }

private:
    void* m_Data = nullptr;
    size_t m_Size = 0;
    dev_t m_Device = 0;
    ino_t m_Inode = 0;
    bool m_Ok = false;
};

mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

qvLogFile::qvLogFile(bxSortedPool& pool) : m_Pool(pool)
{
}

qvLogFile::~qvLogFile()
{
    Lock(false);
}

void qvLogFile::SetPath(const wxString& path)
{
    if (path != m_Path)
        m_Mark = FileMark();
    m_Path = path;
}

void qvLogFile::AddPending(qvEntry* entry)
{
    if (m_Pending.empty())
        m_OldestPendingSince = Now();
    m_Pending.push_back(entry);
}

void qvLogFile::ForgetPending(const bxObjectWithProperties* entry)
{
    m_Pending.erase(std::remove(m_Pending.begin(), m_Pending.end(), entry), m_Pending.end());
}

double qvLogFile::OldestPendingAge() const
{
    return m_Pending.empty() ? 0.0 : Now() - m_OldestPendingSince;
}

wxString qvLogFile::LockPathFor(const wxString& logPath)
{
    return wxFileName(logPath).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + qvLOG_LOCK_NAME;
}

namespace {

// Whether the file ends in a line without its line feed.
bool LastLineIsOpen(int fd)
{
    struct stat info;
    char last = '\n';
    return fstat(fd, &info) == 0 && info.st_size > 0 && pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
}

} // namespace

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
    const std::string lines = LastLineIsOpen(fd) ? "\n" + appended : appended;
    size_t written = 0;
    while (written < lines.size()) {
        const ssize_t n = write(fd, lines.data() + written, lines.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool durable = written == lines.size() && fsync(fd) == 0;
    close(fd);
    return durable;
}

bool qvLogFile::CreateEmpty(const wxString& path)
{
    const int fd = open(FileSystemPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST;
    // A new log says what its columns are, for whoever opens it elsewhere.
    const std::string header = std::string(qvLOG_HEADER) + "\n";
    const bool written = write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size()) &&
                         fsync(fd) == 0;
    close(fd);
    return written;
}

bool qvLogFile::Lock(bool lock)
{
    if (!lock) {
        if (m_HeldLock.empty())
            return false;
        const bool removed = unlink(m_HeldLock.c_str()) == 0;
        m_HeldLock.clear();
        return removed;
    }
    return !m_Path.empty() && TakeLock(FileSystemPath(LockPathFor(m_Path)));
}

bool qvLogFile::TakeLock(const std::string& lockPath)
{
    if (!m_HeldLock.empty())
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Created exclusively and never through a symbolic link.
        const int fd = open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            const bool written = WriteAll(fd, "In use by:\n") && WriteAll(fd, "Qavlon R!Q\n");
            close(fd);
            if (!written) {
                unlink(lockPath.c_str());
                return false;
            }
            m_HeldLock = lockPath;
            return true;
        }
        if (errno != EEXIST)
            return false;
        struct stat st;
        if (lstat(lockPath.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            return false;
        if (time(nullptr) - st.st_mtime <= StaleLockSeconds)
            return false;
        // Left behind by an instance that stopped during a write.
        unlink(lockPath.c_str());
    }
    return false;
}

bool qvLogFile::LockWithin(const wxString& logPath, int waitMs)
{
    if (logPath.empty())
        return false;
    const std::string lockPath = FileSystemPath(LockPathFor(logPath));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!TakeLock(lockPath)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void qvLogFile::MarkFile(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        m_Mark = FileMark();
        return;
    }
    m_Mark.Device = st.st_dev;
    m_Mark.Inode = st.st_ino;
    m_Mark.End = st.st_size;
    m_Mark.Known = true;
}

size_t qvLogFile::ReadInto(std::string_view bytes, size_t from, bool skipDuplicates, bool makePending)
{
    std::unique_ptr<qvNoteIndex> index;
    if (skipDuplicates) {
        index = std::make_unique<qvNoteIndex>(m_Pool.GetCount());
        for (bxObjectWithProperties* object : m_Pool.GetObjects())
            if (auto* entry = dynamic_cast<qvEntry*>(object))
                index->Add(entry);
    }
    size_t added = 0;
    ForEachRecord(bytes, from, [&](const std::vector<std::string>& fields) {
        auto* entry = new qvEntry();
        entry->SetFromCsvFields(fields);
        if (index) {
            if (index->Contains(*entry)) {
                delete entry;
                return;
            }
            index->Add(entry);
        }
        m_Pool.InsertSorted(entry, true, false);
        if (makePending)
            AddPending(entry);
        ++added;
    });
    return added;
}

size_t qvLogFile::Load(const wxString& path, bool importMode)
{
    m_Pool.BeginUpdate();
    const bool current = !importMode && path == m_Path;
    // Read the current log while no other instance writes to it.
    const bool locked = current && LockWithin(m_Path, 2000);
    const MappedFile file(path);
    size_t added = 0;
    if (file.IsOk()) {
        added = ReadInto(file.Bytes(), 0, importMode, importMode);
        if (current)
            m_Mark = FileMark{file.Device(), file.Inode(), static_cast<off_t>(file.Bytes().size()), true};
    }
    if (locked)
        Lock(false);
    m_Pool.EndUpdate();
    return added;
}

bool qvLogFile::FileChangedSinceMark() const
{
    struct stat st;
    if (m_Path.empty() || stat(FileSystemPath(m_Path).c_str(), &st) != 0)
        return false;
    return !m_Mark.Known || st.st_dev != m_Mark.Device || st.st_ino != m_Mark.Inode || st.st_size != m_Mark.End;
}

size_t qvLogFile::CatchUp()
{
    struct stat st;
    if (m_Path.empty() || stat(FileSystemPath(m_Path).c_str(), &st) != 0)
        return 0;
    const bool sameFile = m_Mark.Known && st.st_dev == m_Mark.Device && st.st_ino == m_Mark.Inode &&
                          st.st_size >= m_Mark.End;
    if (sameFile && st.st_size == m_Mark.End)
        return 0;
    const MappedFile file(m_Path);
    if (!file.IsOk())
        return 0;
    const std::string_view bytes = file.Bytes();
    size_t added = 0;
    if (sameFile) {
        // Lines appended by other instances since this one last looked.
        added = ReadInto(bytes, static_cast<size_t>(m_Mark.End), false, false);
    } else {
        // Replaced by another instance's rewrite (or never read): take in
        // the notes this pool lacks.
        m_Pool.BeginUpdate();
        added = ReadInto(bytes, 0, true, false);
        m_Pool.EndUpdate();
    }
    m_Mark = FileMark{file.Device(), file.Inode(), static_cast<off_t>(bytes.size()), true};
    return added;
}

size_t qvLogFile::SyncFromFile(int lockWaitMs)
{
    // Called every second: the lock is taken only when there is something to read.
    if (!FileChangedSinceMark() || !LockWithin(m_Path, lockWaitMs))
        return 0;
    const size_t added = CatchUp();
    Lock(false);
    return added;
}

bool qvLogFile::FlushPending(int lockWaitMs)
{
    if (m_Pending.empty())
        return true;
    if (!LockWithin(m_Path, lockWaitMs))
        return false;
    CatchUp();
    const int fd = open(FileSystemPath(m_Path).c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        Lock(false);
        return false;
    }
    std::string lines;
    // A spreadsheet saves its last line without a line feed: end it, or the
    // first note would join that line.
    if (LastLineIsOpen(fd))
        lines = "\n";
    for (const qvEntry* entry : m_Pending)
        entry->AppendCsvLine(lines);
    struct stat before;
    const bool measured = fstat(fd, &before) == 0;
    const bool written = WriteAll(fd, lines) && fsync(fd) == 0;
    if (written) {
        MarkFile(fd);
        m_Pending.clear();
    } else if (measured) {
        // Leave no torn line behind; the entries stay pending.
        if (ftruncate(fd, before.st_size) != 0)
            bxDebugPrint("Could not undo a partial append\n");
    }
    close(fd);
    Lock(false);
    return written;
}

bool qvLogFile::Rewrite(const wxString& path, int lockWaitMs)
{
    if (path.empty()) {
        bxDebugPrint("Could not open file..\n");
        return false;
    }
    const bool current = path == m_Path;
    // The lock lives beside the file being written.
    if (!LockWithin(path, lockWaitMs)) {
        bxDebugPrint("Could not open file..\n");
        return false;
    }
    if (current)
        CatchUp();

    const std::string target = FileSystemPath(path);
    std::string temporary = target + ".tmp-XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    bool ok = fd >= 0;
    if (ok) {
        struct stat existing;
        const mode_t mode = stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode();
        ok = fchmod(fd, mode) == 0;
        std::string chunk = qvLOG_HEADER;
        chunk += '\n';
        for (bxObjectWithProperties* object : m_Pool.GetObjects()) {
            if (!ok)
                break;
            if (const auto* entry = dynamic_cast<const qvEntry*>(object))
                entry->AppendCsvLine(chunk);
            if (chunk.size() > (1u << 20)) {
                ok = WriteAll(fd, chunk);
                chunk.clear();
            }
        }
        ok = ok && WriteAll(fd, chunk) && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
        ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
        if (!ok)
            unlink(temporary.c_str());
    }
    if (ok) {
        // Make the rename itself durable.
        const std::string folder = FileSystemPath(wxFileName(path).GetPath(wxPATH_GET_VOLUME));
        const int dirFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsync(dirFd);
            close(dirFd);
        }
        if (current) {
            const int readFd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
            if (readFd >= 0) {
                MarkFile(readFd);
                close(readFd);
            }
            m_Pending.clear();
        }
    } else {
        bxDebugPrint("Could not open file..\n");
    }
    Lock(false);
    return ok;
}
