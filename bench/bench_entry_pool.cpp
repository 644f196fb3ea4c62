// Building entries from CSV lines and inserting them into the sorted log
// pool, in time order and in random order; one filter pass over the pool;
// bytes per entry.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include <wx/init.h>

#include "Library/Collections/bxFilter.h"
#include "Library/Collections/bxPool.h"
#include "Library/Collections/bxRowOrder.h"
#include "bench/bench_support.h"
#include "log/qvCsv.h"
#include "log/qvEntry.h"

namespace {

// Lines shaped like a real log: increasing timestamps with repeats, about
// 2,000 distinct UIDs, messages of 10 to 80 characters.
std::vector<std::string> MakeLines(size_t count)
{
    // The fixed seed gives the same draws on each run, so timings of two runs compare the same
    // lines.
    std::mt19937 random(42);
    std::vector<std::string> lines;
    lines.reserve(count);
    long long seconds = 1600000000;
    for (size_t i = 0; i < count; ++i)
        lines.push_back(MakeNoteLine(random, seconds));
    return lines;
}

struct LoadResult {
    double Seconds;
    double BytesPerEntry;
};

// Times splitting, building and inserting together, and takes memory from the growth of the
// resident size: 400,000,000 bytes more over 1,000,000 lines reads as 400 bytes per entry. lines
// must not be empty, as its size is the divisor.
LoadResult Load(bxSortedPool& pool, const std::vector<std::string>& lines)
{
    std::vector<std::string> fields;
    const size_t residentBefore = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    pool.BeginUpdate();
    for (const std::string& line : lines) {
        qvSplitCsvRecord(line, fields, true);
        auto* entry = new qvEntry();
        entry->SetFromCsvFields(fields);
        pool.InsertSorted(entry, true, false);
    }
    // Ended before the clock is read, so whatever the pool puts off until the end of an update is
    // counted too.
    pool.EndUpdate();
    const double seconds = SecondsSince(start);
    return {seconds, static_cast<double>(ResidentBytes() - residentBefore) / static_cast<double>(lines.size())};
}

// The caller owns the pool; both callers hold it in a unique_ptr.
bxSortedPool* NewLogPool()
{
    auto* pool = new bxSortedPool(2147483647);
    pool->AddSortKey("GenericDescription");
    pool->AddSortKey("GenericTimestamp");
    pool->AddSortKey("GenericUID");
    return pool;
}

// Only Apply is timed; the filter and its columns are set up beforehand. passed is overwritten
// with the number of entries let through.
double TimeFilter(bxPool& pool, const wxString& text, size_t& passed)
{
    bxFilter filter(&pool.GetObjects());
    // A blank entry, made just to read the labels and names of the list's columns from its
    // properties.
    qvEntry columns;
    for (bxProperty* property : columns.GetProperties())
        if (property->HasFlag(bxPROP_LIST_COLUMN))
            filter.AddColumn(property->GetLabel(), property->GetName());
    std::vector<bxObjectWithProperties*> list;
    // Room for the whole pool up front keeps reallocation of the list out of the measured time.
    list.reserve(pool.GetCount());
    const auto start = std::chrono::steady_clock::now();
    filter.Apply(list, text);
    passed = list.size();
    return SecondsSince(start);
}

// Sorting all rows by one column, as a header click does.
double TimeSort(bxPool& pool, const wxString& heading)
{
    // Sorts a copy of the pointers, made before the clock starts, so the pool keeps its own order
    // for the next heading.
    std::vector<bxObjectWithProperties*> rows(pool.GetObjects().begin(), pool.GetObjects().end());
    const auto start = std::chrono::steady_clock::now();
    bxSortRows(rows, heading, false);
    return SecondsSince(start);
}

} // namespace

int main()
{
    wxInitializer initializer;
    for (size_t count : {size_t(100000), size_t(1000000)}) {
        std::vector<std::string> lines = MakeLines(count);
        {
            // The block ends this pool before the shuffled load starts, so the two never take up
            // memory together.
            std::unique_ptr<bxSortedPool> pool(NewLogPool());
            const LoadResult inOrder = Load(*pool, lines);
            std::printf("%zu entries in time order: %.3f s parsed and inserted, %.0f bytes of memory per entry\n", count,
                        inOrder.Seconds, inOrder.BytesPerEntry);
            if (count == 1000000) {
                size_t passed = 0;
                // Stored before printing: arguments of one call are evaluated in no set order, so
                // passed could otherwise be read before the filter fills it.
                const double contains = TimeFilter(*pool, "lamp", passed);
                std::printf("filter \"lamp\" over %zu entries: %.3f s (%zu pass)\n", count, contains, passed);
                const double twoGroups = TimeFilter(*pool, "Message=lamp+Message=gobo,Fixture ID<250", passed);
                std::printf("filter with two groups over %zu entries: %.3f s (%zu pass)\n", count, twoGroups, passed);
                for (const char* heading : {"Message", "UID", "Timestamp"})
                    std::printf("sort of %zu rows by %s, descending: %.3f s\n", count, heading,
                                TimeSort(*pool, heading));
            }
            pool->Clear(false, true, false);
        }
        // Shuffles in place, which loses the time order, so the ordered load has to come first.
        std::shuffle(lines.begin(), lines.end(), std::mt19937(9));
        {
            std::unique_ptr<bxSortedPool> pool(NewLogPool());
            const LoadResult random = Load(*pool, lines);
            std::printf("%zu entries in random order: %.3f s parsed and inserted\n", count, random.Seconds);
            pool->Clear(false, true, false);
        }
    }
    return 0;
}
