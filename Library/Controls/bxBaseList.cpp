#include "Library/Controls/bxBaseList.h"

#include <algorithm>
#include <limits>
#include <wx/tooltip.h>

#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

wxBEGIN_EVENT_TABLE(bxBaseList, wxListCtrl)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, bxBaseList::OnBaseItemSelected)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, bxBaseList::OnBaseItemDeselected)
    EVT_MOUSE_EVENTS(bxBaseList::OnBaseMouseEvent)
    EVT_CHAR(bxBaseList::OnBaseChar)
wxEND_EVENT_TABLE()

bxBaseList::bxBaseList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, (style | wxLC_VIRTUAL | wxLC_REPORT) & ~wxLC_SORT_ASCENDING,
                 wxDefaultValidator, "listCtrl")
{
}

long bxBaseList::DeselectAll()
{
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        SetItemState(row, 0, wxLIST_STATE_FOCUSED);
    return -1;
}

void bxBaseList::OnItemSelected(wxListEvent& event)
{
    event.Skip();
}

void bxBaseList::OnItemDeselected(wxListEvent& event)
{
    event.Skip();
}

void bxBaseList::OnBaseMouseEvent(wxMouseEvent& event)
{
    event.Skip();
    if (event.Moving())
        ShowCellToolTip(event.GetPosition());
    // A left-button release travels on to the parents like a command event.
    if (event.GetEventType() == wxEVT_LEFT_UP)
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
}

bxObjectWithProperties* bxBaseList::GetObject(long row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_Rows.size())
        return nullptr;
    return m_Rows[static_cast<size_t>(row)];
}

namespace {

constexpr unsigned LookupsBeforeIndex = 8;

} // namespace

long bxBaseList::FindRow(const bxObjectWithProperties* object) const
{
    if (m_RowIndex.empty() && ++m_LookupsSinceChange > LookupsBeforeIndex && m_Rows.size() > 64) {
        m_RowIndex.reserve(m_Rows.size());
        for (size_t i = 0; i < m_Rows.size(); ++i)
            m_RowIndex.emplace_back(m_Rows[i], static_cast<long>(i));
        std::sort(m_RowIndex.begin(), m_RowIndex.end());
    }
    if (!m_RowIndex.empty()) {
        auto it = std::lower_bound(m_RowIndex.begin(), m_RowIndex.end(),
                                   std::make_pair(object, std::numeric_limits<long>::min()));
        return it != m_RowIndex.end() && it->first == object ? it->second : -1;
    }
    for (size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i] == object)
            return static_cast<long>(i);
    return -1;
}

void bxBaseList::ForgetRowIndex() const
{
    m_ToolTipRow = -1;
    m_LookupsSinceChange = 0;
    std::vector<std::pair<const bxObjectWithProperties*, long>>().swap(m_RowIndex);
}

void bxBaseList::SetSelectedRows(const std::vector<long>& rows)
{
    const size_t count = m_Rows.size();
    if (rows.size() * 2 > count) {
        // Most rows: select all, then take the others out.
        SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        size_t next = 0;
        for (size_t row = 0; row < count; ++row) {
            if (next < rows.size() && static_cast<size_t>(rows[next]) == row)
                ++next;
            else
                SetItemState(static_cast<long>(row), 0, wxLIST_STATE_SELECTED);
        }
        return;
    }
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    for (long row : rows)
        SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void bxBaseList::SetRows(std::vector<bxObjectWithProperties*> rows)
{
    ForgetRowIndex();
    m_Rows = std::move(rows);
    SetItemCount(static_cast<long>(m_Rows.size()));
    Refresh();
}

long bxBaseList::AppendRow(bxObjectWithProperties* object)
{
    ForgetRowIndex();
    m_Rows.push_back(object);
    SetItemCount(static_cast<long>(m_Rows.size()));
    RefreshItem(static_cast<long>(m_Rows.size()) - 1);
    return static_cast<long>(m_Rows.size()) - 1;
}

void bxBaseList::InsertRow(long row, bxObjectWithProperties* object)
{
    ForgetRowIndex();
    m_Rows.insert(m_Rows.begin() + row, object);
    SetItemCount(static_cast<long>(m_Rows.size()));
    RefreshItems(row, static_cast<long>(m_Rows.size()) - 1);
}

void bxBaseList::RemoveRow(long row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_Rows.size())
        return;
    // Row states are kept by index: move those of the following rows up.
    const bool wasSelected = IsRowSelected(row);
    if (wasSelected)
        SetItemState(row, 0, wxLIST_STATE_SELECTED);
    std::vector<long> selectedAfter;
    for (long r = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); r != -1;
         r = GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selectedAfter.push_back(r);
    for (long r : selectedAfter)
        SetItemState(r, 0, wxLIST_STATE_SELECTED);
    ForgetRowIndex();
    m_Rows.erase(m_Rows.begin() + row);
    SetItemCount(static_cast<long>(m_Rows.size()));
    for (long r : selectedAfter)
        SetItemState(r - 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Refresh();
}

void bxBaseList::ClearRows()
{
    ForgetRowIndex();
    m_Rows.clear();
    SetItemCount(0);
    Refresh();
}

std::vector<long> bxBaseList::GetSelectedRows() const
{
    std::vector<long> rows;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

void bxBaseList::SetColumnProperty(size_t column, const wxString& name)
{
    if (column >= m_ColumnProperties.size())
        m_ColumnProperties.resize(column + 1);
    m_ColumnProperties[column] = bxPropertyLocator(name.BeforeFirst('.'));
}

void bxBaseList::InsertColumnProperty(size_t column, const wxString& name)
{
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
    return property ? property->GetDisplayString() : wxString();
}

wxString bxBaseList::OneLine(const wxString& text)
{
    if (text.find_first_of("\r\n") == wxString::npos)
        return text;
    wxString line(text);
    const wxString mark = wxString::FromUTF8("\xE2\x8F\x8E"); // RETURN SYMBOL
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
    if (!GetToolTip() || GetToolTip()->GetTip() != text)
        SetToolTip(text);
}

int bxBaseList::OnGetItemImage(long) const
{
    return -1; // rows carry no image; the image list only sets their height
}

namespace {

bool IsRowSearchKey(int key)
{
    return (key >= '0' && key <= '9') || (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || key == '_' ||
           key == '+' || key == '*' || key == '-';
}

constexpr std::chrono::milliseconds TypedPrefixLifetime(500);

} // namespace

void bxBaseList::OnBaseChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const long current = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (event.HasModifiers() || !IsRowSearchKey(key) || current < 0) {
        event.Skip();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - m_LastTypedAt > TypedPrefixLifetime)
        m_TypedPrefix.clear();
    m_LastTypedAt = now;
    // The same character again looks for the next row beginning with it.
    const char typed = static_cast<char>(key);
    const bool again = m_TypedPrefix.size() == 1 && m_TypedPrefix[0] == typed;
    const std::string prefix = again ? m_TypedPrefix : m_TypedPrefix + typed;
    std::string lowerPrefix(prefix);
    std::transform(lowerPrefix.begin(), lowerPrefix.end(), lowerPrefix.begin(), bxFoldAscii);
    const long row = FindRowBeginningWith(current, lowerPrefix);
    if (row == -1)
        return;
    m_TypedPrefix = prefix;
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    SetItemState(row, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    EnsureVisible(row);
}

// After the current row (from it, when more than one character was typed:
// the current row may still fit), then from the top down to the current row.
long bxBaseList::FindRowBeginningWith(long current, const std::string& lowerPrefix) const
{
    const long count = static_cast<long>(m_Rows.size());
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
        if (text.size() < lowerPrefix.size())
            return false;
        const std::string_view start = text.substr(0, lowerPrefix.size());
        if (bxIsAsciiText(start))
            return std::equal(start.begin(), start.end(), lowerPrefix.begin(),
                              [](char c, char lower) { return bxFoldAscii(c) == lower; });
    }
    return OneLine(property->GetDisplayString()).Lower().StartsWith(wxString::FromUTF8(lowerPrefix));
}
