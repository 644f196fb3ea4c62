#ifndef QV_FIXTURE_HISTORY_H
#define QV_FIXTURE_HISTORY_H

#include <cstddef>
#include <string_view>

class bxObjectSequence;
class qvEntry;

// What the log already knows about one fixture.
struct qvFixtureHistory {
    size_t Count = 0;
    // The note with the greatest Timestamp (the later one in log order on a
    // tie), or null when the fixture has no notes.
    const qvEntry* Latest = nullptr;
};

// The notes whose UID text equals uid exactly (the program's form
// "7A70-FFFFFF00"); one pass over the log.
qvFixtureHistory qvFindFixtureHistory(const bxObjectSequence& notes, std::string_view uid);

#endif
