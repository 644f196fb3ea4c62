#ifndef QV_LOCK_FILE_H
#define QV_LOCK_FILE_H

#include <atomic>
#include <string>
#include <sys/types.h>

// The lock file that keeps running copies (on this computer or others that
// share the folder) from writing one log at the same time.
//
// The file says who holds it: "In use by:", "Qavlon R!Q", then the host
// name, the process id and a token unique to this holder. It appears whole
// (never empty), never through a symbolic link, and is removed only by the
// holder whose token it still carries.
//
// A lock is a lease: while it is held, a keeper thread of this process
// (which nothing the user does can hold up) renews it by touching the file,
// and every commit under it first proves it (ProveHeld): the file still
// carries this holder's token. A holder that was paused (a laptop asleep, a
// stopped process) and lost its lease meanwhile finds out there instead of
// writing over what the new holder wrote.
//
// A lock is taken over when it is stale: left by a process of this host
// that no longer runs, or not renewed for the stale time. That age is measured
// against the clock of whoever keeps the folder (the modification time of a
// file just created there), so a computer whose clock is off neither breaks
// a live lock nor waits on a dead one. One copy at a time takes over, under
// a takeover guard (a second small file, "<lock>.takeover"): it judges the
// lock again there, renames it aside under a name of its own and checks that
// it moved the lock it judged.
class qvLockFile
{
public:
    enum class Trouble {
        None,
        HeldElsewhere, // another holder, named in GetHolder()
        NotAFile,      // a folder or something else sits where the lock goes
        CannotCreate,  // the folder refuses the lock (see GetError())
        CannotRemove,  // a stale lock could not be taken away (see GetError())
    };
    struct Holder {
        std::string Host;
        long Pid = 0;
        std::string Token;
    };
    static constexpr int StaleSeconds = 30;
    // The stale time in force (StaleSeconds unless a test shortens it); the
    // keeper renews a held lock six times within it.
    static double GetStaleSeconds();
    static void SetStaleSeconds(double seconds);

    qvLockFile();
    ~qvLockFile();
    qvLockFile(const qvLockFile&) = delete;
    qvLockFile& operator=(const qvLockFile&) = delete;

    // One attempt; false (with GetTrouble()) when the lock is not had.
    bool Acquire(const std::string& lockPath);
    // Tries until waitMs have passed.
    bool AcquireWithin(const std::string& lockPath, int waitMs);
    // Removes the lock if it still carries this holder's token.
    bool Release();
    bool IsHeld() const { return !m_HeldPath.empty(); }
    // Renews the lease and checks that the lock still carries this holder's
    // token; false when it was taken over (or removed) meanwhile. Called
    // right before and after every commit made under the lock.
    bool ProveHeld();
    // For tests: called at the start of every ProveHeld, so that a test can
    // hold a holder up right before a commit.
    static void SetProofHook(void (*hook)());
    // Whether the keeper found the lease taken over since it was acquired.
    bool LeaseLost() const { return m_LeaseLost.load(); }

    Trouble GetTrouble() const { return m_Trouble; }
    const Holder& GetHolder() const { return m_Holder; }
    const std::string& GetError() const { return m_Error; }
    const std::string& GetToken() const { return m_Token; }

    static std::string ThisHost();
    // Text read from a lock file, fit to be shown: control characters (a
    // terminal's escape sequences) are written as \xNN.
    static std::string Printable(const std::string& text);
    // The holder a lock file names; false when it names none (an older
    // program's two-line lock, or no file).
    static bool ReadHolder(const std::string& lockPath, Holder& holder);

private:
    friend class qvLeaseKeeper;
    // Touches the lock if it still carries this holder's token; false (and
    // the lease marked lost) when it does not.
    bool Renew();
    void BecomeHolder(const std::string& lockPath);
    bool TryCreate(const std::string& lockPath);
    // Creates a file naming this holder, whole; false (errno EEXIST) when
    // one is there.
    bool CreateWhole(const std::string& path);
    bool CreateInPlace(const std::string& path, const std::string& content);
    bool IsStale(const std::string& path, const struct stat& lock, const Holder& holder, double staleSeconds);
    // Seconds since the lock last changed, by the folder's clock; negative
    // when that clock cannot be read (a folder that takes no new file).
    double AgeByFolderClock(const std::string& lockPath, const struct stat& lock) const;
    // Seconds this program has seen the lock unchanged.
    double SecondsSeenUnchanged(const struct stat& lock, const Holder& holder);
    // What sits at the lock's name; all but Gone and Stale fail with their
    // trouble, and the holder it names is kept for GetHolder().
    enum class Judgement { Gone, InTheWay, Live, Stale };
    Judgement JudgeLock(const std::string& lockPath, struct stat& lock, Holder& holder);
    // True when the stale lock is gone and creating it may be tried again.
    bool TakeOverStale(const std::string& lockPath);
    bool RemoveIfStillStale(const std::string& lockPath);
    bool TakeGuard(const std::string& guard);
    void ReleaseGuard(const std::string& guard);
    bool MoveAsideIfJudged(const std::string& path, const struct stat& judged, const Holder& judgedHolder);
    void Fail(Trouble trouble, int error = 0);

    std::string m_Token;
    std::string m_HeldPath;
    std::atomic<bool> m_LeaseLost{false};
    Trouble m_Trouble = Trouble::None;
    Holder m_Holder;
    std::string m_Error;
    struct Seen {
        ino_t Inode = 0;
        long long ModifiedNs = 0;
        std::string Token;
        double Since = 0;
    } m_Seen;
};

#endif
