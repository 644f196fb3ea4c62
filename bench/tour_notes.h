#ifndef QV_BENCH_TOUR_NOTES_H
#define QV_BENCH_TOUR_NOTES_H

// A tour's log in memory: notes over a rig of fixtures spread as on a tour
// (a few troublesome fixtures hold four fifths of the notes, the rest a few
// dozen each), a tenth of them closing a fault, a few saying "Info:".
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Library/Collections/bxPool.h"
#include "bench/bench_support.h"
#include "log/qvCsv.h"
#include "log/qvEntry.h"

inline std::string TourUid(size_t fixture)
{
    char uid[16];
    std::snprintf(uid, sizeof uid, "7A7%zu-%08zX", fixture % 7, 0x100000 + fixture);
    return uid;
}

inline std::string TourMessage(std::mt19937& random)
{
    const unsigned kind = random() % 100;
    const std::string words = RandomWords(random, 10, 60);
    if (kind < 10)
        return "Fixed: " + words;
    if (kind < 12)
        return "Info: " + words;
    return words;
}

// Adds count notes to the pool (without notices); seconds is the clock of
// the last note and moves on.
inline void AddTourNotes(bxPool& pool, size_t count, size_t fixtures, size_t troublesome, std::mt19937& random,
                         long long& seconds)
{
    std::vector<std::string> fields;
    for (size_t i = 0; i < count; ++i) {
        const size_t fixture =
            random() % 5 < 4 ? random() % troublesome : troublesome + random() % (fixtures - troublesome);
        seconds += random() % 3;
        const std::string line = std::to_string(seconds) + "000,2020-09-13,12:00:00," + TourUid(fixture) + "," +
                                 TourMessage(random) + ",Tour," + std::to_string(fixture % 500 + 1) + ",tech";
        qvSplitCsvRecord(line, fields, true);
        auto* entry = new qvEntry();
        entry->SetFromCsvFields(fields);
        pool.Add(entry, false, true);
    }
}

#endif
