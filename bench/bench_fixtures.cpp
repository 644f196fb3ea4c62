// The Fixtures table of a 1,000,000-note log with about 5,000 fixtures
// spread as on a tour (50 troublesome fixtures hold four fifths of the
// notes, the rest a few dozen each): built from the notes in memory, one
// arriving note, sorting and filtering the rows, memory per fixture.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <wx/init.h>

#include "Library/Collections/bxPool.h"
#include "bench/bench_support.h"
#include "bench/tour_notes.h"
#include "log/qvEntry.h"
#include "log/qvFixtureTable.h"
#include "log/qvFixtures.h"

namespace {

// The values are matched to the members of Note by position: timestamp, UID, fixture ID, show,
// message. A changed order there would still compile and quietly mix up the texts.
qvFixtureTable::Note NoteOf(const qvEntry& entry)
{
    return {entry.Timestamp().GetUtf8(), entry.UID().GetUtf8(), entry.FixtureID().GetUtf8(), entry.Show().GetUtf8(),
            entry.Message().GetUtf8()};
}

} // namespace

int main()
{
    // Sets the toolkit up without an application object. It is declared first and so destroyed
    // last, after the pool and its notes.
    wxInitializer initializer;
    const size_t count = 1000000, fixtures = 5000, troublesome = 50;
    // The fixed seed repeats the same random sequence in each run.
    std::mt19937 random(17);
    bxSortedPool pool;
    long long seconds = 1600000000;
    AddTourNotes(pool, count, fixtures, troublesome, random, seconds);

    // Taken once the pool is filled, so the difference to the later reading is the table's growth
    // and not the notes'. It is the memory of the whole process, hence an approximate figure.
    const size_t before = ResidentBytes();
    auto start = std::chrono::steady_clock::now();
    qvFixtureTable table;
    // The cast is unchecked; it relies on AddTourNotes having filled the pool with qvEntry
    // objects.
    for (const bxObjectWithProperties* object : pool.GetObjects())
        table.Add(NoteOf(static_cast<const qvEntry&>(*object)));
    const double built = SecondsSince(start);
    const size_t after = ResidentBytes();
    std::printf("fixtures table of %zu notes: %.3f s, %zu fixtures, %zu open (target < 0.3 s)\n", count, built,
                table.Rows().size(), table.OpenCount());
    std::printf("memory: %.0f bytes per fixture (target < 1024)\n",
                static_cast<double>(after - before) / static_cast<double>(table.Rows().size()));

    double worst = 0, total = 0;
    const int arrivals = 1000;
    for (int i = 0; i < arrivals; ++i) {
        seconds += 1;
        // The table takes milliseconds as text: second 1600000123 becomes "1600000123000".
        const std::string timestamp = std::to_string(seconds) + "000";
        const std::string uid = TourUid(random() % fixtures);
        // The texts are made before the clock starts; the time is that of Add, with the making of
        // its short argument.
        start = std::chrono::steady_clock::now();
        // i % 3 is 0 for every third note, beginning with the first: of the 1000 notes 334 report
        // a repair and 666 a fault, so both kinds of change are timed.
        table.Add({timestamp, uid, "7", "Tour", i % 3 ? "lamp flickers" : "Fixed: new lamp"});
        const double took = SecondsSince(start);
        total += took;
        worst = std::max(worst, took);
    }
    std::printf("one arriving note: mean %.4f ms, worst %.4f ms over %d (target < 1 ms)\n", total / arrivals * 1000,
                worst * 1000, arrivals);

    // The same through the object the window keeps: the table and one
    // object per fixture for the list, following the pool.
    start = std::chrono::steady_clock::now();
    {
        // Hides the number of the same name above: inside this block it is the object. It is gone
        // at the end of the block, before the pool it was built on is cleared.
        qvFixtures fixtures(pool);
        std::printf("fixtures with their objects for the list: %.3f s, %zu objects (target < 0.3 s)\n",
                    SecondsSince(start), fixtures.GetPool().GetCount());
        double slowest = 0, sum = 0;
        for (int i = 0; i < arrivals; ++i) {
            auto* note = new qvEntry();
            seconds += 1;
            note->Timestamp().SetTextUtf8(std::to_string(seconds) + "000");
            // The + 1 lets the draw go one index past the present count, and keeps the modulo
            // valid even if there were no fixtures.
            note->UID().SetTextUtf8(TourUid(random() % (fixtures.GetCount() + 1)));
            note->Message().SetTextUtf8(i % 3 ? "lamp flickers" : "Fixed: new lamp");
            // Started again after the note is filled, so the time is that of Add and of what
            // follows the pool within that call.
            start = std::chrono::steady_clock::now();
            pool.Add(note, true, true);
            const double took = SecondsSince(start);
            sum += took;
            slowest = std::max(slowest, took);
        }
        std::printf("one arriving note through the pool: mean %.4f ms, worst %.4f ms over %d (target < 1 ms)\n",
                    sum / arrivals * 1000, slowest * 1000, arrivals);
    }

    // Row numbers are sorted in place of the rows, as a list would do it: nothing is copied but
    // numbers, and the table keeps its order.
    std::vector<size_t> order(table.Rows().size());
    std::iota(order.begin(), order.end(), 0);
    start = std::chrono::steady_clock::now();
    // Greater first, so order.front() is the fixture with the most notes. Rows with equal counts
    // may come in any order, as std::sort is not stable.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return table.Rows()[a].Notes > table.Rows()[b].Notes; });
    std::printf("sorting the rows by notes: %.4f s (target < 0.1 s); most notes: %s with %zu\n", SecondsSince(start),
                table.Rows()[order.front()].Uid.c_str(), table.Rows()[order.front()].Notes);
    start = std::chrono::steady_clock::now();
    size_t open = 0;
    // A comparison adds 1 when true and 0 when false, so the sum is the number of open fixtures.
    for (const qvFixtureRow& row : table.Rows())
        open += row.State == qvFaultState::Open;
    std::printf("the open ones: %.4f s, %zu (target < 0.1 s)\n", SecondsSince(start), open);
    pool.Clear(false, true, false);
    return 0;
}
