#include "Library/Controls/bxBaseListPropertyGrid.h"

#include <algorithm>
#include <unordered_set>

#include "Library/Controls/bxListSelectionRules.h"
#include "Library/Object/bxRowOrder.h"

wxBEGIN_EVENT_TABLE(bxBaseListPropertyGrid, bxBaseList)
    EVT_COMMAND(wxID_ANY, bxEVT_PROPERTY_CHANGED, bxBaseListPropertyGrid::DispatchObjectChanged)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, bxBaseListPropertyGrid::DispatchItemSelected)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, bxBaseListPropertyGrid::DispatchItemDeselected)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, bxBaseListPropertyGrid::DispatchItemActivated)
    EVT_LIST_COL_CLICK(wxID_ANY, bxBaseListPropertyGrid::DispatchColumnClick)
    EVT_KEY_DOWN(bxBaseListPropertyGrid::DispatchKeyDown)
    EVT_MOUSE_EVENTS(bxBaseListPropertyGrid::DispatchMouseEvent)
wxEND_EVENT_TABLE()

bxBaseListPropertyGrid::bxBaseListPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style)
    : bxBaseList(parent, id, pos, size, style)
{
}

void bxBaseListPropertyGrid::SelectRowQuietly(long row, bool selected)
{
    ++m_Quiet;
    SetItemState(row, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    --m_Quiet;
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
    // Row states belong to places: the selected rows after it move down.
    std::vector<long> selected;
    if (GetSelectedItemCount() > 0)
        selected = GetSelectedRows();
    InsertRow(row, object);
    if (!selected.empty()) {
        for (long& r : selected)
            if (r >= row)
                ++r;
        SetSelectedRowsQuietly(selected);
    }
    return row;
}

std::vector<long> bxBaseListPropertyGrid::GetSelectedRows() const
{
    return m_SyncPending ? bxBaseList::GetSelectedRows() : RowsOfSelectedObjects();
}

std::vector<long> bxBaseListPropertyGrid::RowsOfSelectedObjects() const
{
    std::vector<long> rows;
    for (size_t i = 0; i < Rows().size(); ++i)
        if (Rows()[i] && Rows()[i]->IsSelected())
            rows.push_back(static_cast<long>(i));
    return rows;
}

long bxBaseListPropertyGrid::DeselectAll()
{
    // The rows go first, all at once; then their objects, without a
    // notification each (the list is where the change comes from).
    const std::vector<long> rows = GetSelectedRows();
    ++m_Quiet;
    SetItemState(-1, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    for (long row : rows)
        if (bxObjectWithProperties* object = GetObject(row))
            object->SetSelected(false, false, 0);
    --m_Quiet;
    return -1;
}

void bxBaseListPropertyGrid::OnItemSelected(wxListEvent& event)
{
    event.Skip();
    if (m_Quiet)
        return;
    if (bxObjectWithProperties* object = GetObject(event.GetIndex())) {
        object->SetSelected(true, false, m_MouseFlags);
        OnObjectSelected(object);
    }
    if (!m_RowEventsTellAll)
        SyncObjectsSoon();
}

void bxBaseListPropertyGrid::OnItemDeselected(wxListEvent& event)
{
    event.Skip();
    if (m_Quiet)
        return;
    if (bxObjectWithProperties* object = GetObject(event.GetIndex())) {
        object->SetSelected(false, false, m_ControlDown);
        OnObjectDeselected(object);
    }
    if (!m_RowEventsTellAll)
        SyncObjectsSoon();
}

void bxBaseListPropertyGrid::SyncObjectsSoon()
{
    if (m_SyncPending)
        return;
    m_SyncPending = true;
    // Skipped when someone synced in between (the kind rule does).
    CallAfter([this] {
        if (m_SyncPending)
            SyncObjectsToRows();
    });
}

void bxBaseListPropertyGrid::SyncObjectsToRows()
{
    // With no input since the last sync the objects follow the rows already.
    if (!m_SyncPending)
        return;
    m_SyncPending = false;
    const size_t count = Rows().size();
    const long highlighted = GetSelectedItemCount();
    ++m_Quiet;
    for (size_t i = 0; i < count; ++i) {
        bxObjectWithProperties* object = Rows()[i];
        if (!object)
            continue;
        // The two usual cases need no look at the row states.
        const bool rowSelected = highlighted == 0                           ? false
                                 : static_cast<size_t>(highlighted) == count ? true
                                                                            : IsRowSelected(static_cast<long>(i));
        if (rowSelected != object->IsSelected())
            object->SetSelected(rowSelected, false, rowSelected ? m_MouseFlags : m_ControlDown);
    }
    --m_Quiet;
}

void bxBaseListPropertyGrid::SelectAllRows()
{
    ++m_Quiet;
    SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    for (bxObjectWithProperties* object : Rows())
        if (object)
            object->SetSelected(true, false, 0);
    --m_Quiet;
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
    // Row states belong to places: they move with their objects.
    const long highlighted = GetSelectedItemCount();
    std::vector<char> wasSelected;
    if (highlighted > 0 && static_cast<size_t>(highlighted) < Rows().size()) {
        wasSelected.assign(Rows().size(), 0);
        for (long row : GetSelectedRows())
            wasSelected[static_cast<size_t>(row)] = 1;
    }
    const auto previousRow =
        bxSortRows(Rows(), m_Headings[static_cast<size_t>(col)], ascending);
    RowsReordered();
    if (!wasSelected.empty()) {
        std::vector<long> selectedRows;
        for (size_t i = 0; i < previousRow.size(); ++i)
            if (wasSelected[previousRow[i]])
                selectedRows.push_back(static_cast<long>(i));
        SetSelectedRowsQuietly(selectedRows);
    }
    Refresh();
}

bool bxBaseListPropertyGrid::DeleteItem(long item, bool deselectObject)
{
    bxObjectWithProperties* object = GetObject(item);
    if (!object)
        return false;
    if (deselectObject && object->IsSelected())
        object->SetSelected(false, true, 0);
    ++m_Quiet;
    RemoveRow(item);
    --m_Quiet;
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
    m_SortAscending = !m_SortAscending;
    SortByColumn(event.GetColumn(), m_SortAscending);
    SetSortColumn(event.GetColumn(), m_SortAscending);
}

void bxBaseListPropertyGrid::OnMouseEvent(wxMouseEvent& event)
{
    event.Skip();
    m_ControlDown = event.ControlDown();
    m_MouseFlags = (event.ControlDown() ? MouseCtrl : 0) | (event.ShiftDown() ? MouseShift : 0) |
                   (event.AltDown() ? MouseAlt : 0) | (event.LeftDown() ? MouseLeft : 0) |
                   (event.RightDown() ? MouseRight : 0) | (event.MiddleDown() ? MouseMiddle : 0);
    if (event.LeftDown())
        FollowLeftClick(event);
    else if (event.LeftUp())
        FollowLeftUp(event);
    // A right click on a highlighted row leaves every row as it is.
    else if (event.RightDown() && !IsOverHighlightedRow(event.GetPosition()))
        SyncObjectsSoon();
}

// The objects follow what the toolkit's list is about to do with a left
// click, without reading every row's highlight back where they can (see
// bxListSelectionRules.h).
// - Ctrl+click on a row turns that row over, and reports it with an event.
// - Shift+click on a row extends the selection from its anchor to the row.
// - A plain click on a row that is not highlighted leaves that row alone
//   highlighted: the objects follow the rows afterwards, which then costs
//   little. On a highlighted row that happens when the button comes up.
void bxBaseListPropertyGrid::FollowLeftClick(const wxMouseEvent& event)
{
    const long row = RowAt(event.GetPosition());
    m_SelectsSingleOnUp = false;
    m_RowEventsTellAll = false;
    if (row == wxNOT_FOUND || HasFlag(wxLC_SINGLE_SEL)) {
        SyncObjectsSoon();
        return;
    }
    if (event.CmdDown()) {
        m_RowEventsTellAll = true;
        return;
    }
    if (event.ShiftDown()) {
        const long from = FocusedRow();
        if (from == wxNOT_FOUND)
            m_RowEventsTellAll = true; // the row alone comes on, with an event
        else if (from != row)
            FollowExtension(from, row);
        return;
    }
    m_SelectsSingleOnUp = IsRowSelected(row);
    if (!m_SelectsSingleOnUp)
        SyncObjectsSoon();
}

// The toolkit anchors later Shift ranges when the button comes up over a
// row: at the focused row, if Ctrl is down or a single row is left
// highlighted.
void bxBaseListPropertyGrid::FollowLeftUp(const wxMouseEvent& event)
{
    const long row = RowAt(event.GetPosition());
    const bool selectsSingle = m_SelectsSingleOnUp;
    m_SelectsSingleOnUp = false;
    // Off the rows the button changes nothing.
    if (row == wxNOT_FOUND)
        return;
    if (!HasFlag(wxLC_SINGLE_SEL)) {
        if (selectsSingle)
            m_Anchor = row;
        else if (event.CmdDown() || GetSelectedItemCount() == 1)
            m_Anchor = FocusedRow();
    }
    if (!m_RowEventsTellAll)
        SyncObjectsSoon();
}

// Shift with a move of the focus: the objects of the rows that come on or
// go off follow at once.
void bxBaseListPropertyGrid::FollowExtension(long from, long to)
{
    if (m_Anchor < 0 || m_Anchor >= GetItemCount()) {
        // No anchor of a click or a key yet, or one left behind by a
        // shorter list: the toolkit's result is read back instead.
        SyncObjectsSoon();
        return;
    }
    m_RowEventsTellAll = true;
    const bxHighlightChange change = bxExtendSelection(m_Anchor, from, to);
    SetObjectsOfRows(change.off, false);
    SetObjectsOfRows(change.on, true);
    CheckSelectedCountSoon();
}

void bxBaseListPropertyGrid::FollowRowMoveKey(const wxKeyEvent& event)
{
    const long from = FocusedRow();
    const long to = bxRowAfterKey(event.GetKeyCode(), from, GetItemCount(), GetCountPerPage());
    if (to == -1)
        return;
    if (event.ShiftDown()) {
        FollowExtension(from, to);
        return;
    }
    // Ctrl moves the focus alone.
    if (event.ControlDown())
        return;
    // Otherwise the row moved to is left alone highlighted, and anchors.
    m_Anchor = to;
    SyncObjectsSoon();
}

void bxBaseListPropertyGrid::SetObjectsOfRows(const bxRowSpan& rows, bool selected)
{
    ++m_Quiet;
    for (long row = rows.first; row <= rows.last; ++row)
        if (bxObjectWithProperties* object = GetObject(row); object && object->IsSelected() != selected)
            object->SetSelected(selected, false, selected ? m_MouseFlags : m_ControlDown);
    --m_Quiet;
}

// A last check on following the toolkit instead of reading its rows back:
// as many objects selected as rows highlighted, or the rows are read back.
void bxBaseListPropertyGrid::CheckSelectedCountSoon()
{
    if (m_CountCheckPending)
        return;
    m_CountCheckPending = true;
    CallAfter([this] {
        m_CountCheckPending = false;
        if (m_SyncPending)
            return;
        size_t selected = 0;
        for (const bxObjectWithProperties* object : Rows())
            selected += object && object->IsSelected();
        if (selected != static_cast<size_t>(GetSelectedItemCount())) {
            ++m_FollowMisses;
            m_SyncPending = true;
            SyncObjectsToRows();
        }
    });
}

long bxBaseListPropertyGrid::FocusedRow() const
{
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
}

long bxBaseListPropertyGrid::RowAt(const wxPoint& where) const
{
    int flags = 0;
    const long row = HitTest(where, flags);
    return row != wxNOT_FOUND && (flags & wxLIST_HITTEST_ONITEM) ? row : wxNOT_FOUND;
}

bool bxBaseListPropertyGrid::IsOverHighlightedRow(const wxPoint& where) const
{
    const long row = RowAt(where);
    return row != wxNOT_FOUND && IsRowSelected(row);
}

void bxBaseListPropertyGrid::OnKeyDown(wxKeyEvent& event)
{
    m_RowEventsTellAll = false;
    const int key = event.GetKeyCode();
    const bool multiple = !HasFlag(wxLC_SINGLE_SEL);
    if (key == 'A' && event.ControlDown())
        SelectAllRows();
    else if (multiple && bxIsRowMoveKey(key))
        FollowRowMoveKey(event);
    // Space turns the focused row over, with an event.
    else if (multiple && (key == WXK_SPACE || key == WXK_NUMPAD_SPACE))
        m_RowEventsTellAll = true;
    // No other key changes the rows of a list of many (typing to find a row
    // leaves the row found alone highlighted, with an event for it): a count
    // checks that, where reading the rows back could take minutes.
    else if (MayChangeRows(key)) {
        if (multiple)
            CheckSelectedCountSoon();
        else
            SyncObjectsSoon();
    }
    event.Skip();
}

// The keys the toolkit's list leaves the rows alone with: Delete (which
// removes the selected notes), Backspace, Escape, Tab, Return (which opens
// the focused row's object), Left and Right, and a modifier pressed alone.
bool bxBaseListPropertyGrid::MayChangeRows(int keyCode)
{
    switch (keyCode) {
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
    case WXK_BACK:
    case WXK_ESCAPE:
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_SHIFT:
    case WXK_CONTROL:
    case WXK_ALT:
        return false;
    default:
        return true;
    }
}

void bxBaseListPropertyGrid::OnObjectSelected(bxObjectWithProperties*)
{
}

void bxBaseListPropertyGrid::OnObjectDeselected(bxObjectWithProperties*)
{
}
