#ifndef QV_LOG_BYTES_H
#define QV_LOG_BYTES_H

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// The notes log as bytes on disk, without the toolkit: its names, reading
// its records, writing to it durably, and recognising it again. Shared by
// the window program's log and the headless logger.

// The header line of a whole rewrite, and the prefix that marks header
// lines when reading (a five-column header included).
extern const char* const qvLOG_HEADER;
extern const char* const qvLOG_HEADER_PREFIX;
extern const char* const qvLOG_DEFAULT_NAME;
extern const char* const qvLOG_LOCK_NAME;

// The file a path reaches, symbolic links resolved even to a file not yet
// there (its folder resolved then).
std::string qvRealFile(const std::string& path);
// The lock file beside the real file of a log.
std::string qvLockPathFor(const std::string& logPath);
// The folder part of a path ("." for a bare name).
std::string qvFolderOf(const std::string& path);

// Calls onRecord with the fields of every note record from position from
// on; header lines and lines without a comma are skipped. Linear in the
// size of bytes, whatever they hold.
void qvForEachRecord(std::string_view bytes, size_t from,
                     const std::function<void(const std::vector<std::string>&)>& onRecord);
// The same for the records that start before until; returns where the
// record after them starts (until itself when a record ends just before it).
// quoteNeverCloses, when given, is set when a record's end was decided by
// where bytes end (see qvCsvRecordEnd).
size_t qvForEachRecordBefore(std::string_view bytes, size_t from, size_t until,
                             const std::function<void(const std::vector<std::string>&)>& onRecord,
                             bool* quoteNeverCloses = nullptr);
// The notes of every record in bytes.
std::vector<std::array<std::string, 8>> qvNotesIn(std::string_view bytes);
// A reader without the lock stops at the last complete line: a line being
// appended is read later, whole.
std::string_view qvCompleteLines(std::string_view bytes);

bool qvWriteAll(int fd, const std::string& bytes);
// Appends lines to a file opened for appending and makes them durable. A
// last line without its line feed (spreadsheets save so) is ended first.
// On failure (errno tells why) the file is cut back to where it was: no
// torn line stays behind.
bool qvAppendDurably(int fd, const std::string& lines);
// Whether the file ends in a line without its line feed.
bool qvLastLineIsOpen(int fd);
long long qvModifiedNs(const struct stat& st);
// Whether path still names the open file fd (not a file renamed over it).
bool qvIsFileAt(int fd, const std::string& path);

// A file's bytes, mapped read-only: a large log is parsed where the system
// caches it, without copying it first.
class qvMappedFile
{
public:
    explicit qvMappedFile(const std::string& path);
    qvMappedFile(const qvMappedFile&) = delete;
    qvMappedFile& operator=(const qvMappedFile&) = delete;
    ~qvMappedFile();
    bool IsOk() const { return m_Ok; }
    std::string_view Bytes() const
    {
        return m_Data ? std::string_view(static_cast<const char*>(m_Data), m_Size) : std::string_view();
    }
    dev_t Device() const { return m_Device; }
    ino_t Inode() const { return m_Inode; }
    long long Modified() const { return m_ModifiedNs; }
    // Open while the mapping lives; -1 when the file could not be opened.
    int Descriptor() const { return m_Fd; }

private:
    int m_Fd = -1;
    void* m_Data = nullptr;
    size_t m_Size = 0;
    dev_t m_Device = 0;
    ino_t m_Inode = 0;
    long long m_ModifiedNs = 0;
    bool m_Ok = false;
};

// An open descriptor of a marked file. While it is open the file's inode
// stays taken: a log replaced by a rewrite cannot come back under it (ext4
// hands a freed inode to the next new file, so two rewrites later the log
// would otherwise stand under the inode a reader remembers).
class qvHeldFile
{
public:
    explicit qvHeldFile(int fd) : m_Fd(fd) {}
    qvHeldFile(const qvHeldFile&) = delete;
    qvHeldFile& operator=(const qvHeldFile&) = delete;
    ~qvHeldFile();
    bool IsOpen() const { return m_Fd >= 0; }

private:
    int m_Fd;
};

// What a reader last read or wrote of a log: which file (held open, see
// qvHeldFile), how far, when it was modified and a digest of its first and
// last few thousand bytes up to End (time stamps are too coarse to tell two
// writes a few milliseconds apart, and a file rewritten in place keeps its
// inode), so that a different file is neither read on from the middle nor
// taken for unchanged.
struct qvFileMark {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t End = 0;
    long long ModifiedNs = 0;
    size_t Digest = 0;
    bool Known = false;
    std::shared_ptr<const qvHeldFile> Held;

    // The first read.size() bytes of a mapped file.
    static qvFileMark Of(const qvMappedFile& file, std::string_view read);
    // An open file as it stands; unknown when it cannot be read.
    static qvFileMark OfOpenFile(int fd);
    // Whether the open file is the marked one, unchanged.
    bool Describes(int fd) const;
    // Whether the mapped file is the marked one, grown or not. Never when
    // the marked file could not be held open: it is then read whole.
    bool StillStartsOf(const qvMappedFile& file) const;

private:
    static qvFileMark Measure(int fd);
};

#endif
