/*
 * Applies mouse and keyboard gestures, row insertions and row removals to a range-based selection.
 * Click and MoveTo reduce each gesture to Clear, Set or SetRange, then move the focus and the
 * anchor. SetRange is where ranges are merged or split, and it updates m_Selected as it goes,
 * while Assign and SetRowCount rebuild the count with Recount. The searches rely on the ranges
 * being sorted and apart, so each method that edits m_Ranges must leave them that way.
 */
#include "Library/Collections/bxRowSelection.h"

#include <algorithm>

// Needs a count above zero, because count - 1 would wrap round for an empty list. MoveTo has
// already turned away an empty list when it gets here.
size_t bxRowSelection::Clamp(long row, size_t count)
{
    return std::min(static_cast<size_t>(std::max(row, 0L)), count - 1);
}

void bxRowSelection::Recount()
{
    m_Selected = 0;
    for (const Range& range : m_Ranges)
        m_Selected += range.Size();
}

void bxRowSelection::SetRowCount(size_t count)
{
    m_RowCount = count;
    // The ranges ascend, so only those at the back can reach past the new count. With {1,2} and
    // {4,8}, a count of 5 leaves {1,2} and {4,4}.
    while (!m_Ranges.empty() && m_Ranges.back().first >= count)
        m_Ranges.pop_back();
    if (!m_Ranges.empty() && m_Ranges.back().last >= count)
        m_Ranges.back().last = count - 1;
    Recount();
    // The focus falls back to the new last row, whereas an anchor whose row is gone is dropped.
    if (m_Focus >= static_cast<long>(count))
        m_Focus = count > 0 ? static_cast<long>(count) - 1 : NoRow;
    if (m_Anchor >= static_cast<long>(count))
        m_Anchor = NoRow;
}

std::vector<bxRowSelection::Range>::iterator bxRowSelection::RangeFrom(size_t row)
{
    // Searching by last alone works because the ranges are disjoint, so their last rows ascend
    // too. The range found may begin after row.
    return std::lower_bound(m_Ranges.begin(), m_Ranges.end(), row,
                            [](const Range& range, size_t r) { return range.last < r; });
}

bool bxRowSelection::IsSelected(size_t row) const
{
    auto it = std::lower_bound(m_Ranges.begin(), m_Ranges.end(), row,
                               [](const Range& range, size_t r) { return range.last < r; });
    return it != m_Ranges.end() && it->first <= row;
}

void bxRowSelection::Clear()
{
    m_Ranges.clear();
    m_Selected = 0;
}

void bxRowSelection::SelectAll()
{
    m_Ranges.clear();
    if (m_RowCount > 0)
        m_Ranges.push_back({0, m_RowCount - 1});
    m_Selected = m_RowCount;
}

void bxRowSelection::Set(size_t row, bool selected)
{
    SetRange(row, row, selected);
}

// The ranges that overlap or touch [first, last] are merged with it (to
// select) or cut back around it (to deselect); the others stay.
void bxRowSelection::SetRange(size_t first, size_t last, bool selected)
{
    if (first > last || first >= m_RowCount)
        return;
    last = std::min(last, m_RowCount - 1);
    // Starting one row early, and ending one row late below, also catches the ranges that merely
    // touch. Selecting 3 to 5 beside {1,2} and {6,9} therefore gives the single range {1,9}.
    auto begin = RangeFrom(first == 0 ? 0 : first - 1);
    auto end = begin;
    while (end != m_Ranges.end() && end->first <= last + 1)
        ++end;
    std::vector<Range> replacement;
    if (selected) {
        Range merged{first, last};
        for (auto it = begin; it != end; ++it) {
            merged.first = std::min(merged.first, it->first);
            merged.last = std::max(merged.last, it->last);
        }
        replacement.push_back(merged);
    } else {
        // A range can leave a piece on both sides: deselecting 4 to 5 in {2,9} leaves {2,3} and
        // {6,9}. A range that only touches comes back unchanged.
        for (auto it = begin; it != end; ++it) {
            if (it->first < first)
                replacement.push_back({it->first, std::min(it->last, first - 1)});
            if (it->last > last)
                replacement.push_back({std::max(it->first, last + 1), it->last});
        }
    }
    for (auto it = begin; it != end; ++it)
        m_Selected -= it->Size();
    for (const Range& range : replacement)
        m_Selected += range.Size();
    const auto at = m_Ranges.erase(begin, end);
    m_Ranges.insert(at, replacement.begin(), replacement.end());
}

void bxRowSelection::Assign(const std::vector<size_t>& rows)
{
    m_Ranges.clear();
    for (size_t row : rows) {
        if (row >= m_RowCount)
            continue;
        // Duplicates and rows out of order match neither branch and are dropped: 3, 4, 4, 7
        // becomes {3,4} and {7,7}.
        if (!m_Ranges.empty() && m_Ranges.back().last + 1 == row)
            m_Ranges.back().last = row;
        else if (m_Ranges.empty() || m_Ranges.back().last < row)
            m_Ranges.push_back({row, row});
    }
    Recount();
}

void bxRowSelection::SetFocus(long row)
{
    m_Focus = row < 0 || static_cast<size_t>(row) >= m_RowCount ? NoRow : row;
}

void bxRowSelection::SetAnchor(long row)
{
    m_Anchor = row < 0 || static_cast<size_t>(row) >= m_RowCount ? NoRow : row;
}

bool bxRowSelection::Click(size_t row, bool ctrl, bool shift)
{
    if (row >= m_RowCount)
        return ClickOffRows(ctrl, shift);
    if (shift)
        return MoveTo(row, ctrl, true);
    const std::vector<Range> before = m_Ranges;
    if (ctrl) {
        Set(row, !IsSelected(row));
    } else {
        Clear();
        Set(row, true);
    }
    // The focus and anchor move even when the selected rows stay the same and the result is false.
    m_Focus = m_Anchor = static_cast<long>(row);
    return m_Ranges != before;
}

bool bxRowSelection::ClickOffRows(bool ctrl, bool shift)
{
    if (ctrl || shift || m_Selected == 0)
        return false;
    Clear();
    return true;
}

bool bxRowSelection::MoveTo(size_t row, bool ctrl, bool shift)
{
    if (row >= m_RowCount)
        return false;
    const std::vector<Range> before = m_Ranges;
    if (shift) {
        // Without an anchor the focused row (or the row itself) anchors.
        if (m_Anchor == NoRow)
            m_Anchor = m_Focus == NoRow ? static_cast<long>(row) : m_Focus;
        const size_t anchor = Clamp(m_Anchor, m_RowCount);
        if (!ctrl)
            Clear();
        // The anchor stays put, so successive Shift moves pivot on it: from anchor 5, going to 8
        // selects 5 to 8, and then going to 3 selects 3 to 5.
        SetRange(std::min(anchor, row), std::max(anchor, row), true);
    } else if (!ctrl) {
        Clear();
        Set(row, true);
        m_Anchor = static_cast<long>(row);
    }
    m_Focus = static_cast<long>(row);
    return m_Ranges != before;
}

bool bxRowSelection::ToggleFocused()
{
    if (m_Focus == NoRow)
        return false;
    Set(static_cast<size_t>(m_Focus), !IsSelected(static_cast<size_t>(m_Focus)));
    return true;
}

void bxRowSelection::InsertRows(size_t at, size_t count)
{
    if (count == 0)
        return;
    m_RowCount += count;
    auto it = RangeFrom(at);
    // A range the new rows fall into is split around them.
    if (it != m_Ranges.end() && it->first < at) {
        // Inserting 3 rows at 4 into {2,6} gives {2,3} and {7,9}. The new rows are unselected and
        // m_Selected needs no change. The tail is already shifted, so the loop below starts after
        // it.
        const Range tail{at + count, it->last + count};
        it->last = at - 1;
        it = m_Ranges.insert(it + 1, tail) + 1;
    }
    for (; it != m_Ranges.end(); ++it) {
        it->first += count;
        it->last += count;
    }
    if (m_Focus >= static_cast<long>(at))
        m_Focus += static_cast<long>(count);
    if (m_Anchor >= static_cast<long>(at))
        m_Anchor += static_cast<long>(count);
}

void bxRowSelection::RemoveRow(size_t row)
{
    if (row >= m_RowCount)
        return;
    // Deselecting comes before the count shrinks, since SetRange ignores rows at or beyond
    // m_RowCount. It also takes the row out of m_Selected and leaves no range containing it, so
    // the ranges found next all start after it.
    Set(row, false);
    --m_RowCount;
    auto it = RangeFrom(row);
    for (; it != m_Ranges.end(); ++it) {
        --it->first;
        --it->last;
    }
    // The ranges either side of the row may now touch.
    it = RangeFrom(row == 0 ? 0 : row - 1);
    // Removing row 4 between {2,3} and {5,6} first gives {2,3} and {4,5}, which must become {2,5}.
    if (it != m_Ranges.end() && it + 1 != m_Ranges.end() && it->last + 1 == (it + 1)->first) {
        it->last = (it + 1)->last;
        m_Ranges.erase(it + 1);
    }
    // The focus stays where it was (on the next row); the anchor goes with
    // its row.
    const long removed = static_cast<long>(row);
    if (m_Anchor == removed)
        m_Anchor = NoRow;
    else if (m_Anchor > removed)
        --m_Anchor;
    if (m_Focus > removed)
        --m_Focus;
    if (m_Focus >= static_cast<long>(m_RowCount))
        m_Focus = m_RowCount > 0 ? static_cast<long>(m_RowCount) - 1 : NoRow;
}
