#include "log/qvLogAppender.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log/qvLogBytes.h"
#include "log/qvLogCheck.h"

qvLogAppender::qvLogAppender(const std::string& path)
    : m_Path(qvRealFile(path)), m_LockPath(qvLockPathFor(path))
{
}

size_t qvLogAppender::DigestOfLine(std::string_view line)
{
    return std::hash<std::string_view>{}(line);
}

void qvLogAppender::NoteTrouble(const std::string& what, int error)
{
    m_Trouble = what + ": " + std::strerror(error);
}

void qvLogAppender::NoteLockTrouble()
{
    const qvLockFile::Holder& holder = m_Lock.GetHolder();
    if (m_Lock.GetTrouble() == qvLockFile::Trouble::HeldElsewhere)
        m_Trouble = "the log is locked by " + (holder.Host.empty() ? std::string("another copy")
                                                                   : holder.Host + " (process " +
                                                                         std::to_string(holder.Pid) + ")");
    else
        m_Trouble = "the lock file " + m_LockPath + " cannot be taken" +
                    (m_Lock.GetError().empty() ? std::string() : ": " + m_Lock.GetError());
}

bool qvLogAppender::Open()
{
    // A file that is no log is never written to.
    const qvLogCheck check = qvCheckLogFile(m_Path);
    if (check.What == qvLogCheck::Folder || check.What == qvLogCheck::NotALog) {
        m_Trouble = m_Path + " is not a notes log: " + check.Reason;
        return false;
    }
    const int fd = open(m_Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        // A new log says what its columns are, for whoever opens it elsewhere.
        const bool written = qvWriteAll(fd, std::string(qvLOG_HEADER) + "\n") && fsync(fd) == 0;
        const int error = errno;
        close(fd);
        if (!written) {
            NoteTrouble(m_Path + " cannot be written", error);
            return false;
        }
    } else if (errno != EEXIST) {
        NoteTrouble(m_Path + " cannot be created", errno);
        return false;
    }
    const int readable = open(m_Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (readable < 0) {
        NoteTrouble(m_Path + " cannot be read", errno);
        return false;
    }
    close(readable);
    // Another copy may be appending: what it is writing is read later, whole.
    TakeIn(false);
    m_Trouble.clear();
    return true;
}

bool qvLogAppender::Add(const qvNoteFields& note)
{
    std::string line = qvNoteLine(note);
    const size_t digest = DigestOfLine(line);
    if (m_OnDisk.count(digest) || !m_WaitingDigests.insert(digest).second)
        return false;
    m_Waiting.push_back(std::move(line));
    return true;
}

// What others appended is added to what is known, a file replaced by a
// rewrite is read whole again; notes that now stand in the file no longer
// wait. The mark moves over what was read, nothing more.
void qvLogAppender::TakeIn(bool underLock)
{
    const qvMappedFile file(m_Path);
    if (!file.IsOk())
        return;
    const std::string_view bytes = underLock ? file.Bytes() : qvCompleteLines(file.Bytes());
    const bool appended = m_Mark.StillStartsOf(file);
    if (!appended)
        m_OnDisk.clear();
    std::string line;
    qvForEachRecord(bytes, appended ? static_cast<size_t>(m_Mark.End) : 0,
                    [&](const std::vector<std::string>& fields) {
                        m_OnDisk.insert(DigestOfLine(qvNoteLine(qvNoteFieldsOf(fields))));
                    });
    m_Mark = qvFileMark::Of(file, bytes);
    // Another program wrote a note this one was about to write.
    std::vector<std::string> stillWaiting;
    for (std::string& waiting : m_Waiting) {
        const size_t digest = DigestOfLine(waiting);
        if (m_OnDisk.count(digest))
            m_WaitingDigests.erase(digest);
        else
            stillWaiting.push_back(std::move(waiting));
    }
    m_Waiting.swap(stillWaiting);
}

bool qvLogAppender::Flush(int lockWaitMs)
{
    if (m_Waiting.empty())
        return true;
    if (!m_Lock.AcquireWithin(m_LockPath, lockWaitMs)) {
        NoteLockTrouble();
        return false;
    }
    TakeIn(true);
    if (m_Waiting.empty()) {
        m_Lock.Release();
        m_Trouble.clear();
        return true;
    }
    const int fd = open(m_Path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        NoteTrouble(m_Path + " cannot be written", errno);
        m_Lock.Release();
        return false;
    }
    const bool written = AppendWaiting(fd);
    close(fd);
    m_Lock.Release();
    return written;
}

bool qvLogAppender::AppendWaiting(int fd)
{
    // The file must be the one just read, as it was read, under a lease
    // that is still ours: otherwise another copy took the lock over and may
    // be writing, and the next Flush reads what it wrote first.
    if (!m_Lock.ProveHeld() || !m_Mark.Describes(fd)) {
        m_Trouble = "the lock was taken over by another copy; the notes are written once the log can be read again";
        return false;
    }
    std::string lines;
    for (const std::string& line : m_Waiting)
        lines += line;
    const off_t before = m_Mark.End;
    const bool open = qvLastLineIsOpen(fd);
    if (!qvAppendDurably(fd, lines)) {
        NoteTrouble(m_Path + " cannot be written", errno);
        return false;
    }
    // A copy that took the lease over while this one wrote may have
    // replaced the file: what went into it is then not in the log.
    if (!m_Lock.ProveHeld() || !qvIsFileAt(fd, m_Path)) {
        m_Trouble = "the lock was taken over while notes were written; they are checked and written again";
        return false;
    }
    for (const std::string& line : m_Waiting)
        m_OnDisk.insert(DigestOfLine(line));
    m_Waiting.clear();
    m_WaitingDigests.clear();
    // The mark moves over these bytes only when they are all that came.
    const qvFileMark after = qvFileMark::OfOpenFile(fd);
    if (after.End == before + static_cast<off_t>(lines.size() + (open ? 1 : 0)))
        m_Mark = after;
    m_Trouble.clear();
    return true;
}
