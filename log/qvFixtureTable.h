#ifndef QV_FIXTURE_TABLE_H
#define QV_FIXTURE_TABLE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "log/qvFaultState.h"

// One fixture as its notes describe it.
struct qvFixtureRow
{
    std::string Uid;
    // Of the latest note that gives them (the greatest timestamp; on a tie
    // the later one in log order): a note without a fixture ID or show (a
    // quick one by hand) leaves the known ones.
    std::string FixtureId;
    std::string Show;
    // Of the latest note.
    std::string LatestMessage;
    long long FirstMs = 0;
    long long LastMs = 0;
    size_t Notes = 0;
    qvFaultState State = qvFaultState::NoFault;
    // When the state was last set by a note that opens or closes.
    long long StateMs = 0;
    long long FixtureIdMs = 0;
    long long ShowMs = 0;
};

// The fixtures of a log, one row per UID, kept up to date note by note.
class qvFixtureTable
{
public:
    struct Note
    {
        std::string_view Timestamp;
        std::string_view Uid;
        std::string_view FixtureId;
        std::string_view Show;
        std::string_view Message;
    };

    // Takes a note in (notes come in log order); returns its fixture's row.
    size_t Add(const Note& note);
    // Forgets a fixture's notes, to take the ones left in again after a
    // removal; returns its row, or -1 when there is none.
    long Reset(std::string_view uid);
    // Drops the rows left without notes (after a removal took a fixture's
    // last ones), keeping the order of the others; returns the rows dropped,
    // as they were numbered before, in ascending order.
    std::vector<size_t> DropEmptyRows();
    void Clear();

    const std::vector<qvFixtureRow>& Rows() const { return m_Rows; }
    long Find(std::string_view uid) const;
    size_t OpenCount() const { return m_Open; }

private:
    std::vector<qvFixtureRow> m_Rows;
    std::unordered_map<std::string, size_t> m_RowOfUid;
    size_t m_Open = 0;
};

// A note's timestamp in milliseconds; 0 when it is not a number.
long long qvTimestampMs(std::string_view timestamp);

#endif
