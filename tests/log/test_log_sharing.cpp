#include <gtest/gtest.h>

#include <thread>

#include <chrono>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"
#include "log/qvLockFile.h"
#include "log/qvLogFile.h"
#include "tests/log/process_support.h"
#include "tests/test_support.h"

namespace {

// Sets just three fields, so the date, time and last three columns of the written line stay blank.
// The entry belongs to the caller, who hands it to a pool or a unique_ptr.
qvEntry* Note(const std::string& timestamp, const std::string& uid, const std::string& message)
{
    auto* entry = new qvEntry();
    entry->Timestamp().SetTextUtf8(timestamp);
    entry->UID().SetTextUtf8(uid);
    entry->Message().SetTextUtf8(message);
    return entry;
}

std::vector<std::string> Messages(const bxPool& pool)
{
    std::vector<std::string> out;
    for (bxObjectWithProperties* object : pool.GetObjects())
        out.emplace_back(static_cast<qvEntry*>(object)->Message().GetUtf8());
    // Sorted as text, so a comparison does not depend on the pool's order; expected lists must be
    // written alphabetically, as in four, one, three. A note present twice stays twice and makes
    // the comparison fail.
    std::sort(out.begin(), out.end());
    return out;
}

// One running copy of the program: its pool and its log.
struct Copy {
    explicit Copy(const std::string& path) : Log(Pool)
    {
        // Has to be set before the first InsertSorted, which places notes by the pool's sort keys.
        Pool.AddSortKey("GenericTimestamp");
        Log.SetPath(path);
    }
    // A destructor's body runs before the members are destroyed, so the pool is emptied while Log
    // still exists.
    ~Copy() { Pool.Clear(false, true, false); }
    void Add(const std::string& timestamp, const std::string& message)
    {
        // The UID is the same for every note added here; notes of a test differ by time stamp,
        // message or both. The pool and the pending list get the same entry, and nothing is
        // written to the file yet.
        qvEntry* entry = Note(timestamp, "7A70-00000001", message);
        Pool.InsertSorted(entry, false);
        Log.AddPending(entry);
    }
    // What the user does with Remove: the entry leaves the pool, the log is
    // told first.
    void Remove(const std::string& message)
    {
        for (bxObjectWithProperties* object : Pool.GetObjects())
            if (static_cast<qvEntry*>(object)->Message().GetUtf8() == message) {
                Log.EntryLeavingPool(object);
                Pool.RemoveObjects({object}, true);
                // Returning at once keeps the loop from going on over a list that has just
                // changed. Of two notes with the same text, one call removes the first.
                return;
            }
        ADD_FAILURE() << "no note " << message;
    }
    // Declared before Log, whose constructor takes it: members are built in this order and
    // destroyed in reverse, so the pool outlives the log that refers to it.
    bxSortedPool Pool;
    qvLogFile Log;
};

std::vector<std::string> MessagesInFile(const std::string& path)
{
    // A fresh copy reads the file from nothing, so the result shows what is on disk and not what a
    // copy under test remembers.
    Copy reader(path);
    reader.Log.Load(path, false);
    return Messages(reader.Pool);
}

using Notes = std::vector<std::string>;

// --- The lock file -----------------------------------------------------

void WriteLock(const std::string& path, const std::string& host, long pid, const std::string& token,
               time_t modified)
{
    WriteBytes(path, "In use by:\nQavlon R!Q\n" + host + "\n" + std::to_string(pid) + "\n" + token + "\n");
    // Stamped after the write, which would itself set the current time. A modified value of now -
    // 60 makes the lock look untouched for a minute.
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Gives an id the system really handed out, and returns it once the process has ended, so that a
// lock naming it has no living holder.
long ExitedProcess()
{
    const pid_t pid = Spawn({"/bin/true"});
    WaitExit(pid);
    return pid;
}

TEST(LockFile, NamesItsHolderAndIsRemovedOnlyByIt)
{
    TempFolder folder;
    const std::string lockPath = folder.File("FixtureNotesLog.lck");
    qvLockFile lock;
    ASSERT_TRUE(lock.Acquire(lockPath));
    const std::vector<std::string> lines = Lines(ReadBytes(lockPath));
    // Stops the test here if a line is missing, since the indexes up to 4 below would otherwise
    // run past the end.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "In use by:");
    EXPECT_EQ(lines[1], "Qavlon R!Q");
    EXPECT_EQ(lines[2], qvLockFile::ThisHost());
    EXPECT_EQ(lines[3], std::to_string(getpid()));
    EXPECT_EQ(lines[4], lock.GetToken());

    // A second lock object in the same process is refused as well, and the holder it reports is
    // this very process. Host and process id therefore cannot tell the two objects apart; the
    // token does.
    qvLockFile other;
    EXPECT_FALSE(other.Acquire(lockPath));
    EXPECT_EQ(other.GetTrouble(), qvLockFile::Trouble::HeldElsewhere);
    EXPECT_EQ(other.GetHolder().Pid, getpid());
    EXPECT_NE(lock.GetToken(), other.GetToken());

    // Taken over meanwhile (this holder was slow): its release leaves the
    // new holder's lock alone.
    WriteLock(lockPath, "stage-left", 77, "theirs", time(nullptr));
    EXPECT_FALSE(lock.Release());
    EXPECT_EQ(Lines(ReadBytes(lockPath))[4], "theirs");
}

TEST(LockFile, WhenALeftLockIsStale)
{
    const time_t now = time(nullptr);
    // On this host the process decides: the first two locks are equally fresh, yet the one whose
    // process has ended is taken, while the parent process serves as one still running. For
    // another host the file's age decides: 60 seconds is stale, and a stamp 120 seconds ahead, an
    // age of -120, counts as fresh.
    struct Case {
        const char* what;
        std::string host;
        long pid;
        time_t modified;
        bool taken;
    } cases[] = {
        {"a process of this host that has ended", qvLockFile::ThisHost(), ExitedProcess(), now, true},
        {"a running process of this host", qvLockFile::ThisHost(), static_cast<long>(getppid()), now, false},
        {"another host, changed just now", "stage-left", 4242, now, false},
        {"another host, unchanged for a minute", "stage-left", 4242, now - 60, true},
        {"another host, stamped ahead of this clock", "stage-left", 4242, now + 120, false},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that a lock taken or left by one cannot influence the
        // next.
        TempFolder folder;
        const std::string lockPath = folder.File("FixtureNotesLog.lck");
        WriteLock(lockPath, c.host, c.pid, "left", c.modified);
        qvLockFile lock;
        EXPECT_EQ(lock.Acquire(lockPath), c.taken) << c.what;
        if (!c.taken) {
            EXPECT_EQ(lock.GetTrouble(), qvLockFile::Trouble::HeldElsewhere) << c.what;
            EXPECT_EQ(lock.GetHolder().Host, c.host) << c.what;
        }
    }
}

// A stale lock is taken over by one copy at a time, under a takeover guard:
// while another copy's takeover is under way the lock is left where it is;
// a guard left by a taker that died does not keep the lock forever.
TEST(LockFile, AStaleLockIsTakenOverUnderTheTakeoverGuard)
{
    const time_t now = time(nullptr);
    struct Case {
        const char* what;
        long guardPid;
        time_t guardModified;
        bool taken;
    } cases[] = {
        {"a takeover by a running copy", static_cast<long>(getppid()), now, false},
        {"a guard left by a copy that has ended", ExitedProcess(), now, true},
        {"a guard left by a copy elsewhere a minute ago", 0, now - 60, true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string lockPath = folder.File("FixtureNotesLog.lck");
        WriteLock(lockPath, "stage-left", 4242, "left", now - 3600);
        WriteLock(lockPath + ".takeover", c.guardPid ? qvLockFile::ThisHost() : "stage-left",
                  c.guardPid ? c.guardPid : 4243, "taker", c.guardModified);
        qvLockFile lock;
        EXPECT_EQ(lock.Acquire(lockPath), c.taken) << c.what;
        const std::vector<std::string> lines = Lines(ReadBytes(lockPath));
        ASSERT_EQ(lines.size(), 5u) << c.what;
        EXPECT_EQ(lines[4], c.taken ? lock.GetToken() : "left") << c.what;
        if (!c.taken) {
            EXPECT_EQ(lock.GetTrouble(), qvLockFile::Trouble::HeldElsewhere) << c.what;
        }
        // Nothing is left beside the lock but a guard that is not this copy's.
        const auto files = std::distance(std::filesystem::directory_iterator(folder.Path()),
                                         std::filesystem::directory_iterator());
        EXPECT_EQ(files, c.taken ? 1 : 2) << c.what;
    }
}

// A held lock is a lease: renewed while held, so that it never looks stale
// however long its holder holds it, and proved before a commit, which
// fails once another holder took it over.
TEST(LockFile, AHeldLockIsRenewedAndProvedUntilItIsTakenOver)
{
    const double stale = qvLockFile::GetStaleSeconds();
    qvLockFile::SetStaleSeconds(1);
    TempFolder folder;
    const std::string lockPath = folder.File("FixtureNotesLog.lck");
    qvLockFile lock;
    ASSERT_TRUE(lock.Acquire(lockPath));
    // Longer than the limit of one second, so a lock file written once and then left alone would
    // by now be older than the limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    qvLockFile other;
    EXPECT_FALSE(other.Acquire(lockPath)) << "renewed, it is not stale";
    EXPECT_EQ(other.GetTrouble(), qvLockFile::Trouble::HeldElsewhere);
    EXPECT_TRUE(lock.ProveHeld());

    // Overwrites the file with another token while the lock object still believes it holds it.
    // From here on ProveHeld and Release must go by the file and both refuse.
    WriteLock(lockPath, "stage-left", 77, "theirs", time(nullptr));
    EXPECT_FALSE(lock.ProveHeld());
    EXPECT_FALSE(lock.Release());
    EXPECT_EQ(Lines(ReadBytes(lockPath))[4], "theirs");
    qvLockFile::SetStaleSeconds(stale);
}

TEST(LockFile, TextsOfAHolderAreShownWithControlCharactersEscaped)
{
    TempFolder folder;
    const std::string lockPath = folder.File("FixtureNotesLog.lck");
    // The literal is in two parts because a hex escape takes in every hex digit that follows:
    // \x07foh would begin with the single character 0x7F and lose the f.
    WriteLock(lockPath, "\x1b]0;owned\x07" "foh", 311, "x", time(nullptr));
    qvLockFile::Holder holder;
    ASSERT_TRUE(qvLockFile::ReadHolder(lockPath, holder));
    // Unescaped, these bytes are the terminal sequence that sets a window title. Escaped, they are
    // plain text, with the hex digits in upper case.
    EXPECT_EQ(holder.Host, "\\x1B]0;owned\\x07foh");
}

TEST(LockFile, AFolderInItsPlaceIsReportedAndNotWaitedOn)
{
    TempFolder folder;
    const std::string log = folder.File("FixtureNotesLog.csv");
    // A folder stands where the lock file should be; no holder will ever release it, so waiting
    // for it is pointless.
    ASSERT_EQ(mkdir(folder.File("FixtureNotesLog.lck").c_str(), 0700), 0);
    Copy copy(log);
    copy.Add("1", "waits");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(copy.Log.FlushPending(3000));
    // The flush was allowed a wait of 3000, so returning within a second shows that it gave up on
    // the folder and did not run out its time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(copy.Log.GetTrouble().Find("is not a lock file"), wxNOT_FOUND) << copy.Log.GetTrouble();
}

TEST(LockFile, TheStatusNamesTheHolder)
{
    TempFolder folder;
    const std::string log = folder.File("FixtureNotesLog.csv");
    // Another host and a fresh stamp: by the rules tested in WhenALeftLockIsStale this lock may
    // not be taken over, so the flush has to fail.
    WriteLock(folder.File("FixtureNotesLog.lck"), "foh-laptop", 311, "x", time(nullptr));
    Copy copy(log);
    copy.Add("1", "waits");
    EXPECT_FALSE(copy.Log.FlushPending(0));
    EXPECT_EQ(copy.Log.GetTrouble(), "the log is locked by foh-laptop (process 311)");
    // With the lock gone the same note can be flushed without being added again, as the failed try
    // left it pending. Success also clears the trouble text.
    std::filesystem::remove(folder.File("FixtureNotesLog.lck"));
    EXPECT_TRUE(copy.Log.FlushPending(0));
    EXPECT_TRUE(copy.Log.GetTrouble().empty());
}

// Notes the log cannot take are saved to another file: a new one gets the
// header, an old one is ended first; a new file in the locked folder is
// nobody's log and needs no lock.
TEST(SavePendingTo, ANewOrAnOldFileEvenInALockedFolder)
{
    TempFolder folder;
    const std::string log = folder.File("FixtureNotesLog.csv");
    // The log has to exist already, because the last step of this test saves to it as an existing
    // file.
    WriteBytes(log, "");
    WriteLock(folder.File("FixtureNotesLog.lck"), "foh-laptop", 311, "held", time(nullptr));
    Copy copy(log);
    copy.Add("1", "shutter blade bent");
    ASSERT_FALSE(copy.Log.FlushPending(0));
    const std::string rescue = folder.File("rescued.csv");
    ASSERT_TRUE(copy.Log.SavePendingTo(rescue));
    EXPECT_TRUE(copy.Log.GetPending().empty());
    // A new file holds the header and then one line of eight columns, of which the first, fourth
    // and fifth are filled.
    EXPECT_EQ(ReadBytes(rescue), std::string(qvLOG_HEADER) + "\n1,,,7A70-00000001,shutter blade bent,,,\n");

    TempFolder other;
    const std::string older = other.File("older.csv");
    // Ends without a line break on purpose. If the save did not add one first, the new note would
    // run on in the same line as the older rescue.
    WriteBytes(older, "0,,,X,older rescue,,,");
    copy.Add("2", "fan noisy");
    ASSERT_TRUE(copy.Log.SavePendingTo(older));
    EXPECT_EQ(ReadBytes(older), "0,,,X,older rescue,,,\n2,,,7A70-00000001,fan noisy,,,\n");

    copy.Add("3", "third");
    EXPECT_FALSE(copy.Log.SavePendingTo(log)) << "an existing file in the locked folder";
    // The refused note is still pending. It is the sole one, since each successful save before
    // took its note off the list.
    EXPECT_EQ(copy.Log.GetPending().size(), 1u);
}

// --- Resent notes --------------------------------------------------------

TEST(ResentNotes, AreRecognisedWhetherWaitingOrWritten)
{
    TempFolder folder;
    Copy copy(folder.File("FixtureNotesLog.csv"));
    // A separate object that is never added to the pool, so a match has to come from its contents
    // and not from its address.
    std::unique_ptr<qvEntry> resent(Note("5", "7A70-00000001", "gobo stuck"));
    EXPECT_FALSE(copy.Log.HoldsSameNote(*resent));
    copy.Add("5", "gobo stuck");
    EXPECT_TRUE(copy.Log.HoldsSameNote(*resent)) << "waiting";
    ASSERT_TRUE(copy.Log.FlushPending());
    EXPECT_TRUE(copy.Log.HoldsSameNote(*resent)) << "written";
    // Time stamp and UID equal those of the first note; the longer message alone makes it a
    // different one.
    std::unique_ptr<qvEntry> other(Note("5", "7A70-00000001", "gobo stuck again"));
    EXPECT_FALSE(copy.Log.HoldsSameNote(*other));
    // Remove tells the log through EntryLeavingPool, after which the same note sent again counts
    // as new.
    copy.Remove("gobo stuck");
    EXPECT_FALSE(copy.Log.HoldsSameNote(*resent)) << "removed";
}

// --- Several copies of one log ----------------------------------------------

TEST(SharedLog, ARemovalReachesEveryCopyAndNoRewriteBringsItBack)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    Copy a(path), b(path);
    a.Add("1", "one");
    a.Add("2", "two");
    a.Add("3", "three");
    ASSERT_TRUE(a.Log.FlushPending());
    b.Log.Load(path, false);

    // Takes the note out of B's pool; A still holds "two" in memory, and it is in the file until
    // the rewrite.
    b.Remove("two");
    ASSERT_TRUE(b.Log.Rewrite(path));
    a.Add("4", "four");
    // The flush has to do more than append: A first takes in B's rewrite, which drops "two" from
    // its pool, and then writes "four".
    ASSERT_TRUE(a.Log.FlushPending());
    EXPECT_EQ(Messages(a.Pool), (Notes{"four", "one", "three"}));
    ASSERT_TRUE(a.Log.Rewrite(path));
    EXPECT_EQ(MessagesInFile(path), (Notes{"four", "one", "three"}));

    // A removes a note, B rewrites before A does: A's rewrite does not take
    // the note back from B's file.
    a.Remove("one");
    // Brings "four" into B. It still has "one" as well, because A's removal has not reached the
    // file, so B's rewrite will write "one" again.
    b.Log.SyncFromFile();
    b.Add("5", "five");
    ASSERT_TRUE(b.Log.Rewrite(path));
    // The file now holds one, three, four and five. A has to gain "five" from it and yet leave out
    // "one", which it removed itself.
    ASSERT_TRUE(a.Log.Rewrite(path));
    EXPECT_EQ(MessagesInFile(path), (Notes{"five", "four", "three"}));
    b.Log.SyncFromFile();
    EXPECT_EQ(Messages(a.Pool), Messages(b.Pool));
}

TEST(SharedLog, NotesNotYetWrittenSurviveAnotherCopysRewrite)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    Copy a(path), b(path);
    a.Add("1", "written");
    ASSERT_TRUE(a.Log.FlushPending());
    b.Log.Load(path, false);
    // Known to A alone at this point, so the file B writes next lacks it.
    a.Add("2", "waiting");
    b.Remove("written");
    ASSERT_TRUE(b.Log.Rewrite(path));
    // Both notes of A are missing from the file, for different reasons: "written" was removed by B
    // and must go, "waiting" was not yet written and must be added. Treating every missing note as
    // removed would lose it.
    ASSERT_TRUE(a.Log.FlushPending());
    EXPECT_EQ(MessagesInFile(path), (Notes{"waiting"}));
    EXPECT_EQ(Messages(a.Pool), (Notes{"waiting"}));
}

// Two notes of one fixture in one second are two notes: a copy that takes
// in another's rewrite keeps both.
// A copy says how many notes left its list when another copy's rewrite
// removed them, or when the file was cut short.
TEST(SharedLog, NotesThatLeaveTheListAreCountedWithTheirReason)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    Copy a(path), b(path);
    for (int i = 1; i <= 5; ++i)
        a.Add(std::to_string(i), "note " + std::to_string(i));
    ASSERT_TRUE(a.Log.FlushPending());
    b.Log.Load(path, false);
    b.Remove("note 2");
    b.Remove("note 4");
    ASSERT_TRUE(b.Log.Rewrite(path));
    a.Log.SyncFromFile();
    // The rewritten file lacks notes 2 and 4, which makes two removed; it is a replaced file and
    // not a shortened one. Taking the count also resets it, so the next call gives 0.
    qvLogFile::Gone gone = a.Log.TakeNotesGone();
    EXPECT_TRUE(gone.Replaced);
    EXPECT_FALSE(gone.Shrank);
    EXPECT_EQ(gone.Removed, 2u);
    EXPECT_EQ(a.Log.TakeNotesGone().Removed, 0u) << "told once";

    // Cut short in place: the same file, smaller.
    const std::string bytes = ReadBytes(path);
    // The file holds notes 1, 3 and 5. The inner find locates "note 3", the outer one the end of
    // its line, and the 1 keeps that line break, so whole lines remain and just note 5 is lost.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(bytes.find('\n', bytes.find("note 3")) + 1)), 0);
    a.Log.SyncFromFile();
    gone = a.Log.TakeNotesGone();
    EXPECT_TRUE(gone.Shrank);
    EXPECT_EQ(gone.Removed, 1u);
    EXPECT_EQ(Messages(a.Pool), (Notes{"note 1", "note 3"}));
}

TEST(SharedLog, NotesOfOneFixtureInOneSecondAreKeptApartAcrossRewrites)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    Copy a(path), b(path);
    a.Add("7", "lamp flickers");
    ASSERT_TRUE(a.Log.FlushPending());
    b.Log.Load(path, false);
    // Same time stamp and UID as A's note, so an identity built from these two alone would merge
    // them and lose one.
    b.Add("7", "and the fan is loud");
    ASSERT_TRUE(b.Log.Rewrite(path));
    a.Log.SyncFromFile();
    EXPECT_EQ(Messages(a.Pool), (Notes{"and the fan is loud", "lamp flickers"}));
    ASSERT_TRUE(a.Log.Rewrite(path));
    EXPECT_EQ(MessagesInFile(path), (Notes{"and the fan is loud", "lamp flickers"}));
}

TEST(SharedLog, AFileRewrittenInPlaceIsNotReadOnFromTheMiddle)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    // These two lines take 15 and 16 bytes, so the copy's reading ends at byte 31.
    WriteBytes(path, "1,,,A,first,,,\n2,,,B,second,,,\n");
    Copy copy(path);
    copy.Log.Load(path, false);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // Another file under the same inode (as ext4 gives after two rewrites),
    // longer than the first: reading on from the old end would start in the
    // middle of a line.
    {
        // Truncating and writing through the same name keeps the inode, unlike a rewrite that puts
        // a new file in place. The new content is 63 bytes long; byte 31 lies inside its second
        // line, and reading on from there would begin with "t note".
        const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
        const std::string other = "1,,,A,first,,,\n3,,,C,a different note,,,\n4,,,D,and one more,,,\n";
        ASSERT_EQ(write(fd, other.data(), other.size()), static_cast<ssize_t>(other.size()));
        close(fd);
    }
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    ASSERT_EQ(before.st_ino, after.st_ino);
    copy.Log.SyncFromFile();
    // "second" has to vanish too, and "first", which stands in both versions, may appear just
    // once.
    EXPECT_EQ(Messages(copy.Pool), (Notes{"a different note", "and one more", "first"}));
}

ino_t InodeOf(const std::string& path)
{
    struct stat st;
    // 0 stands for a file that cannot be examined.
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A rewrite makes a new file and the old one's inode becomes free: ext4
// gives it to the next new file, so two rewrites later the log may stand
// under the inode a copy remembers, with the same size, start and end.
// Only the note in the middle differs; the copy must still see it.
TEST(SharedLog, ALogRewrittenTwiceUnderTheSameInodeIsReadWhole)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    Copy a(path), b(path);
    // 400 notes with three-digit numbers, so their lines are equally long and note 300 lies far
    // from both the start and the end of the file.
    for (int i = 100; i < 500; ++i)
        a.Add(std::to_string(i), "note " + std::to_string(i));
    ASSERT_TRUE(a.Log.Rewrite(path));
    b.Log.Load(path, false);

    b.Remove("note 300");
    // Takes the place of the removed note with the same time stamp and a text of the same eight
    // characters, so the size of the file does not change.
    b.Add("300", "note 3x0");
    // Rewritten until the log stands under the inode A read (where the file
    // system gives it again) or for long enough.
    const ino_t read = InodeOf(path);
    for (int rewrite = 0; rewrite < 20; ++rewrite) {
        ASSERT_TRUE(b.Log.Rewrite(path));
        // At least two rewrites are made, since the first new file is created while the old one
        // still occupies its inode. If the inode does not come back within 20 rounds, the checks
        // below still apply.
        if (rewrite > 0 && InodeOf(path) == read)
            break;
    }

    a.Log.SyncFromFile();
    const Notes seen = Messages(a.Pool);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "note 300"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "note 3x0"), 1);
    // A writes from its own pool here; had it kept the outdated note, this would put it back into
    // the file.
    ASSERT_TRUE(a.Log.Rewrite(path));
    EXPECT_EQ(MessagesInFile(path), seen);
}

// Within one tick of the file system's clock a rewrite may leave inode,
// size and time stamp as they were: the content still tells.
TEST(SharedLog, ARewriteOfTheSameSizeAndTimeIsNoticed)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    WriteBytes(path, "1,,,A,first note,,,\n2,,,B,second,,,\n");
    Copy copy(path);
    copy.Log.Load(path, false);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
        // As long as the first content: "third!" has six characters like "second", and the line
        // before it is unchanged.
        const std::string other = "1,,,A,first note,,,\n3,,,C,third!,,,\n";
        ASSERT_EQ(write(fd, other.data(), other.size()), static_cast<ssize_t>(other.size()));
        // Puts the old times back after the write, which would otherwise move the modification
        // time.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        futimens(fd, times);
        close(fd);
    }
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // Makes sure that size and time really are the same; if they differed, the copy could notice
    // the change without looking at the content.
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    copy.Log.SyncFromFile();
    EXPECT_EQ(Messages(copy.Pool), (Notes{"first note", "third!"}));
}

TEST(SharedLog, ALinkAndTheRealPathAreOneLog)
{
    TempFolder folder;
    ASSERT_EQ(mkdir(folder.File("real").c_str(), 0700), 0);
    const std::string real = folder.File("real/FixtureNotesLog.csv");
    const std::string link = folder.File("FixtureNotesLog.csv");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    // Were the two lock paths different, a copy using the link and one using the real path could
    // each hold a lock and write at the same time.
    EXPECT_EQ(qvLogFile::LockPathFor(link), qvLogFile::LockPathFor(real));

    Copy viaLink(link), viaReal(real);
    viaLink.Add("1", "through the link");
    ASSERT_TRUE(viaLink.Log.Rewrite(link));
    struct stat st;
    // lstat examines the link itself, where stat would follow it and report the real file in
    // either case.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the rewrite replaced the real file, not the link";
    ASSERT_TRUE(viaReal.Log.Lock(true));
    viaLink.Add("2", "waits for the lock");
    EXPECT_FALSE(viaLink.Log.FlushPending(0));
    viaReal.Log.Lock(false);
    EXPECT_TRUE(viaLink.Log.FlushPending(0));
    EXPECT_EQ(MessagesInFile(real), (Notes{"through the link", "waits for the lock"}));
}

// --- Reading any file ----------------------------------------------------------

double SecondsToLoad(const std::string& path)
{
    // The faster of two rounds counts, so that a cold file cache or a short disturbance in one of
    // them does not distort the ratio.
    double best = 1e9;
    for (int round = 0; round < 2; ++round) {
        bxSortedPool pool;
        qvLogFile log(pool);
        const auto start = std::chrono::steady_clock::now();
        log.Load(path, true);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Cleared after the time has been taken, so freeing the notes is not measured, and while
        // the log still exists.
        pool.Clear(false, true, false);
    }
    return best;
}

TEST(ReadingAnyFile, TenMegabytesOfUnclosedQuotesLoadAsFastAsALog)
{
    TempFolder folder;
    const std::string normal = folder.File("normal.csv"), unclosed = folder.File("unclosed.csv"),
                      paired = folder.File("paired.csv");
    std::string normalBytes, unclosedBytes, pairedBytes;
    // The three loops stop at the first line that passes 10,000,000 bytes, so the files are
    // equally large to within one line and their times can be compared.
    for (int i = 0; normalBytes.size() < 10'000'000; ++i)
        normalBytes += std::to_string(1700000000 + i) + ",2023-11-14,22:13:20,7A70-" + std::to_string(10000000 + i) +
                       ",\"lamp hours high, check, replace\",Tour,12,bob\n";
    // Now and then a quote opens and never closes; the lines between hold
    // no quote at all.
    for (int i = 0; unclosedBytes.size() < 10'000'000; ++i)
        unclosedBytes += std::to_string(i) + (i % 700 == 0 ? ",\"opens and never closes, " : ",plain note, ") +
                         std::string(60, 'x') + "\n";
    // Quotes that pair up across lines and never close.
    for (int i = 0; pairedBytes.size() < 10'000'000; ++i)
        pairedBytes += std::to_string(i) + ",\"\"\"\"" + std::string(60, 'y') + "\"\"\n";
    WriteBytes(normal, normalBytes);
    WriteBytes(unclosed, unclosedBytes);
    WriteBytes(paired, pairedBytes);
    // The limit is relative to a normal log of the same size, so it holds on slow and fast
    // machines alike; the 0.05 seconds absorb noise when the base is small. A reader that searched
    // the rest of the file anew at every open quote would far exceed it.
    const double base = SecondsToLoad(normal);
    EXPECT_LT(SecondsToLoad(unclosed), 3 * base + 0.05) << "a normal 10 MB log: " << base << " s";
    EXPECT_LT(SecondsToLoad(paired), 3 * base + 0.05) << "a normal 10 MB log: " << base << " s";
}

TEST(ReadingAnyFile, NotesOfAnySizeAndShapeComeBackAfterARewrite)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    std::string longWithQuotes;
    while (longWithQuotes.size() < 900'000)
        longWithQuotes += "a \"bare\" quote, ";
    std::string manyLines;
    for (int i = 0; i < 3000; ++i)
        manyLines += "line " + std::to_string(i) + "\n";
    // The third note carries the texts of column titles in its fields. It has to come back as a
    // note and not be dropped as a header line.
    const std::vector<std::vector<std::string>> notes = {
        {"1", "", "", "7A70-00000001", longWithQuotes},
        {"2", "", "", "7A70-00000002", manyLines + "\"quoted\" end"},
        {"EPOCH Time", "ISO Date", "ISO Time", "UID", "Note", "Showname", "Fixture ID", "Username"},
        {"3", "", "", "7A70-00000003", "after them"},
    };
    {
        // Lives in a block of its own, so the writer is gone before the reader starts and the file
        // alone carries the notes over.
        Copy writer(path);
        for (const auto& fields : notes) {
            auto* entry = new qvEntry();
            entry->SetFromCsvFields(fields);
            // Added to the pool without AddPending: the rewrite has to write what the pool holds,
            // not just what is pending.
            writer.Pool.Add(entry, false);
        }
        ASSERT_TRUE(writer.Log.Rewrite(path));
    }
    Copy reader(path);
    reader.Log.Load(path, false);
    // A note torn apart at one of its 3000 line breaks would raise the count, and one swallowed by
    // an open quote would lower it.
    ASSERT_EQ(reader.Pool.GetCount(), notes.size());
    std::map<std::string, std::string> read;
    for (bxObjectWithProperties* object : reader.Pool.GetObjects()) {
        auto* entry = static_cast<qvEntry*>(object);
        read[std::string(entry->Timestamp().GetUtf8())] = entry->Message().GetUtf8();
    }
    // Looked up by time stamp, which differs for all four notes, so the pool's order does not
    // matter. A failure prints that stamp alone, where EXPECT_EQ would print texts of up to
    // 900,000 characters.
    for (const auto& fields : notes)
        EXPECT_TRUE(read[fields[0]] == fields[4]) << "the note of " << fields[0];
}

} // namespace
