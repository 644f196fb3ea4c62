#include "Library/Controls/bxBaseList.h"

#include <algorithm>
#include <limits>
#include <wx/settings.h>
#include <wx/tooltip.h>

#include "Library/Controls/bxListSelectionRules.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

wxDEFINE_EVENT(bxEVT_LIST_SELECTION_CHANGED, wxCommandEvent);

wxBEGIN_EVENT_TABLE(bxBaseList, wxListCtrl)
    EVT_MOUSE_EVENTS(bxBaseList::OnBaseMouseEvent)
    EVT_KEY_DOWN(bxBaseList::OnBaseKeyDown)
    EVT_CHAR(bxBaseList::OnBaseChar)
wxEND_EVENT_TABLE()

bxBaseList::bxBaseList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, (style | wxLC_VIRTUAL | wxLC_REPORT) & ~wxLC_SORT_ASCENDING,
                 wxDefaultValidator, "listCtrl")
{
    // The system colours are read once, here, and this one attribute serves every selected row.
    m_SelectedLook.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    m_SelectedLook.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
}

long bxBaseList::DeselectAll()
{
    // The count is taken before Clear, which sets it to zero. The focus and the anchor stay where
    // they are.
    ChangeSelection([](bxRowSelection& selection) {
        const bool any = selection.SelectedCount() > 0;
        selection.Clear();
        return any;
    });
    return -1;
}

void bxBaseList::SelectAllRows()
{
    ChangeSelection([](bxRowSelection& selection) {
        // An empty list counts as already fully selected, so no change is reported for it.
        const bool all = selection.AllSelected() || selection.RowCount() == 0;
        selection.SelectAll();
        return !all;
    });
}

void bxBaseList::SelectRow(long row, bool selected)
{
    SelectRows({row}, selected);
}

void bxBaseList::SelectRows(const std::vector<long>& rows, bool selected)
{
    ChangeSelection([&rows, selected](bxRowSelection& selection) {
        // All rows are turned the same way, so the count differs exactly when some row changed.
        // Rows past the end are ignored by the selection.
        const size_t before = selection.SelectedCount();
        for (long row : rows)
            if (row >= 0)
                selection.Set(static_cast<size_t>(row), selected);
        return selection.SelectedCount() != before;
    });
}

// The rows must ascend, because Assign drops one that comes after a higher row. Here the ranges
// are compared, not the counts: going from row 1 alone to row 2 alone keeps the count at one.
void bxBaseList::SetSelectedRows(const std::vector<long>& rows)
{
    ChangeSelection([&rows](bxRowSelection& selection) {
        std::vector<size_t> wanted;
        wanted.reserve(rows.size());
        for (long row : rows)
            if (row >= 0)
                wanted.push_back(static_cast<size_t>(row));
        const std::vector<bxRowSelection::Range> before = selection.Ranges();
        selection.Assign(wanted);
        return selection.Ranges() != before;
    });
}

// Moves the anchor along with the focus, so that the next Shift gesture grows from this row. The
// selected rows stay as they are, hence the false.
void bxBaseList::SetFocusedRow(long row)
{
    ChangeSelection([row](bxRowSelection& selection) {
        selection.SetFocus(row);
        selection.SetAnchor(row);
        return false;
    });
}

void bxBaseList::ClickRow(long row, bool ctrl, bool shift)
{
    ChangeSelection(
        [row, ctrl, shift](bxRowSelection& selection) {
            // A negative row, such as the wxNOT_FOUND that RowAt gives, means a click beside the
            // rows.
            return row < 0 ? selection.ClickOffRows(ctrl, shift) : selection.Click(static_cast<size_t>(row), ctrl, shift);
        },
        row);
}

// The handlers run before this returns and may query the list, so rows, selection and item count
// must already agree. RemoveRow and ClearRows therefore call it last, with -1 because no row was
// picked.
void bxBaseList::SelectionChanged(long pickedRow)
{
    RefreshRowsInView();
    wxCommandEvent changed(bxEVT_LIST_SELECTION_CHANGED, GetId());
    changed.SetEventObject(this);
    changed.SetInt(static_cast<int>(pickedRow));
    GetEventHandler()->ProcessEvent(changed);
}

void bxBaseList::RefreshRowsInView()
{
    const long count = GetItemCount();
    if (count == 0)
        return;
    const long top = std::max(GetTopItem(), 0L);
    // The extra row covers one that is partly visible at the bottom: with row 10 on top and 20 to
    // a page, rows 10 to 31 are redrawn, or fewer if the list ends sooner.
    RefreshItems(top, std::min(top + GetCountPerPage() + 1, count - 1));
}

// The toolkit draws the focus frame around its current row: it is told
// which row that is, and never asked.
void bxBaseList::ShowFocus()
{
    const long focus = m_Selection.Focus();
    if (focus >= 0 && focus < GetItemCount())
        SetItemState(focus, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

wxItemAttr* bxBaseList::OnGetItemAttr(long item) const
{
    // The toolkit asks this for the rows it draws, and a null pointer means the default look. The
    // attribute remains a member of the list, so the caller must not delete it.
    return IsRowSelected(item) ? &m_SelectedLook : nullptr;
}

long bxBaseList::RowAt(const wxPoint& where) const
{
    int flags = 0;
    const long row = HitTest(where, flags);
    return row != wxNOT_FOUND && (flags & wxLIST_HITTEST_ONITEM) ? row : wxNOT_FOUND;
}

// The buttons and dragging are this list's own: the toolkit's list never
// sees them, so it never selects a row of its own. Moving the pointer and
// the wheel go on to it.
void bxBaseList::OnBaseMouseEvent(wxMouseEvent& event)
{
    // Moving is true only while no button is held, so a drag does not pass through here.
    if (event.Moving() || event.Entering() || event.Leaving() || event.GetWheelRotation() != 0 ||
        event.GetEventType() == wxEVT_MOUSEWHEEL) {
        if (event.Moving())
            ShowCellToolTip(event.GetPosition());
        event.Skip();
        return;
    }
    if (event.LeftDown())
        OnLeftDown(event);
    else if (event.LeftDClick())
        Activate(RowAt(event.GetPosition()));
    else if (event.RightDown())
        OnRightDown(event);
    // A left-button release travels on to the parents like a command event.
    else if (event.GetEventType() == wxEVT_LEFT_UP) {
        // Mouse events do not travel to parent windows by default, so Skip alone would not get the
        // release there.
        event.Skip();
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    }
}

void bxBaseList::OnLeftDown(const wxMouseEvent& event)
{
    // The press is not passed on to the toolkit, so the keyboard focus has to be taken by hand.
    SetFocus();
    const long row = RowAt(event.GetPosition());
    // Without the modifiers each click on a row selects it alone, which keeps a single-selection
    // list to one row.
    if (HasFlag(wxLC_SINGLE_SEL))
        ClickRow(row, false, false);
    else
        ClickRow(row, event.ControlDown(), event.ShiftDown());
}

// A right click on a row that is not selected selects it alone (on a
// selected row it keeps the selection), then asks for the context menu.
void bxBaseList::OnRightDown(const wxMouseEvent& event)
{
    SetFocus();
    const long row = RowAt(event.GetPosition());
    if (row != wxNOT_FOUND && !IsRowSelected(row))
        ClickRow(row, false, false);
    // The menu event carries screen coordinates, hence the conversion. It is sent after the
    // selection is settled, so that its handler sees the rows the menu applies to. A right click
    // beside the rows leaves the selection alone and still asks for a menu.
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, GetId(), ClientToScreen(event.GetPosition()));
    menu.SetEventObject(this);
    GetEventHandler()->ProcessEvent(menu);
}

void bxBaseList::Activate(long row)
{
    // Callers pass their row unchecked: a double click beside the rows or Enter without a focused
    // row arrives as -1 and ends here.
    if (row < 0 || row >= GetItemCount())
        return;
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, GetId());
    activated.SetEventObject(this);
    activated.m_itemIndex = row;
    activated.m_item.m_itemId = row;
    GetEventHandler()->ProcessEvent(activated);
}

void bxBaseList::OnBaseKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool multiple = !HasFlag(wxLC_SINGLE_SEL);
    // In a single-selection list Ctrl+A is swallowed without effect.
    if (key == 'A' && event.ControlDown() && !event.AltDown()) {
        if (multiple)
            SelectAllRows();
    } else if (bxIsRowMoveKey(key)) {
        OnRowMoveKey(event);
    } else if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasModifiers()) {
        Activate(m_Selection.Focus());
    } else {
        // A key press that is not skipped produces no character event, so Space and the typed
        // search in OnBaseChar depend on this.
        event.Skip();
    }
}

bool bxBaseList::OnRowMoveKey(const wxKeyEvent& event)
{
    const long count = GetItemCount();
    if (count == 0)
        return false;
    const long focus = m_Selection.Focus();
    // With no focused row, the End key goes to the last row and the other move keys to the first.
    const long to = focus < 0 ? (bxIsEndKey(event.GetKeyCode()) ? count - 1 : 0)
                              : bxRowAfterKey(event.GetKeyCode(), focus, count, GetCountPerPage());
    if (to < 0)
        return false;
    // In a single-selection list both modifiers are dropped. Otherwise Ctrl would move the focus
    // without selecting and Shift would select several rows.
    const bool multiple = !HasFlag(wxLC_SINGLE_SEL);
    const bool ctrl = multiple && event.ControlDown();
    const bool shift = multiple && event.ShiftDown();
    ChangeSelection(
        [to, ctrl, shift](bxRowSelection& selection) { return selection.MoveTo(static_cast<size_t>(to), ctrl, shift); },
        to);
    EnsureVisible(to);
    return true;
}

bxObjectWithProperties* bxBaseList::GetObject(long row) const
{
    // Returns null for a row out of range, which GetCellText and FirstCellBeginsWith rely on.
    if (row < 0 || static_cast<size_t>(row) >= m_Rows.size())
        return nullptr;
    return m_Rows[static_cast<size_t>(row)];
}

namespace {

// Sorting an index pays off only for repeated lookups. The first eight after a change scan the
// rows and the ninth builds the index, provided there are more than 64 rows.
constexpr unsigned LookupsBeforeIndex = 8;

} // namespace

// Returns the first row holding the object, or -1. The object is compared by address only and
// never dereferenced.
long bxBaseList::FindRow(const bxObjectWithProperties* object) const
{
    if (m_RowIndex.empty() && ++m_LookupsSinceChange > LookupsBeforeIndex && m_Rows.size() > 64) {
        m_RowIndex.reserve(m_Rows.size());
        for (size_t i = 0; i < m_Rows.size(); ++i)
            m_RowIndex.emplace_back(m_Rows[i], static_cast<long>(i));
        std::sort(m_RowIndex.begin(), m_RowIndex.end());
    }
    if (!m_RowIndex.empty()) {
        // The pairs sort by address, then by row. Searching with the smallest long lands on the
        // object's lowest row, the same answer the plain scan gives when an object appears twice.
        auto it = std::lower_bound(m_RowIndex.begin(), m_RowIndex.end(),
                                   std::make_pair(object, std::numeric_limits<long>::min()));
        return it != m_RowIndex.end() && it->first == object ? it->second : -1;
    }
    for (size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i] == object)
            return static_cast<long>(i);
    return -1;
}

// Has to accompany each change to m_Rows, or FindRow would return old positions. Resetting the
// tool tip row makes the next pointer move look at the cell again, as another object may now be in
// it.
void bxBaseList::ForgetRowIndex() const
{
    m_ToolTipRow = -1;
    m_LookupsSinceChange = 0;
    // Swapping with an empty vector also releases the memory, which clear would keep.
    std::vector<std::pair<const bxObjectWithProperties*, long>>().swap(m_RowIndex);
}

// New rows: nothing selected, no focus (who sets them knows what to select).
void bxBaseList::SetRows(std::vector<bxObjectWithProperties*> rows)
{
    // No selection event is sent from here, even if rows were selected before.
    ForgetRowIndex();
    m_Rows = std::move(rows);
    m_Selection = bxRowSelection();
    m_Selection.SetRowCount(m_Rows.size());
    SetItemCount(static_cast<long>(m_Rows.size()));
    Refresh();
}

long bxBaseList::AppendRow(bxObjectWithProperties* object)
{
    ForgetRowIndex();
    m_Rows.push_back(object);
    // The object is already in m_Rows, so size - 1 is its own place, and the new row starts
    // unselected.
    m_Selection.InsertRows(m_Rows.size() - 1, 1);
    SetItemCount(static_cast<long>(m_Rows.size()));
    RefreshItem(static_cast<long>(m_Rows.size()) - 1);
    return static_cast<long>(m_Rows.size()) - 1;
}

// The row must lie between 0 and the current number of rows, where the latter appends.
void bxBaseList::InsertRow(long row, bxObjectWithProperties* object)
{
    ForgetRowIndex();
    m_Rows.insert(m_Rows.begin() + row, object);
    m_Selection.InsertRows(static_cast<size_t>(row), 1);
    SetItemCount(static_cast<long>(m_Rows.size()));
    // The rows below have all moved down by one, so everything from here to the end is redrawn.
    RefreshItems(row, static_cast<long>(m_Rows.size()) - 1);
}

void bxBaseList::RemoveRow(long row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_Rows.size())
        return;
    // Has to be read before the selection drops the row, as afterwards this number belongs to the
    // next one.
    const bool wasSelected = IsRowSelected(row);
    ForgetRowIndex();
    // Only the pointer is taken out; the object itself is not deleted.
    m_Rows.erase(m_Rows.begin() + row);
    m_Selection.RemoveRow(static_cast<size_t>(row));
    SetItemCount(static_cast<long>(m_Rows.size()));
    Refresh();
    if (wasSelected)
        SelectionChanged(-1);
}

void bxBaseList::ClearRows()
{
    ForgetRowIndex();
    m_Rows.clear();
    // Noted before the reset, so that listeners hear about it only when there was a selection to
    // lose.
    const bool anySelected = m_Selection.SelectedCount() > 0;
    m_Selection = bxRowSelection();
    SetItemCount(0);
    Refresh();
    if (anySelected)
        SelectionChanged(-1);
}

// The rows come out in ascending order, the order SetSelectedRows needs.
std::vector<long> bxBaseList::GetSelectedRows() const
{
    std::vector<long> rows;
    rows.reserve(m_Selection.SelectedCount());
    for (const bxRowSelection::Range& range : m_Selection.Ranges())
        for (size_t row = range.first; row <= range.last; ++row)
            rows.push_back(static_cast<long>(row));
    return rows;
}

void bxBaseList::SetColumnProperty(size_t column, const wxString& name)
{
    // Setting column 3 when only one column is known grows the vector to four, with default
    // locators in the gap.
    if (column >= m_ColumnProperties.size())
        m_ColumnProperties.resize(column + 1);
    // Only the part before the first dot names the property: "Size.Width" looks up "Size". A name
    // without a dot is used whole.
    m_ColumnProperties[column] = bxPropertyLocator(name.BeforeFirst('.'));
}

void bxBaseList::InsertColumnProperty(size_t column, const wxString& name)
{
    // A place past the end appends and leaves no gap, unlike SetColumnProperty. Later columns move
    // up by one.
    if (column > m_ColumnProperties.size())
        column = m_ColumnProperties.size();
    m_ColumnProperties.insert(m_ColumnProperties.begin() + static_cast<std::ptrdiff_t>(column),
                              bxPropertyLocator(name.BeforeFirst('.')));
}

void bxBaseList::RemoveColumnProperty(size_t column)
{
    if (column < m_ColumnProperties.size())
        m_ColumnProperties.erase(m_ColumnProperties.begin() + static_cast<std::ptrdiff_t>(column));
}

wxString bxBaseList::GetCellText(long row, long column) const
{
    const bxObjectWithProperties* object = GetObject(row);
    if (!object || column < 0 || static_cast<size_t>(column) >= m_ColumnProperties.size())
        return wxString();
    const bxProperty* property = m_ColumnProperties[static_cast<size_t>(column)].Find(*object);
    if (!property)
        return wxString();
    return m_CellFormatter ? m_CellFormatter(*property, property->GetDisplayString()) : property->GetDisplayString();
}

wxString bxBaseList::OneLine(const wxString& text)
{
    if (text.find_first_of("\r\n") == wxString::npos)
        return text;
    wxString line(text);
    const wxString mark = wxString::FromUTF8("\xE2\x8F\x8E"); // RETURN SYMBOL
    // The pair goes first, or each Windows line break would turn into two marks.
    line.Replace("\r\n", mark);
    line.Replace("\n", mark);
    line.Replace("\r", mark);
    return line;
}

// A note with line breaks stays one row: its breaks show as a symbol.
wxString bxBaseList::OnGetItemText(long item, long column) const
{
    return OneLine(GetCellText(item, column));
}

void bxBaseList::ShowCellToolTip(const wxPoint& position)
{
    int flags = 0;
    const long row = HitTest(position, flags);
    long column = -1;
    int x = position.x + GetScrollPos(wxHORIZONTAL);
    for (int i = 0; row != wxNOT_FOUND && i < GetColumnCount(); ++i) {
        // Widths are taken off until x drops below zero: with columns 100 and 80 wide, x = 130
        // becomes 30, then -50, which is column 1. Off the rows the loop does not run and the
        // column stays -1.
        x -= GetColumnWidth(i);
        if (x < 0) {
            column = i;
            break;
        }
    }
    // The pointer moves within one cell most of the time.
    if (row == m_ToolTipRow && column == m_ToolTipColumn)
        return;
    m_ToolTipRow = row;
    m_ToolTipColumn = column;
    const wxString text = column >= 0 ? GetCellText(row, column) : wxString();
    // Only a cell that does not show all of its text needs one.
    const bool cut = !text.empty() && (text.find_first_of("\r\n") != wxString::npos ||
                                       GetTextExtent(text).x + 8 > GetColumnWidth(static_cast<int>(column)));
    if (!cut) {
        UnsetToolTip();
        return;
    }
    // The tip is set again only when its text differs from the one already there.
    if (!GetToolTip() || GetToolTip()->GetTip() != text)
        SetToolTip(text);
}

int bxBaseList::OnGetItemImage(long) const
{
    return -1; // rows carry no image; the image list only sets their height
}

namespace {

// Accepts ASCII characters only, so OnBaseChar can narrow the key to a char without loss.
bool IsRowSearchKey(int key)
{
    return (key >= '0' && key <= '9') || (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || key == '_' ||
           key == '+' || key == '*' || key == '-';
}

constexpr std::chrono::milliseconds TypedPrefixLifetime(500);

} // namespace

// Space comes as a character, so that a scanner's text with spaces reaches
// whoever watches typed characters first.
void bxBaseList::OnBaseChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Ctrl+Space toggles the focused row as well. In a single-selection list Space is consumed
    // without doing anything.
    if ((key == WXK_SPACE || key == WXK_NUMPAD_SPACE) && !event.AltDown() && !event.ShiftDown()) {
        if (!HasFlag(wxLC_SINGLE_SEL))
            ChangeSelection([](bxRowSelection& selection) { return selection.ToggleFocused(); },
                            m_Selection.Focus());
        return;
    }
    const long current = std::max(m_Selection.Focus(), 0L);
    if (event.HasModifiers() || !IsRowSearchKey(key) || m_Rows.empty()) {
        event.Skip();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - m_LastTypedAt > TypedPrefixLifetime)
        m_TypedPrefix.clear();
    // The lifetime runs from the latest search key, including one that finds no row.
    m_LastTypedAt = now;
    // The same character again looks for the next row beginning with it.
    const char typed = static_cast<char>(key);
    // Typing "a" twice in quick succession keeps the prefix "a" and steps on to the next match,
    // while "a" then "b" searches for "ab".
    const bool again = m_TypedPrefix.size() == 1 && m_TypedPrefix[0] == typed;
    const std::string prefix = again ? m_TypedPrefix : m_TypedPrefix + typed;
    std::string lowerPrefix(prefix);
    std::transform(lowerPrefix.begin(), lowerPrefix.end(), lowerPrefix.begin(), bxFoldAscii);
    const long row = FindRowBeginningWith(current, lowerPrefix);
    // The stored prefix stays as it was on a miss: after "ab", an "x" that matches nothing is
    // dropped and a quick "c" still searches for "abc".
    if (row == -1)
        return;
    m_TypedPrefix = prefix;
    // A plain click also moves the focus, which is where the next search starts.
    ClickRow(row, false, false);
    EnsureVisible(row);
}

// After the current row (from it, when more than one character was typed:
// the current row may still fit), then from the top down to the current row.
long bxBaseList::FindRowBeginningWith(long current, const std::string& lowerPrefix) const
{
    const long count = static_cast<long>(m_Rows.size());
    // With 10 rows and row 4 current, one character tries rows 5 to 9 and then 0 to 4. The current
    // row comes last, so it is found again if nothing else fits.
    for (long row = lowerPrefix.size() == 1 ? current + 1 : current; row < count; ++row)
        if (FirstCellBeginsWith(row, lowerPrefix))
            return row;
    for (long row = 0; row <= current && row < count; ++row)
        if (FirstCellBeginsWith(row, lowerPrefix))
            return row;
    return -1;
}

// Case is ignored. ASCII text is compared where it lies; other text goes
// through the toolkit's lower-casing, as the cell shows it.
bool bxBaseList::FirstCellBeginsWith(long row, const std::string& lowerPrefix) const
{
    const bxObjectWithProperties* object = GetObject(row);
    if (!object || m_ColumnProperties.empty())
        return false;
    const bxProperty* property = m_ColumnProperties[0].Find(*object);
    if (!property)
        return false;
    std::string_view text;
    if (property->GetTextView(text)) {
        // The prefix is plain ASCII, one byte per character, so byte lengths can be compared
        // directly.
        if (text.size() < lowerPrefix.size())
            return false;
        const std::string_view start = text.substr(0, lowerPrefix.size());
        // Only the leading bytes need to be ASCII for the quick comparison; what follows them does
        // not matter.
        if (bxIsAsciiText(start))
            return std::equal(start.begin(), start.end(), lowerPrefix.begin(),
                              [](char c, char lower) { return bxFoldAscii(c) == lower; });
    }
    return OneLine(property->GetDisplayString()).Lower().StartsWith(wxString::FromUTF8(lowerPrefix));
}
