// Helper process for the log reliability tests.
//   append PATH COUNT TAG   appends COUNT notes one at a time through the lock
//   rewrite PATH            rewrites PATH with two alternating contents forever
//   tryappend PATH          one attempt to append a note: exit 0 when written,
//                           1 when the lock was respected
//   contend LOCK ROUNDS     takes LOCK ROUNDS times, proving nobody else holds
//                           it meanwhile; every third time it leaves it behind
//                           as a crashed holder on another host would
//   heldup PATH POINT       with a stale time of one second, stops itself
//                           (SIGSTOP) right before its first commit: an
//                           append of "held-up note" (POINT append) or the
//                           rewrite that removes "base 5" (POINT rewrite);
//                           once continued it finishes that, then removes
//                           "base 6" by another rewrite
//   work PATH TAG FROM COUNT JOURNAL SEED
//                           adds notes FROM..COUNT-1 in small batches, now and
//                           then removes a random note of the log and rewrites
//                           it; journals "w NOTE" for each note on disk,
//                           "R NOTE" before a removal and "r NOTE" once it
//                           is on disk
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <wx/init.h>

#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"
#include "log/qvLockFile.h"
#include "log/qvLogFile.h"

namespace {

qvEntry* MakeNote(const std::string& tag, int i)
{
    auto* entry = new qvEntry();
    entry->Timestamp().SetText(wxString::Format("%d", 1000 + i));
    entry->UID().SetText(wxString::FromUTF8(tag));
    entry->Message().SetText(wxString::Format("note %d of %s, with a comma", i, tag));
    return entry;
}

int Append(const wxString& path, int count, const std::string& tag)
{
    bxSortedPool pool;
    qvLogFile log(pool);
    log.SetPath(path);
    for (int i = 0; i < count; ++i) {
        qvEntry* entry = MakeNote(tag, i);
        pool.Add(entry, false);
        log.AddPending(entry);
        while (!log.FlushPending(5000)) {
        }
    }
    pool.Clear(false, true, false);
    return 0;
}

int RewriteForever(const wxString& path)
{
    bxSortedPool small, large;
    for (int i = 0; i < 50; ++i)
        small.Add(MakeNote("small", i), false);
    for (int i = 0; i < 4000; ++i)
        large.Add(MakeNote("large", i), false);
    // Neither has the file as its current log, so neither takes in what the
    // other wrote: the file alternates between the two contents.
    qvLogFile smallLog(small), largeLog(large);
    // A file to keep whole must be there before the killing starts.
    while (!smallLog.Rewrite(path, 5000)) {
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        smallLog.Rewrite(path, 5000);
        largeLog.Rewrite(path, 5000);
    }
}

int TryAppend(const wxString& path)
{
    bxSortedPool pool;
    qvLogFile log(pool);
    log.SetPath(path);
    qvEntry* entry = MakeNote("try", getpid());
    pool.Add(entry, false);
    log.AddPending(entry);
    const bool written = log.FlushPending(0);
    pool.Clear(false, true, false);
    return written ? 0 : 1;
}

void LeaveBehindAsCrashedElsewhere(const std::string& lockPath)
{
    const int fd = open(lockPath.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        return;
    const std::string content = "In use by:\nQavlon R!Q\nsome-other-host\n1\ncrashed-" + std::to_string(getpid()) + "\n";
    if (write(fd, content.data(), content.size()) < 0)
        std::perror("write");
    close(fd);
    const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, lockPath.c_str(), anHourAgo, 0);
}

int Contend(const std::string& lockPath, int rounds)
{
    const std::string marker = lockPath + ".holder";
    for (int round = 0; round < rounds; ++round) {
        qvLockFile lock;
        if (!lock.AcquireWithin(lockPath, 20000)) {
            std::fprintf(stderr, "no lock within 20 s\n");
            return 4;
        }
        const int fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            std::fprintf(stderr, "two holders at once in round %d\n", round);
            return 3;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        unlink(marker.c_str());
        if (round % 3 == 2)
            LeaveBehindAsCrashedElsewhere(lockPath);
        lock.Release();
    }
    return 0;
}

void Journal(int fd, char kind, const std::string& note)
{
    const std::string line = std::string(1, kind) + " " + note + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::perror("journal");
}

int Work(const wxString& path, const std::string& tag, int from, int count, const std::string& journal,
         unsigned seed)
{
    const int journalFd = open(journal.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (journalFd < 0)
        return 2;
    std::mt19937 random(seed);
    bxSortedPool pool;
    qvLogFile log(pool);
    log.SetPath(path);
    log.Load(path, false);
    std::vector<std::string> batch;
    for (int i = from; i < count; ++i) {
        // Unique among restarts: the seed tells runs apart.
        auto* entry = new qvEntry();
        entry->Timestamp().SetText(wxString::Format("%d", i));
        entry->UID().SetText(wxString::FromUTF8(tag));
        entry->Message().SetTextUtf8(tag + " " + std::to_string(i) + " run " + std::to_string(seed));
        batch.push_back(std::string(entry->Message().GetUtf8()));
        pool.Add(entry, false);
        log.AddPending(entry);
        if (batch.size() == 10 || i == count - 1) {
            while (!log.FlushPending(5000)) {
            }
            for (const std::string& note : batch)
                Journal(journalFd, 'w', note);
            batch.clear();
        } else {
            continue;
        }
        if (random() % 10 == 0 && pool.GetCount() > 0) {
            auto it = pool.GetObjects().begin();
            std::advance(it, static_cast<long>(random() % pool.GetCount()));
            auto* victim = static_cast<qvEntry*>(*it);
            const std::string note(victim->Message().GetUtf8());
            // Killed between the rewrite and the journal, the removal may
            // or may not have happened: the intent says so.
            Journal(journalFd, 'R', note);
            log.EntryLeavingPool(victim);
            pool.RemoveObjects({victim}, true);
            while (!log.Rewrite(path, 5000)) {
            }
            Journal(journalFd, 'r', note);
        } else if (random() % 10 == 0) {
            log.SyncFromFile();
        }
    }
    close(journalFd);
    pool.Clear(false, true, false);
    return 0;
}

void StopOnFirstProof()
{
    static bool stopped = false;
    if (!stopped) {
        stopped = true;
        raise(SIGSTOP);
    }
}

void RemoveAndRewrite(bxSortedPool& pool, qvLogFile& log, const wxString& path, const std::string& message)
{
    for (bxObjectWithProperties* object : pool.GetObjects()) {
        auto* entry = static_cast<qvEntry*>(object);
        if (entry->Message().GetUtf8() == message) {
            log.EntryLeavingPool(entry);
            pool.RemoveObjects({entry}, true);
            break;
        }
    }
    while (!log.Rewrite(path, 5000)) {
    }
}

int HeldUp(const wxString& path, const std::string& point)
{
    qvLockFile::SetStaleSeconds(1);
    bxSortedPool pool;
    qvLogFile log(pool);
    log.SetPath(path);
    log.Load(path, false);
    qvLockFile::SetProofHook(&StopOnFirstProof);
    if (point == "append") {
        qvEntry* entry = MakeNote("held-up", 0);
        entry->Message().SetText("held-up note");
        pool.Add(entry, false);
        log.AddPending(entry);
        while (!log.FlushPending(5000)) {
        }
    } else {
        RemoveAndRewrite(pool, log, path, "base 5");
    }
    RemoveAndRewrite(pool, log, path, "base 6");
    pool.Clear(false, true, false);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (argc >= 5 && std::string(argv[1]) == "append")
        return Append(wxString::FromUTF8(argv[2]), std::atoi(argv[3]), argv[4]);
    if (argc >= 3 && std::string(argv[1]) == "rewrite")
        return RewriteForever(wxString::FromUTF8(argv[2]));
    if (argc >= 3 && std::string(argv[1]) == "tryappend")
        return TryAppend(wxString::FromUTF8(argv[2]));
    if (argc >= 4 && std::string(argv[1]) == "contend")
        return Contend(argv[2], std::atoi(argv[3]));
    if (argc >= 4 && std::string(argv[1]) == "heldup")
        return HeldUp(wxString::FromUTF8(argv[2]), argv[3]);
    if (argc >= 8 && std::string(argv[1]) == "work")
        return Work(wxString::FromUTF8(argv[2]), argv[3], std::atoi(argv[4]), std::atoi(argv[5]), argv[6],
                    static_cast<unsigned>(std::strtoul(argv[7], nullptr, 10)));
    std::fprintf(stderr, "usage: %s append PATH COUNT TAG | rewrite PATH | tryappend PATH | contend LOCK ROUNDS | "
                         "heldup PATH append|rewrite | work PATH TAG FROM COUNT JOURNAL SEED\n",
                 argv[0]);
    return 2;
}
