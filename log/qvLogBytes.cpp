/*
 * Turns a notes log into records and back into durable bytes, and tells whether a file is still
 * the one seen before. Reading runs from a mapped file through the record loop, which skips what
 * is no note and hands the split fields to a callback. Writing goes through a loop that finishes
 * partial writes, then fsync, with a cut back on failure. A mark joins the two: it is taken after
 * reading or writing, and compared later to choose between reading on from its end and reading the
 * file whole. Nothing here takes the lock; callers that write must hold it.
 */
#include "log/qvLogBytes.h"

#include "log/qvNoteLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "log/qvCsv.h"

const char* const qvLOG_HEADER = "EPOCH Time,ISO Date,ISO Time,UID,Note,Showname,Fixture ID,Username";
const char* const qvLOG_HEADER_PREFIX = "EPOCH Time,ISO Date,ISO Time,UID,Note,";
const char* const qvLOG_DEFAULT_NAME = "FixtureNotesLog.csv";
const char* const qvLOG_LOCK_NAME = "FixtureNotesLog.lck";

namespace {

// The bytes at the start of a file and before a mark's end that are
// compared to recognise it: time stamps are too coarse to tell two writes
// within a few milliseconds apart, and a new file may get the old inode.
constexpr size_t DigestBytes = 4096;

// Steps over one line break only, so blank lines remain as empty records. With "a\r\nb" and
// lineEnd 1 it gives 3, with "a\nb" it gives 2; at the end of the bytes it stays there.
size_t AfterLineBreak(std::string_view bytes, size_t lineEnd)
{
    if (lineEnd >= bytes.size())
        return bytes.size();
    if (bytes[lineEnd] == '\r' && lineEnd + 1 < bytes.size() && bytes[lineEnd + 1] == '\n')
        return lineEnd + 2;
    return lineEnd + 1;
}

// The shifts make the order count, so swapping head and tail gives another digest. std::hash
// promises equal results only within one run of a program: the digest is for marks in memory, not
// for storing.
size_t DigestOfHeadAndTail(std::string_view head, std::string_view tail)
{
    const size_t h = std::hash<std::string_view>{}(head);
    return h ^ (std::hash<std::string_view>{}(tail) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

std::string NamePart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".", so a slash and a name can be appended to
// any result.
std::string qvFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string qvRealFile(const std::string& path)
{
    // realpath fails for a file that does not exist, so the links are followed by hand first. The
    // limit on hops ends a circle of links.
    std::string current = path;
    // Links are followed even to a file not created yet (a new log).
    for (int hops = 0; hops < 40; ++hops) {
        char target[4096];
        const ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0)
            break;
        const std::string link(target, static_cast<size_t>(length));
        // A relative target counts from the folder of the link: "/logs/a.csv" pointing to
        // "../b.csv" becomes "/logs/../b.csv", which realpath tidies below.
        current = link[0] == '/' ? link : qvFolderOf(current) + "/" + link;
    }
    if (char* real = realpath(current.c_str(), nullptr)) {
        const std::string resolved = real;
        free(real);
        return resolved;
    }
    if (char* real = realpath(qvFolderOf(current).c_str(), nullptr)) {
        const std::string resolved = real;
        free(real);
        // The root is dropped here because the slash is added anyway; otherwise "/" and "a.csv"
        // would give "//a.csv".
        return (resolved == "/" ? "" : resolved) + "/" + NamePart(current);
    }
    return current;
}

std::string qvLockPathFor(const std::string& logPath)
{
    // Resolving links first gives programs that reach one log through different links the same
    // lock.
    const std::string real = qvRealFile(logPath);
    return qvFolderOf(real) + "/" + qvLOG_LOCK_NAME;
}

// The descriptor must be open for reading too, since pread fetches the last byte. An empty file,
// or one that cannot be read, counts as closed.
bool qvLastLineIsOpen(int fd)
{
    struct stat info;
    char last = '\n';
    return fstat(fd, &info) == 0 && info.st_size > 0 && pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
}

bool qvWriteAll(int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing also ends the loop, which would otherwise spin forever.
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}


long long qvModifiedNs(const struct stat& st)
{
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}


// The caller must be the only writer: cutting back to the old size would also drop whatever
// another program appended meanwhile. Ending an open line costs one byte, so 20 bytes added to an
// open file of 100 make 121.
bool qvAppendDurably(int fd, const std::string& lines)
{
    struct stat before;
    if (fstat(fd, &before) != 0)
        return false;
    const bool written = qvWriteAll(fd, qvLastLineIsOpen(fd) ? "\n" + lines : lines) && fsync(fd) == 0;
    if (!written) {
        // Cutting back may change errno, so the cause of the failure is kept for the caller's
        // message.
        const int error = errno;
        if (ftruncate(fd, before.st_size) == 0)
            fsync(fd);
        errno = error;
    }
    return written;
}

// The digest of bytes [0, end) as a mark keeps it.
static size_t qvDigestOf(std::string_view bytes, size_t end)
{
    // For end 10000 the head is bytes 0 to 4095 and the tail 5904 to 9999; for end 3000 both are
    // the whole range.
    const size_t tailFrom = end > DigestBytes ? end - DigestBytes : 0;
    return DigestOfHeadAndTail(bytes.substr(0, std::min(end, DigestBytes)), bytes.substr(tailFrom, end - tailFrom));
}

// The same digest of the first end bytes of an open file; false when they
// cannot be read.
static bool qvDigestOfFile(int fd, off_t end, size_t& digest)
{
    // The lengths must match those in qvDigestOf, or a mark taken from a mapping would never equal
    // one measured from a descriptor. A short read, as when the file shrank, gives no digest.
    const size_t length = static_cast<size_t>(end);
    std::string head(std::min(length, DigestBytes), '\0'), tail(std::min(length, DigestBytes), '\0');
    if (pread(fd, &head[0], head.size(), 0) != static_cast<ssize_t>(head.size()) ||
        pread(fd, &tail[0], tail.size(), end - static_cast<off_t>(tail.size())) != static_cast<ssize_t>(tail.size()))
        return false;
    digest = DigestOfHeadAndTail(head, tail);
    return true;
}

// A reader without the lock stops at the last complete line: a line being
// appended is read later, whole.
std::vector<qvNoteFields> qvNotesIn(std::string_view bytes)
{
    std::vector<qvNoteFields> notes;
    qvForEachRecord(bytes, 0, [&](const std::vector<std::string>& fields) { notes.push_back(qvNoteFieldsOf(fields)); });
    return notes;
}

bool qvIsFileAt(int fd, const std::string& path)
{
    // An inode number is unique only within its device, so both are compared. While fd is open its
    // inode cannot be given to another file.
    struct stat open, named;
    return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

std::string_view qvCompleteLines(std::string_view bytes)
{
    // "a,b\nc" gives "a,b\n"; without any line feed the result is empty. It is a view into the
    // caller's bytes.
    const size_t lastLineFeed = bytes.rfind('\n');
    return lastLineFeed == std::string_view::npos ? std::string_view() : bytes.substr(0, lastLineFeed + 1);
}

// Calls onRecord with the fields of every note record from position from
// on; header lines and lines without a comma are skipped. Linear in the
// size of bytes, whatever they hold.
void qvForEachRecord(std::string_view bytes, size_t from,
                     const std::function<void(const std::vector<std::string>&)>& onRecord)
{
    qvForEachRecordBefore(bytes, from, bytes.size(), onRecord);
}

size_t qvForEachRecordBefore(std::string_view bytes, size_t from, size_t until,
                             const std::function<void(const std::vector<std::string>&)>& onRecord,
                             bool* quoteNeverCloses)
{
    // One vector serves all records, so onRecord must copy what it wants to keep.
    std::vector<std::string> fields;
    const std::string_view headerPrefix(qvLOG_HEADER_PREFIX);
    size_t pos = from;
    if (pos == 0 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3; // a byte-order mark some editors add
    // Only the start of a record is held against until. With records at 0 and 10, the second
    // ending in a line feed at 19, until 12 still delivers the second whole and returns 20, where
    // the next stretch can begin.
    while (pos < until && pos < bytes.size()) {
        const size_t end = qvCsvRecordEnd(bytes, pos, quoteNeverCloses);
        const std::string_view record(bytes.data() + pos, end - pos);
        pos = AfterLineBreak(bytes, end);
        if (record.substr(0, headerPrefix.size()) == headerPrefix || record.find(',') == std::string_view::npos)
            continue;
        qvSplitCsvRecord(record, fields, true);
        onRecord(fields);
    }
    return pos;
}

qvMappedFile::qvMappedFile(const std::string& path)
{
    m_Fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_Fd < 0)
        return;
    struct stat st;
    if (fstat(m_Fd, &st) == 0) {
        m_Device = st.st_dev;
        m_Inode = st.st_ino;
        m_ModifiedNs = qvModifiedNs(st);
        m_Size = static_cast<size_t>(st.st_size);
        m_Ok = true;
        // mmap refuses a length of zero, so an empty file stays unmapped but is still ok, with no
        // bytes.
        if (m_Size > 0) {
            m_Data = mmap(nullptr, m_Size, PROT_READ, MAP_PRIVATE, m_Fd, 0);
            if (m_Data == MAP_FAILED) {
                // MAP_FAILED is not null; left in place, Bytes() and the destructor would take it
                // for a mapping.
                m_Data = nullptr;
                m_Ok = false;
            } else {
                madvise(m_Data, m_Size, MADV_SEQUENTIAL);
            }
        }
    }
}

qvMappedFile::~qvMappedFile()
{
    // Views obtained from Bytes() end with the mapping.
    if (m_Data)
        munmap(m_Data, m_Size);
    if (m_Fd >= 0)
        close(m_Fd);
}

qvHeldFile::~qvHeldFile()
{
    if (m_Fd >= 0)
        close(m_Fd);
}

namespace {

std::shared_ptr<const qvHeldFile> HoldOpen(int fd)
{
    // A duplicate of its own outlives the mapped file's descriptor. If it cannot be made the
    // result is not open, and StillStartsOf then answers false.
    return std::make_shared<const qvHeldFile>(fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

} // namespace

qvFileMark qvFileMark::Of(const qvMappedFile& file, std::string_view read)
{
    // End is the length read, not the file's size: an unfinished last line stays beyond the mark
    // and is read next time.
    return qvFileMark{file.Device(),
                      file.Inode(),
                      static_cast<off_t>(read.size()),
                      file.Modified(),
                      qvDigestOf(read, read.size()),
                      true,
                      HoldOpen(file.Descriptor())};
}

qvFileMark qvFileMark::Measure(int fd)
{
    struct stat st;
    size_t digest = 0;
    if (fstat(fd, &st) != 0 || !qvDigestOfFile(fd, st.st_size, digest))
        return qvFileMark();
    // Held stays empty, so that Describes can measure without duplicating a descriptor.
    return qvFileMark{st.st_dev, st.st_ino, st.st_size, qvModifiedNs(st), digest, true, nullptr};
}

qvFileMark qvFileMark::OfOpenFile(int fd)
{
    qvFileMark mark = Measure(fd);
    if (mark.Known)
        mark.Held = HoldOpen(fd);
    return mark;
}

bool qvFileMark::Describes(int fd) const
{
    // End is compared with the whole size, so a single byte beyond the mark makes this false.
    const qvFileMark now = Measure(fd);
    return Known && now.Known && Device == now.Device && Inode == now.Inode && End == now.End &&
           ModifiedNs == now.ModifiedNs && Digest == now.Digest;
}

bool qvFileMark::StillStartsOf(const qvMappedFile& file) const
{
    // The modification time is left out because appending changes it. For End 500 and a file of
    // 800 bytes the first 500 are digested; the size test must come first, as the digest needs End
    // within the bytes.
    const std::string_view bytes = file.Bytes();
    return Known && Held && Held->IsOpen() && file.Device() == Device && file.Inode() == Inode &&
           static_cast<size_t>(End) <= bytes.size() && qvDigestOf(bytes, static_cast<size_t>(End)) == Digest;
}
