/*
 * Folds notes one at a time into one row per UID, with m_RowOfUid giving each UID's index in
 * m_Rows. After a removal, Reset empties a row in place, the caller adds the remaining notes
 * again, and DropEmptyRows then closes the gaps and renumbers. m_Open moves along with the states,
 * so the open count needs no scan.
 */
#include "log/qvFixtureTable.h"

#include <charconv>

long long qvTimestampMs(std::string_view timestamp)
{
    long long ms = 0;
    const auto [end, error] = std::from_chars(timestamp.data(), timestamp.data() + timestamp.size(), ms);
    // The whole text must be a number in range: "12x", an empty text and an overflowing one give
    // 0.
    return error == std::errc() && end == timestamp.data() + timestamp.size() ? ms : 0;
}

namespace {

// A field the latest note that has it gives.
void TakeIfLatest(std::string& field, long long& fieldMs, std::string_view text, long long ms)
{
    if (text.empty() || (!field.empty() && ms < fieldMs))
        return;
    field.assign(text);
    fieldMs = ms;
}

} // namespace

size_t qvFixtureTable::Add(const Note& note)
{
    const auto [place, added] = m_RowOfUid.try_emplace(std::string(note.Uid), m_Rows.size());
    if (added) {
        m_Rows.emplace_back();
        m_Rows.back().Uid = std::string(note.Uid);
    }
    qvFixtureRow& row = m_Rows[place->second];
    const long long ms = qvTimestampMs(note.Timestamp);
    // Notes == 0 marks the first note, not a time of 0, which an unreadable timestamp gives too;
    // so Notes is counted up only after these tests.
    if (row.Notes == 0 || ms < row.FirstMs)
        row.FirstMs = ms;
    if (row.Notes == 0 || ms >= row.LastMs) {
        row.LastMs = ms;
        row.LatestMessage.assign(note.Message);
    }
    TakeIfLatest(row.FixtureId, row.FixtureIdMs, note.FixtureId, ms);
    TakeIfLatest(row.Show, row.ShowMs, note.Show, ms);
    ++row.Notes;
    const qvFaultMark mark = qvFaultMarkOf(note.Message);
    // A note older than the one that set the state leaves it alone.
    if (mark != qvFaultMark::None && (row.State == qvFaultState::NoFault || ms >= row.StateMs)) {
        const bool wasOpen = row.State == qvFaultState::Open;
        row.State = qvFaultStateAfter(row.State, mark);
        row.StateMs = ms;
        // Closing an open fixture adds 0 - 1, which wraps the unsigned count down by one.
        m_Open += (row.State == qvFaultState::Open) - wasOpen;
    }
    return place->second;
}

long qvFixtureTable::Reset(std::string_view uid)
{
    const long at = Find(uid);
    if (at < 0)
        return -1;
    qvFixtureRow& row = m_Rows[static_cast<size_t>(at)];
    if (row.State == qvFaultState::Open)
        --m_Open;
    row = qvFixtureRow();
    // The UID stays, as m_RowOfUid still points here and DropEmptyRows needs it to erase that
    // entry.
    row.Uid = std::string(uid);
    return at;
}

std::vector<size_t> qvFixtureTable::DropEmptyRows()
{
    std::vector<size_t> dropped;
    size_t kept = 0;
    for (size_t row = 0; row < m_Rows.size(); ++row) {
        if (m_Rows[row].Notes == 0) {
            dropped.push_back(row);
            m_RowOfUid.erase(m_Rows[row].Uid);
            continue;
        }
        // Rows A, B, C with B empty: 1 is returned, and C moves from 2 to 1 in both m_Rows and
        // m_RowOfUid.
        if (kept != row) {
            m_Rows[kept] = std::move(m_Rows[row]);
            m_RowOfUid[m_Rows[kept].Uid] = kept;
        }
        ++kept;
    }
    m_Rows.resize(kept);
    return dropped;
}

void qvFixtureTable::Clear()
{
    m_Rows.clear();
    m_RowOfUid.clear();
    m_Open = 0;
}

long qvFixtureTable::Find(std::string_view uid) const
{
    const auto place = m_RowOfUid.find(std::string(uid));
    return place == m_RowOfUid.end() ? -1 : static_cast<long>(place->second);
}
