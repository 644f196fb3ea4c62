/*
 * Keeps the selected rows of a list and the selection of its objects one and the same, and keeps
 * the rows sorted by one column. SelectionOf and SetSelectionOf find an object's row and read or
 * change that row, and SelectionChanged passes the news on to the followers. Between
 * HoldObjectSelections and ReleaseObjectSelections such changes wait in a queue. Sorting goes by
 * heading: m_Headings runs beside the list's columns, and m_SortHeading finds the sort column
 * again when columns come and go.
 */
#include "Library/Controls/bxBaseListPropertyGrid.h"

#include "Library/Collections/bxRowOrder.h"

wxBEGIN_EVENT_TABLE(bxBaseListPropertyGrid, bxBaseList)
    EVT_COMMAND(wxID_ANY, bxEVT_PROPERTY_CHANGED, bxBaseListPropertyGrid::DispatchObjectChanged)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, bxBaseListPropertyGrid::DispatchItemActivated)
    EVT_LIST_COL_CLICK(wxID_ANY, bxBaseListPropertyGrid::DispatchColumnClick)
    EVT_KEY_DOWN(bxBaseListPropertyGrid::DispatchKeyDown)
    EVT_MOUSE_EVENTS(bxBaseListPropertyGrid::DispatchMouseEvent)
wxEND_EVENT_TABLE()

bxBaseListPropertyGrid::bxBaseListPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style)
    : bxBaseList(parent, id, pos, size, style)
{
    bxSelectionKeeper::Register(this);
}

bxBaseListPropertyGrid::~bxBaseListPropertyGrid()
{
    bxSelectionKeeper::Unregister(this);
}

std::vector<bxObjectWithProperties*> bxBaseListPropertyGrid::GetSelectedObjects() const
{
    // Ranges include their last row: 2 to 4 gives the objects of rows 2, 3 and 4. Rows without an
    // object are left out, so the result can be shorter than the reserved count.
    std::vector<bxObjectWithProperties*> objects;
    objects.reserve(GetSelectedRowCount());
    for (const bxRowSelection::Range& range : GetSelection().Ranges())
        for (size_t row = range.first; row <= range.last; ++row)
            if (bxObjectWithProperties* object = Rows()[row])
                objects.push_back(object);
    return objects;
}

std::optional<bool> bxBaseListPropertyGrid::SelectionOf(const bxObjectWithProperties& object) const
{
    const long row = FindRow(&object);
    if (row == -1)
        return std::nullopt;
    return IsRowSelected(row);
}

bool bxBaseListPropertyGrid::SetSelectionOf(bxObjectWithProperties& object, bool selected)
{
    const long row = FindRow(&object);
    if (row == -1)
        return false;
    // While held the rows stay as they are, so SelectionOf still gives the old answer; true only
    // says that the object is listed here.
    if (m_Held > 0)
        m_HeldChanges.emplace_back(&object, selected);
    else
        SelectRow(row, selected);
    return true;
}

void bxBaseListPropertyGrid::HoldObjectSelections()
{
    ++m_Held;
}

// Only the outermost release applies the queue; testing for zero first keeps a release without a
// hold from counting below zero. Example: rows 1 and 2 are selected, the queue turns row 2 off and
// row 4 on, so SetSelectedRows gets 1 and 4. An object queued twice ends as it was queued last,
// and one whose row has gone is passed over.
void bxBaseListPropertyGrid::ReleaseObjectSelections()
{
    if (m_Held == 0 || --m_Held > 0 || m_HeldChanges.empty())
        return;
    std::vector<char> selected(GetRowCount(), 0);
    for (const bxRowSelection::Range& range : GetSelection().Ranges())
        std::fill(selected.begin() + static_cast<std::ptrdiff_t>(range.first),
                  selected.begin() + static_cast<std::ptrdiff_t>(range.last) + 1, 1);
    for (const auto& [object, on] : m_HeldChanges)
        if (const long row = FindRow(object); row != -1)
            selected[static_cast<size_t>(row)] = on;
    m_HeldChanges.clear();
    std::vector<long> rows;
    for (size_t row = 0; row < selected.size(); ++row)
        if (selected[row])
            rows.push_back(static_cast<long>(row));
    SetSelectedRows(rows);
}

void bxBaseListPropertyGrid::SelectionChanged(long pickedRow)
{
    bxBaseList::SelectionChanged(pickedRow);
    TellSelectionFollowers();
}

bool bxBaseListPropertyGrid::DeleteColumn(int col)
{
    const bool deleted = wxListCtrl::DeleteColumn(col);
    if (col >= 0 && static_cast<size_t>(col) < m_Headings.size())
        m_Headings.RemoveAt(static_cast<size_t>(col));
    RemoveColumnProperty(static_cast<size_t>(col));
    FollowSortHeading();
    return deleted;
}

long bxBaseListPropertyGrid::InsertColumn(long col, const wxString& heading, int format, int width)
{
    const long index = wxListCtrl::InsertColumn(col, heading, format, width);
    if (col >= 0 && static_cast<size_t>(col) <= m_Headings.size())
        m_Headings.Insert(heading, static_cast<size_t>(col));
    FollowSortHeading();
    return index;
}

// The sort column is the heading the user chose, wherever it stands after
// columns come and go; when it is hidden the first column takes over.
void bxBaseListPropertyGrid::FollowSortHeading()
{
    if (m_Headings.empty())
        return;
    const int index = m_SortHeading.empty() ? wxNOT_FOUND : m_Headings.Index(m_SortHeading);
    // SetSortColumn stores the heading of the column it is given, so a hidden sort heading is
    // forgotten and does not take over again when its column returns.
    SetSortColumn(index == wxNOT_FOUND ? 0 : index, m_SortAscending);
}

void bxBaseListPropertyGrid::SetSortColumn(int col, bool ascending)
{
    if (col < 0 || static_cast<size_t>(col) >= m_Headings.size())
        return;
    m_SortColumn = col;
    m_SortAscending = ascending;
    m_SortHeading = m_Headings[static_cast<size_t>(col)];
    ShowSortIndicator(col, ascending);
}

long bxBaseListPropertyGrid::InsertRowSorted(bxObjectWithProperties* object)
{
    if (m_SortColumn < 0 || static_cast<size_t>(m_SortColumn) >= m_Headings.size())
        return AppendRow(object);
    const long row = static_cast<long>(
        bxSortedPlace(Rows(), object, m_Headings[static_cast<size_t>(m_SortColumn)], m_SortAscending));
    if (static_cast<size_t>(row) == Rows().size())
        return AppendRow(object);
    InsertRow(row, object);
    return row;
}

void bxBaseListPropertyGrid::OnObjectChanged(wxCommandEvent&)
{
}

void bxBaseListPropertyGrid::SortByColumn(int col, bool ascending)
{
    if (col == -1)
        col = m_SortColumn;
    if (col < 0 || static_cast<size_t>(col) >= m_Headings.size())
        return; // a column without a heading: every pair compares equal
    const auto previousRow = bxSortRows(Rows(), m_Headings[static_cast<size_t>(col)], ascending);
    // previousRow holds the old row for each place: rows A, B, C sorted to C, A, B give 2, 0, 1,
    // and a selected A takes its selection from row 0 to row 1. The object index has to go too, or
    // FindRow would answer with old rows.
    RowsReordered();
    SelectionFollowsReorder(previousRow);
    Refresh();
}

bool bxBaseListPropertyGrid::DeleteItem(long item, bool deselectObject)
{
    bxObjectWithProperties* object = GetObject(item);
    if (!object)
        return false;
    // Asked before the row goes. SetSelected comes after the removal, when FindRow no longer finds
    // the object here and the object has to keep the selection itself.
    const bool selected = IsRowSelected(item);
    RemoveRow(item);
    if (selected && !deselectObject)
        object->SetSelected(true, false, 0);
    else if (selected)
        object->NotifyReferences(bxEVT_OBJECT_DESELECTED, nullptr, -1, wxString());
    return true;
}

void bxBaseListPropertyGrid::OnItemActivated(wxListEvent& event)
{
    if (bxObjectWithProperties* object = GetObject(event.GetIndex()))
        object->Activate();
    event.Skip();
}

void bxBaseListPropertyGrid::OnColumnClick(wxListEvent& event)
{
    // The direction flips whichever column is clicked; it starts ascending, so the first click
    // sorts descending.
    m_SortAscending = !m_SortAscending;
    SortByColumn(event.GetColumn(), m_SortAscending);
    SetSortColumn(event.GetColumn(), m_SortAscending);
}

void bxBaseListPropertyGrid::OnMouseEvent(wxMouseEvent& event)
{
    // Skipped so that the base list's own mouse handling still runs. Ctrl with a left press gives
    // 1 + 8 = 9; LeftDown is true for the press alone, so a later move clears the button flag.
    event.Skip();
    m_ControlDown = event.ControlDown();
    m_MouseFlags = (event.ControlDown() ? MouseCtrl : 0) | (event.ShiftDown() ? MouseShift : 0) |
                   (event.AltDown() ? MouseAlt : 0) | (event.LeftDown() ? MouseLeft : 0) |
                   (event.RightDown() ? MouseRight : 0) | (event.MiddleDown() ? MouseMiddle : 0);
}

void bxBaseListPropertyGrid::OnKeyDown(wxKeyEvent& event)
{
    event.Skip();
}
