// Loading a log of a million notes, rewriting it whole, importing a file of
// 100,000 notes into it, and taking in another copy's rewrite that removed
// one note.
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <wx/init.h>

#include "Library/Collections/bxPool.h"
#include "bench/bench_support.h"
#include "log/qvEntry.h"
#include "log/qvLogFile.h"

namespace {

std::string MakeLog(size_t count, long long firstSecond, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes;
    bytes.reserve(count * 110);
    long long seconds = firstSecond;
    for (size_t i = 0; i < count; ++i) {
        bytes += MakeNoteLine(random, seconds);
        bytes += '\n';
    }
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

} // namespace

int main()
{
    wxInitializer initializer;
    char folderPattern[] = "/tmp/qv-bench-XXXXXX";
    const std::string folder = mkdtemp(folderPattern);
    const std::string logPath = folder + "/FixtureNotesLog.csv";
    const std::string importPath = folder + "/import.csv";
    const std::string log = MakeLog(1000000, 1600000000, 1);
    WriteFile(logPath, log);
    // Half of the import file is already in the log, half is new.
    WriteFile(importPath, log.substr(0, log.find('\n', log.size() / 20) + 1) + MakeLog(50000, 1500000000, 2));

    bxSortedPool pool;
    pool.AddSortKey("GenericDescription");
    pool.AddSortKey("GenericTimestamp");
    pool.AddSortKey("GenericUID");
    qvLogFile file(pool);
    file.SetPath(logPath);

    auto start = std::chrono::steady_clock::now();
    const size_t loaded = file.Load(logPath, false);
    std::printf("load %zu notes (%.0f MB): %.3f s (target < 2.5 s)\n", loaded, log.size() / 1e6,
                SecondsSince(start));

    start = std::chrono::steady_clock::now();
    const bool rewritten = file.Rewrite(logPath);
    std::printf("whole rewrite of %zu notes: %.3f s%s (target < 1.5 s)\n", pool.GetCount(), SecondsSince(start),
                rewritten ? "" : " FAILED");

    start = std::chrono::steady_clock::now();
    const size_t imported = file.Load(importPath, true);
    std::printf("import of a 100,000-line file into %zu notes: %.3f s, %zu new (target < 1 s)\n", loaded,
                SecondsSince(start), imported);

    // Another copy removes one note and rewrites the log; this one finds the
    // file replaced and matches it against its million notes.
    {
        bxSortedPool otherPool;
        qvLogFile other(otherPool);
        other.SetPath(logPath);
        other.Load(logPath, false);
        bxObjectWithProperties* first = *otherPool.GetObjects().begin();
        other.EntryLeavingPool(first);
        otherPool.RemoveObjects({first}, true);
        other.Rewrite(logPath);
        otherPool.Clear(false, true, false);
    }
    const size_t before = pool.GetCount();
    start = std::chrono::steady_clock::now();
    file.SyncFromFile();
    std::printf("taking in another copy's rewrite of %zu notes: %.3f s, %zu notes left\n", before,
                SecondsSince(start), pool.GetCount());
    pool.Clear(false, true, false);
    unlink(logPath.c_str());
    unlink(importPath.c_str());
    rmdir(folder.c_str());
    return 0;
}
