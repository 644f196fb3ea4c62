#ifndef BX_ROW_SELECTION_H
#define BX_ROW_SELECTION_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Which rows of a list are selected, kept as sorted ranges of rows that
// neither overlap nor touch, with the focused row and the anchor that Shift
// ranges grow from. Every row is one range, a Shift range is one range: a
// gesture costs in proportion to the ranges it changes, not to the rows.
//
// The gestures are those of file managers and spreadsheets:
//   click                    the row alone; it anchors and takes the focus
//   Ctrl+click               turns the row over; it anchors
//   Shift+click              the rows from the anchor to the row, alone
//   Ctrl+Shift+click         adds the rows from the anchor to the row
//   a plain click off rows   nothing selected
//   Up, Down, Page Up/Down,  the row moved to alone
//   Home, End
//     ... with Shift         the rows from the anchor to it, alone
//     ... with Ctrl          moves the focus only
//     ... with Ctrl+Shift    adds the rows from the anchor to it
//   Space                    turns the focused row over
//   Ctrl+A                   every row
class bxRowSelection
{
public:
    static constexpr long NoRow = -1;
    // Rows first to last, both included.
    struct Range
    {
        size_t first;
        size_t last;
        size_t Size() const { return last - first + 1; }
        bool operator==(const Range& o) const { return first == o.first && last == o.last; }
    };

    size_t RowCount() const { return m_RowCount; }
    // Rows beyond a new, smaller count leave the selection.
    void SetRowCount(size_t count);
    bool IsSelected(size_t row) const;
    size_t SelectedCount() const { return m_Selected; }
    bool AllSelected() const { return m_RowCount > 0 && m_Selected == m_RowCount; }
    const std::vector<Range>& Ranges() const { return m_Ranges; }
    long Focus() const { return m_Focus; }
    long Anchor() const { return m_Anchor; }

    void Clear();
    void SelectAll();
    void Set(size_t row, bool selected);
    void SetRange(size_t first, size_t last, bool selected);
    // Exactly these rows, ascending.
    void Assign(const std::vector<size_t>& rows);
    void SetFocus(long row);
    void SetAnchor(long row);

    // The gestures above. Each returns whether the selected rows changed.
    bool Click(size_t row, bool ctrl, bool shift);
    bool ClickOffRows(bool ctrl, bool shift);
    bool MoveTo(size_t row, bool ctrl, bool shift);
    bool ToggleFocused();

    // Rows coming and going: the selection stays with the rows it was on.
    void InsertRows(size_t at, size_t count);
    void RemoveRow(size_t row);
    // After a reordering that put the row previousRow[i] at place i.
    template <typename Places>
    void Reorder(const Places& previousRow);

private:
    void Recount();
    // The first range whose last row is at or after row.
    std::vector<Range>::iterator RangeFrom(size_t row);
    static size_t Clamp(long row, size_t count);

    std::vector<Range> m_Ranges;
    size_t m_RowCount = 0;
    size_t m_Selected = 0;
    long m_Focus = NoRow;
    long m_Anchor = NoRow;
};

template <typename Places>
void bxRowSelection::Reorder(const Places& previousRow)
{
    const bool none = m_Selected == 0;
    const bool all = AllSelected();
    long focus = NoRow, anchor = NoRow;
    std::vector<char> was;
    if (!none && !all) {
        was.assign(m_RowCount, 0);
        for (const Range& range : m_Ranges)
            for (size_t row = range.first; row <= range.last; ++row)
                was[row] = 1;
    }
    std::vector<Range> ranges;
    const size_t count = previousRow.size();
    for (size_t place = 0; place < count; ++place) {
        const size_t row = previousRow[place];
        if (static_cast<long>(row) == m_Focus)
            focus = static_cast<long>(place);
        if (static_cast<long>(row) == m_Anchor)
            anchor = static_cast<long>(place);
        if (was.empty() || !was[row])
            continue;
        if (!ranges.empty() && ranges.back().last + 1 == place)
            ranges.back().last = place;
        else
            ranges.push_back({place, place});
    }
    if (!none && !all)
        m_Ranges = std::move(ranges);
    m_Focus = focus;
    m_Anchor = anchor;
}

#endif
