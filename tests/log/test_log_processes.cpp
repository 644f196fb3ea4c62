/*
 * Runs the helper program QV_LOG_WRITER on a shared log, since a killed, stopped or misdated
 * writer has to be a process of its own. Each test starts helpers in one of their modes, disturbs
 * some of them or lets them compete, then checks exit codes and, in several tests, the notes left
 * in the log. Where a helper must be caught at work, the test first waits for its report on a pipe
 * or for it to stop. The longest test also reads the journals the helpers keep, to know which
 * notes ought to be there.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <map>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"
#include "log/qvLockFile.h"
#include "log/qvLogFile.h"
#include "tests/log/process_support.h"
#include "tests/test_support.h"

namespace {

TEST(LogProcesses, ConcurrentAppendsWriteEveryNoteExactlyOnce)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    const int perProcess = 1500;
    std::vector<pid_t> writers;
    for (const char* tag : {"alpha", "beta", "gamma"})
        writers.push_back(Spawn({QV_LOG_WRITER, "append", path, std::to_string(perProcess), tag}));
    for (pid_t pid : writers) {
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitExit(pid), 0);
    }
    // Counts whole lines: three writers of 1500 notes must give 4500 different ones, each counted
    // once. A lost note lowers the number of lines, a repeated one raises a count, and a torn one
    // fails the text checks.
    std::map<std::string, int> seen;
    for (const std::string& line : Lines(ReadBytes(path))) {
        // Timestamp,,,TAG,"note N of TAG, with a comma",,,
        ++seen[line];
        // Date and time are empty, so the first ",,," ends the timestamp and the UID, here the
        // writer's tag, follows. In 1000,,,alpha, it is found at 4 and the tag starts at 7.
        const size_t uidStart = line.find(",,,") + 3;
        const std::string tag = line.substr(uidStart, line.find(',', uidStart) - uidStart);
        EXPECT_NE(line.find("\"note "), std::string::npos) << line;
        EXPECT_NE(line.find(" of " + tag + ", with a comma\",,,"), std::string::npos) << line;
    }
    EXPECT_EQ(seen.size(), 3u * perProcess);
    for (const auto& [line, count] : seen)
        EXPECT_EQ(count, 1) << line;
    EXPECT_FALSE(std::filesystem::exists(folder.File("FixtureNotesLog.lck")));
}

TEST(LogProcesses, AKilledRewriteLeavesTheOldOrTheNewFileWhole)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    std::mt19937 random(5);
    std::set<size_t> sizes;
    for (int round = 0; round < 12; ++round) {
        int out = -1;
        const pid_t pid = Spawn({QV_LOG_WRITER, "rewrite", path}, &out);
        ASSERT_GT(pid, 0);
        char ready[8] = {};
        // Blocks until the helper reports; killed before that, it might not have written any file
        // yet. A result of 0 would mean that it ended without a word.
        ASSERT_GT(read(out, ready, sizeof ready), 0);
        close(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
        kill(pid, SIGKILL);
        WaitExit(pid);
        const std::vector<std::string> lines = Lines(ReadBytes(path));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], qvLOG_HEADER);
        const size_t notes = lines.size() - 1;
        EXPECT_TRUE(notes == 50 || notes == 4000) << notes << " notes in round " << round;
        const std::string tag = notes == 50 ? "small" : "large";
        for (size_t i = 1; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], std::to_string(1000 + i - 1) + ",,," + tag + ",\"note " + std::to_string(i - 1) +
                                    " of " + tag + ", with a comma\",,,")
                << round;
        sizes.insert(notes);
        // The killed writer may leave its lock and a temporary file: the
        // next writer recovers the lock once it is stale; here it is cleared.
        std::filesystem::remove(folder.File("FixtureNotesLog.lck"));
    }
}

} // namespace

namespace {

void WriteForeignLock(const std::string& path, time_t modified)
{
    WriteBytes(path, "In use by:\nQavlon R!Q\nstage-right\n4242\nlock-of-stage-right\n");
    // Writing has just set the file's time to now, so the wanted age is put on afterwards.
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A helper whose wall clock is off by skewSeconds tries once to append.
int AppendWithClockOff(const std::string& path, int skewSeconds)
{
    // The preloaded library shifts the clock of this helper alone, by QV_CLOCK_SKEW seconds. The
    // last setting keeps AddressSanitizer from refusing to start because another library is loaded
    // before it.
    const pid_t pid = Spawn({QV_LOG_WRITER, "tryappend", path}, nullptr,
                            {"LD_PRELOAD=" QV_SKEWED_CLOCK, "QV_CLOCK_SKEW=" + std::to_string(skewSeconds),
                             "ASAN_OPTIONS=verify_asan_link_order=0"});
    return WaitExit(pid);
}

TEST(LogProcesses, ACopyWithItsClockOffJudgesLocksByTheFoldersClock)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    const std::string lock = folder.File("FixtureNotesLog.lck");
    struct Case {
        int skew;
        int lockAge;
        bool written;
    } cases[] = {
        {60, 2, false},    // ahead: a live lock is not broken
        {3600, 2, false},  // far ahead
        {-100, 40, true},  // behind: a dead lock is not waited on
        {-3600, 40, true}, // far behind
        {0, 40, true},
    };
    // By the helper's own clock the first lock would be 62 s old instead of 2, and the third would
    // lie 60 s in the future instead of 40 s in the past. The real age has to decide: 2 s is too
    // fresh to break, 40 s is stale.
    for (const Case& c : cases) {
        WriteForeignLock(lock, time(nullptr) - c.lockAge);
        EXPECT_EQ(AppendWithClockOff(path, c.skew), c.written ? 0 : 1)
            << "clock off by " << c.skew << " s, lock " << c.lockAge << " s old";
        std::filesystem::remove(lock);
    }
}

TEST(LogProcesses, StaleLocksAreTakenOverByOneContenderAtATime)
{
    TempFolder folder;
    const std::string lock = folder.File("FixtureNotesLog.lck");
    std::vector<pid_t> contenders;
    for (int i = 0; i < 4; ++i)
        contenders.push_back(Spawn({QV_LOG_WRITER, "contend", lock, "150"}));
    for (pid_t pid : contenders) {
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitExit(pid), 0) << "3: two held the lock at once; 4: it was never had";
    }
}

TEST(LogProcesses, LockOfAKilledCopyOnThisHostIsTakenAtOnce)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    int out = -1;
    const pid_t holder = Spawn({QV_LOG_WRITER, "rewrite", path}, &out);
    ASSERT_GT(holder, 0);
    char ready[8] = {};
    ASSERT_GT(read(out, ready, sizeof ready), 0);
    close(out);
    // Kill it while it holds the lock (it rewrites all the time).
    while (!std::filesystem::exists(folder.File("FixtureNotesLog.lck"))) {
    }
    kill(holder, SIGKILL);
    // Without this wait the killed child would remain as a zombie, whose process id still exists,
    // and could pass for a living holder.
    WaitExit(holder);
    const auto start = std::chrono::steady_clock::now();
    // A lock left behind now is moments old and would be respected if its age alone counted. To
    // write at once, the helper has to notice that the holder is dead.
    EXPECT_EQ(WaitExit(Spawn({QV_LOG_WRITER, "tryappend", path})), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// How often each message stands in the log.
std::map<std::string, int> MessageCounts(const std::string& path)
{
    std::map<std::string, int> counts;
    bxSortedPool pool;
    qvLogFile reader(pool);
    reader.Load(path, false);
    for (bxObjectWithProperties* object : pool.GetObjects())
        ++counts[std::string(static_cast<qvEntry*>(object)->Message().GetUtf8())];
    pool.Clear(false, true, false);
    return counts;
}

void AddNote(bxSortedPool& pool, qvLogFile& log, const std::string& message, int timestamp)
{
    auto* entry = new qvEntry();
    entry->Timestamp().SetText(wxString::Format("%d", timestamp));
    entry->UID().SetText("7A70-00000001");
    entry->Message().SetTextUtf8(message);
    pool.Add(entry, false);
    log.AddPending(entry);
}

// A copy held up (a laptop asleep, a stopped process) right before it
// commits, for longer than the stale time, while another copy takes the
// lock over, writes notes and removes one. Once it goes on, it commits
// nothing over what the other wrote: every note the other had on disk is
// there once, no removed note comes back, and its own work is done too.
TEST(LogProcesses, ACopyHeldUpPastTheStaleTimeCommitsNothingOverTheNewHolder)
{
    struct Case {
        const char* point;
        std::vector<std::string> goneByIt;
        std::vector<std::string> addedByIt;
    } cases[] = {
        {"append", {"base 6"}, {"held-up note"}},
        {"rewrite", {"base 5", "base 6"}, {}},
    };
    // The stale time is shared by the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const double stale = qvLockFile::GetStaleSeconds();
    qvLockFile::SetStaleSeconds(1);
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder.File("FixtureNotesLog.csv");
        bxSortedPool pool;
        qvLogFile other(pool);
        other.SetPath(path);
        for (int i = 0; i < 20; ++i)
            AddNote(pool, other, "base " + std::to_string(i), 1000 + i);
        ASSERT_TRUE(other.FlushPending(5000));

        const pid_t heldUp = Spawn({QV_LOG_WRITER, "heldup", path, c.point});
        ASSERT_GT(heldUp, 0);
        int status = 0;
        // WUNTRACED makes waitpid return when the helper stops, not just when it ends: from here
        // on it stands right before its commit.
        ASSERT_EQ(waitpid(heldUp, &status, WUNTRACED), heldUp);
        ASSERT_TRUE(WIFSTOPPED(status)) << c.point;
        // Longer than the stale time of 1 s set above, so the helper's lock may now be taken over.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));

        for (int i = 0; i < 30; ++i) {
            AddNote(pool, other, "other " + std::to_string(i), 2000 + i);
            ASSERT_TRUE(other.FlushPending(5000)) << c.point << ": " << other.GetTrouble();
        }
        for (bxObjectWithProperties* object : pool.GetObjects())
            if (static_cast<qvEntry*>(object)->Message().GetUtf8() == "base 7") {
                other.EntryLeavingPool(object);
                pool.RemoveObjects({object}, true);
                // RemoveObjects has changed the list this loop walks over, so it must end here.
                break;
            }
        ASSERT_TRUE(other.Rewrite(path, 5000)) << c.point;
        // The helper wakes in the middle of its work and has to find out that its lock is lost,
        // then do that work on the file as it now stands.
        kill(heldUp, SIGCONT);
        EXPECT_EQ(WaitExit(heldUp), 0) << c.point;

        std::map<std::string, int> counts = MessageCounts(path);
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(counts["other " + std::to_string(i)], 1) << c.point << ": other " << i;
        // Missing in the end are the notes the helper removes and "base 7", which this copy
        // removed while the helper stood still. Looking up an absent note in counts gives 0.
        std::set<std::string> gone(c.goneByIt.begin(), c.goneByIt.end());
        gone.insert("base 7");
        for (int i = 0; i < 20; ++i) {
            const std::string note = "base " + std::to_string(i);
            EXPECT_EQ(counts[note], gone.count(note) ? 0 : 1) << c.point << ": " << note;
        }
        for (const std::string& note : c.addedByIt)
            EXPECT_EQ(counts[note], 1) << c.point << ": " << note;
        Lines(ReadBytes(path)); // no torn line
        pool.Clear(false, true, false);
    }
    qvLockFile::SetStaleSeconds(stale);
}

// Three copies add 10,000 notes each while now and then removing a note
// of any copy by a whole rewrite; they are killed and restarted at random.
// In the end every note a copy had on disk is there exactly once, unless a
// removal took it, and no removed note came back.
TEST(LogProcesses, KilledAndRestartedCopiesKeepEveryNoteOnceAndEveryRemoval)
{
    TempFolder folder;
    const std::string path = folder.File("FixtureNotesLog.csv");
    const int perCopy = 10000;
    const std::vector<std::string> tags = {"alpha", "beta", "gamma"};
    std::mt19937 random(14);
    std::map<std::string, pid_t> running;
    std::map<std::string, int> runs;
    auto journalOf = [&](const std::string& tag) { return folder.File(tag + ".journal"); };
    // Where a restarted copy goes on: after its last note on disk.
    auto nextNote = [&](const std::string& tag) {
        // A journal line "w alpha 17" has the tag at 2 and the number at 3 + 5 = 8, giving 18 as
        // the next note. The highest number counts, whatever the order of the lines; without any
        // the copy starts at 0.
        int next = 0;
        for (const std::string& line : Lines(ReadBytes(journalOf(tag))))
            if (line[0] == 'w' && line.find(" " + tag + " ") == 1)
                next = std::max(next, std::stoi(line.substr(3 + tag.size())) + 1);
        return next;
    };
    auto start = [&](const std::string& tag) {
        const int seed = runs[tag]++ * 10 + static_cast<int>(&tag - &tags[0]) + 1;
        running[tag] = Spawn({QV_LOG_WRITER, "work", path, tag, std::to_string(nextNote(tag)),
                              std::to_string(perCopy), journalOf(tag), std::to_string(seed)});
    };
    for (const std::string& tag : tags)
        start(tag);
    int kills = 0;
    while (!running.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 400));
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            // WNOHANG gives 0 for a helper still at work. One found here must have ended by itself
            // with code 0, as killed ones are reaped right after the kill below.
            if (waitpid(it->second, &status, WNOHANG) == it->second) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << it->first;
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        if (running.empty() || kills >= 12 || random() % 2)
            continue;
        auto victim = running.begin();
        std::advance(victim, static_cast<long>(random() % running.size()));
        // Should the victim have ended since the loop above, it is still unreaped, so its process
        // id cannot have passed to another process.
        kill(victim->second, SIGKILL);
        WaitExit(victim->second);
        ++kills;
        start(victim->first);
    }
    EXPECT_GE(kills, 5);

    std::map<std::string, int> inFile;
    {
        bxSortedPool pool;
        qvLogFile reader(pool);
        reader.Load(path, true);
        for (bxObjectWithProperties* object : pool.GetObjects())
            ++inFile[std::string(static_cast<qvEntry*>(object)->Message().GetUtf8())];
        pool.Clear(false, true, false);
    }
    std::set<std::string> written, removed, maybeRemoved;
    // The first letter sorts the lines: w for a written note, r for a removed one, anything else
    // for a note that may be there or not. The rest must equal the message in the log.
    for (const std::string& tag : tags)
        for (const std::string& line : Lines(ReadBytes(journalOf(tag))))
            (line[0] == 'w' ? written : line[0] == 'r' ? removed : maybeRemoved).insert(line.substr(2));
    EXPECT_GE(written.size(), static_cast<size_t>(3 * perCopy));
    EXPECT_GT(removed.size(), 100u);
    size_t lost = 0, doubled = 0, back = 0;
    // A written note has to be there once unless its removal is recorded. If it is just listed as
    // maybe removed, none and one are both right.
    for (const std::string& note : written)
        if (!removed.count(note) && inFile[note] != 1 && !(maybeRemoved.count(note) && inFile[note] == 0))
            ++(inFile[note] == 0 ? lost : doubled);
    for (const std::string& note : removed)
        back += inFile.count(note) && inFile[note] > 0;
    for (const auto& [note, count] : inFile)
        doubled += count > 1 && !written.count(note);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(doubled, 0u);
    EXPECT_EQ(back, 0u);
}

} // namespace
