#include "log/qvLockFile.h"

#include "log/qvLogBytes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long long ModifiedNs(const struct stat& st)
{
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// A token no other holder has: random bits, this process and a count.
std::string NewToken()
{
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    char text[64];
    std::snprintf(text, sizeof text, "%08x%08x-%ld-%u", random(), random(), static_cast<long>(getpid()),
                  counter.fetch_add(1));
    return text;
}

std::atomic<double> g_StaleSeconds{qvLockFile::StaleSeconds};
std::atomic<void (*)()> g_ProofHook{nullptr};

// The lines of a small open file.
bool ReadLinesOf(int fd, std::vector<std::string>& lines)
{
    char buffer[1024];
    const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    if (n < 0)
        return false;
    std::string line;
    for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += buffer[i];
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return true;
}

// The lines of a small file, read without following a symbolic link.
bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = ReadLinesOf(fd, lines);
    close(fd);
    return read;
}

} // namespace

// Renews every lock this process holds, on a thread of its own: a window
// busy with a print preview or a sort still keeps its lease. It lives as
// long as the process.
class qvLeaseKeeper
{
public:
    static qvLeaseKeeper& Get()
    {
        static qvLeaseKeeper* keeper = new qvLeaseKeeper();
        return *keeper;
    }
    void Add(qvLockFile* lock)
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Held.push_back(lock);
        if (!m_Started) {
            m_Started = true;
            std::thread([this] { Run(); }).detach();
        }
    }
    // The stale time changed: the renewals follow it from now on.
    void Wake() { m_Wake.notify_all(); }
    void Remove(qvLockFile* lock)
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Held.erase(std::remove(m_Held.begin(), m_Held.end(), lock), m_Held.end());
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> guard(m_Mutex);
        for (;;) {
            m_Wake.wait_for(guard, std::chrono::duration<double>(qvLockFile::GetStaleSeconds() / 6));
            for (qvLockFile* lock : m_Held)
                lock->Renew();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::vector<qvLockFile*> m_Held;
    bool m_Started = false;
};

double qvLockFile::GetStaleSeconds()
{
    return g_StaleSeconds.load();
}

void qvLockFile::SetStaleSeconds(double seconds)
{
    g_StaleSeconds.store(seconds);
    qvLeaseKeeper::Get().Wake();
}

std::string qvLockFile::Printable(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

void qvLockFile::BecomeHolder(const std::string& lockPath)
{
    m_HeldPath = lockPath;
    m_LeaseLost = false;
    m_Trouble = Trouble::None;
    m_Error.clear();
    qvLeaseKeeper::Get().Add(this);
}

bool qvLockFile::Renew()
{
    const int fd = open(m_HeldPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            m_LeaseLost = true;
        return false;
    }
    std::vector<std::string> lines;
    bool ours = false;
    if (ReadLinesOf(fd, lines)) {
        ours = lines.size() >= 5 && lines[4] == m_Token;
        if (!ours)
            m_LeaseLost = true;
    }
    // Only a lock that is still ours is touched; one judged stale by its
    // old time and moved aside meanwhile is then no longer the one judged,
    // and its taker gives it back.
    const bool renewed = ours && futimens(fd, nullptr) == 0;
    close(fd);
    return renewed;
}

void qvLockFile::SetProofHook(void (*hook)())
{
    g_ProofHook = hook;
}

bool qvLockFile::ProveHeld()
{
    if (void (*hook)() = g_ProofHook.load())
        hook();
    return IsHeld() && !m_LeaseLost && Renew();
}

qvLockFile::qvLockFile() : m_Token(NewToken())
{
}

qvLockFile::~qvLockFile()
{
    Release();
}

std::string qvLockFile::ThisHost()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    return name;
}

bool qvLockFile::ReadHolder(const std::string& lockPath, Holder& holder)
{
    std::vector<std::string> lines;
    if (!ReadLines(lockPath, lines) || lines.size() < 5)
        return false;
    holder.Host = Printable(lines[2]);
    holder.Pid = std::strtol(lines[3].c_str(), nullptr, 10);
    holder.Token = lines[4];
    return !holder.Token.empty();
}

void qvLockFile::Fail(Trouble trouble, int error)
{
    m_Trouble = trouble;
    m_Error = error ? std::strerror(error) : std::string();
}

// The lock appears whole: written under a name of its own, then linked to
// the lock's name, which fails when a lock is there. A holder that dies
// halfway leaves no empty lock that names nobody. Where the file system
// has no hard links (a FAT stick), the lock is created exclusively instead.
bool qvLockFile::CreateWhole(const std::string& path)
{
    const std::string content =
        "In use by:\nQavlon R!Q\n" + ThisHost() + "\n" + std::to_string(getpid()) + "\n" + m_Token + "\n";
    const std::string draft = path + ".new-" + m_Token;
    const int fd = open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return CreateInPlace(path, content);
    const bool written = qvWriteAll(fd, content);
    int error = errno;
    close(fd);
    bool linked = false;
    if (written) {
        linked = link(draft.c_str(), path.c_str()) == 0;
        error = errno;
    }
    unlink(draft.c_str());
    if (written && !linked && (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP))
        return CreateInPlace(path, content);
    if (!linked) {
        errno = written ? error : 0;
        if (!written)
            Fail(Trouble::CannotCreate, error);
        return false;
    }
    return true;
}

bool qvLockFile::CreateInPlace(const std::string& path, const std::string& content)
{
    // Created exclusively and never through a symbolic link.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = qvWriteAll(fd, content);
    const int error = errno;
    close(fd);
    if (!written) {
        unlink(path.c_str());
        Fail(Trouble::CannotCreate, error);
        errno = 0;
        return false;
    }
    return true;
}

bool qvLockFile::TryCreate(const std::string& lockPath)
{
    if (!CreateWhole(lockPath))
        return false;
    BecomeHolder(lockPath);
    return true;
}

qvLockFile::Judgement qvLockFile::JudgeLock(const std::string& lockPath, struct stat& lock, Holder& holder)
{
    if (lstat(lockPath.c_str(), &lock) != 0)
        return Judgement::Gone;
    if (!S_ISREG(lock.st_mode)) {
        Fail(Trouble::NotAFile);
        return Judgement::InTheWay;
    }
    ReadHolder(lockPath, holder);
    m_Holder = holder;
    if (!IsStale(lockPath, lock, holder, GetStaleSeconds())) {
        Fail(Trouble::HeldElsewhere);
        return Judgement::Live;
    }
    return Judgement::Stale;
}

bool qvLockFile::Acquire(const std::string& lockPath)
{
    if (IsHeld())
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (TryCreate(lockPath))
            return true;
        if (errno != EEXIST) {
            if (errno != 0)
                Fail(errno == ELOOP ? Trouble::NotAFile : Trouble::CannotCreate, errno);
            return false;
        }
        struct stat st;
        Holder holder;
        const Judgement judged = JudgeLock(lockPath, st, holder);
        if (judged == Judgement::Gone)
            continue; // released meanwhile
        if (judged != Judgement::Stale || !TakeOverStale(lockPath))
            return false;
    }
    Fail(Trouble::HeldElsewhere);
    return false;
}

bool qvLockFile::AcquireWithin(const std::string& lockPath, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!Acquire(lockPath)) {
        if (m_Trouble == Trouble::NotAFile || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool qvLockFile::Release()
{
    if (!IsHeld())
        return false;
    qvLeaseKeeper::Get().Remove(this);
    const std::string path = m_HeldPath;
    m_HeldPath.clear();
    // After a takeover the file there may be another holder's lock.
    Holder holder;
    if (!ReadHolder(path, holder) || holder.Token != m_Token)
        return false;
    return unlink(path.c_str()) == 0;
}

bool qvLockFile::IsStale(const std::string& path, const struct stat& lock, const Holder& holder,
                         double staleSeconds)
{
    if (!holder.Token.empty() && holder.Host == ThisHost() && holder.Pid > 0 && holder.Pid != getpid() &&
        kill(static_cast<pid_t>(holder.Pid), 0) != 0 && errno == ESRCH)
        return true; // its process is gone
    const double age = AgeByFolderClock(path, lock);
    if (age >= 0)
        return age > staleSeconds;
    return SecondsSeenUnchanged(lock, holder) > staleSeconds;
}

double qvLockFile::AgeByFolderClock(const std::string& lockPath, const struct stat& lock) const
{
    const std::string probe = qvFolderOf(lockPath) + "/.qavlon-clock-" + m_Token;
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat now;
    const bool measured = fstat(fd, &now) == 0;
    close(fd);
    unlink(probe.c_str());
    if (!measured)
        return -1;
    const double age = static_cast<double>(ModifiedNs(now) - ModifiedNs(lock)) / 1e9;
    return age < 0 ? 0 : age;
}

double qvLockFile::SecondsSeenUnchanged(const struct stat& lock, const Holder& holder)
{
    const double now = SteadySeconds();
    if (m_Seen.Inode != lock.st_ino || m_Seen.ModifiedNs != ModifiedNs(lock) || m_Seen.Token != holder.Token)
        m_Seen = Seen{lock.st_ino, ModifiedNs(lock), holder.Token, now};
    return now - m_Seen.Since;
}

namespace {

// How long a takeover may keep its guard: it only moves one small file.
constexpr double GuardStaleSeconds = 5;

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && ModifiedNs(a) == ModifiedNs(b) && a.st_size == b.st_size;
}

} // namespace

// Only one copy at a time takes a stale lock over: the taker first holds the
// takeover guard (a small file beside the lock, created whole like the lock)
// and judges the lock again under it. So a taker that judged the lock before
// another one replaced it finds the fresh lock and leaves it in place; it
// never moves a live lock aside, not even for a moment.
bool qvLockFile::TakeOverStale(const std::string& lockPath)
{
    const std::string guard = lockPath + ".takeover";
    if (!TakeGuard(guard))
        return false;
    const bool removed = RemoveIfStillStale(lockPath);
    ReleaseGuard(guard);
    return removed;
}

bool qvLockFile::RemoveIfStillStale(const std::string& lockPath)
{
    struct stat now;
    Holder holder;
    const Judgement judged = JudgeLock(lockPath, now, holder);
    if (judged == Judgement::Gone)
        return true; // released meanwhile
    return judged == Judgement::Stale && MoveAsideIfJudged(lockPath, now, holder);
}

bool qvLockFile::TakeGuard(const std::string& guard)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (CreateWhole(guard))
            return true;
        if (errno != EEXIST) {
            if (errno != 0)
                Fail(Trouble::CannotRemove, errno);
            return false;
        }
        struct stat st;
        if (lstat(guard.c_str(), &st) != 0)
            continue;
        Holder holder;
        ReadHolder(guard, holder);
        // A taker that died (or stopped) with the guard held leaves it behind.
        if (!S_ISREG(st.st_mode) || !IsStale(guard, st, holder, std::min(GuardStaleSeconds, GetStaleSeconds())))
            break;
        if (!MoveAsideIfJudged(guard, st, holder))
            return false;
    }
    Fail(Trouble::HeldElsewhere);
    return false;
}

void qvLockFile::ReleaseGuard(const std::string& guard)
{
    Holder holder;
    if (ReadHolder(guard, holder) && holder.Token == m_Token)
        unlink(guard.c_str());
}

// Renames the file aside under a name of its own and removes it if it is
// the one judged; one that changed between the judgement and the move is
// given back. True when the judged file is gone.
bool qvLockFile::MoveAsideIfJudged(const std::string& path, const struct stat& judged, const Holder& judgedHolder)
{
    const std::string aside = path + ".stale-" + m_Token;
    if (rename(path.c_str(), aside.c_str()) != 0) {
        if (errno == ENOENT)
            return true; // removed meanwhile: try again
        Fail(Trouble::CannotRemove, errno);
        return false;
    }
    struct stat moved;
    Holder movedHolder;
    ReadHolder(aside, movedHolder);
    const bool isJudged =
        lstat(aside.c_str(), &moved) == 0 && SameFile(moved, judged) && movedHolder.Token == judgedHolder.Token;
    if (!isJudged) {
        // Give it back (unless yet another one is there now) and wait our turn.
        if (link(aside.c_str(), path.c_str()) != 0 && errno != EEXIST)
            Fail(Trouble::CannotRemove, errno);
        else
            Fail(Trouble::HeldElsewhere);
        unlink(aside.c_str());
        return false;
    }
    if (unlink(aside.c_str()) != 0) {
        Fail(Trouble::CannotRemove, errno);
        return false;
    }
    return true;
}
