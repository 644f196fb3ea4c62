#include "Library/Controls/bxBaseListPropertyGrid.h"

#include <algorithm>
#include <unordered_set>

#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

wxBEGIN_EVENT_TABLE(bxBaseListPropertyGrid, bxBaseList)
    EVT_COMMAND(wxID_ANY, bxEVT_PROPERTY_CHANGED, bxBaseListPropertyGrid::DispatchObjectChanged)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, bxBaseListPropertyGrid::DispatchItemSelected)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, bxBaseListPropertyGrid::DispatchItemDeselected)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, bxBaseListPropertyGrid::DispatchItemActivated)
    EVT_LIST_COL_CLICK(wxID_ANY, bxBaseListPropertyGrid::DispatchColumnClick)
    EVT_KEY_DOWN(bxBaseListPropertyGrid::DispatchKeyDown)
    EVT_MOUSE_EVENTS(bxBaseListPropertyGrid::DispatchMouseEvent)
wxEND_EVENT_TABLE()

namespace {

// What a row sorts by, read once per sort. The first bytes of a text are
// kept in the key, so that most comparisons of a million rows are decided
// without reading the objects' memory again.
struct SortKey {
    bxObjectWithProperties* Object;
    struct Bytes {
        const char* Data;
        size_t Size;
        std::string_view View() const { return std::string_view(Data, Size); }
    };
    union {
        Bytes TextValue;             // Text
        const bxProperty* Property;  // Other
    };
    union {
        double NumberValue;  // Number
        bxTextDigest Digest; // Text
    };
    enum : uint8_t { Missing, Number, Text, Other } Kind;
};
static_assert(sizeof(SortKey) <= 48, "sort keys stay small: a million of them are moved about");

int CompareKeys(const SortKey& a, const SortKey& b)
{
    if (a.Kind == SortKey::Missing || b.Kind == SortKey::Missing)
        return 0;
    if (a.Kind == SortKey::Other || b.Kind == SortKey::Other)
        return a.Property->Compare(*b.Property);
    if (a.Kind == SortKey::Number && b.Kind == SortKey::Number)
        return a.NumberValue < b.NumberValue ? -1 : (a.NumberValue > b.NumberValue ? 1 : 0);
    if (a.Kind != b.Kind)
        return a.Kind == SortKey::Number ? -1 : 1;
    if (const int byDigest = bxCompareTextDigests(a.Digest, b.Digest))
        return byDigest;
    const std::string_view ta = a.TextValue.View(), tb = b.TextValue.View();
    return ta == tb ? 0 : bxCompareNonNumericText(ta, tb);
}

} // namespace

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
    return deleted;
}

long bxBaseListPropertyGrid::InsertColumn(long col, const wxString& heading, int format, int width)
{
    const long index = wxListCtrl::InsertColumn(col, heading, format, width);
    if (col >= 0 && static_cast<size_t>(col) <= m_Headings.size())
        m_Headings.Insert(heading, static_cast<size_t>(col));
    return index;
}

long bxBaseListPropertyGrid::DeselectAll()
{
    // The rows go first, all at once; the objects' notifications then find
    // nothing left to do in the list.
    const std::vector<long> rows = GetSelectedRows();
    ++m_Quiet;
    SetItemState(-1, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    for (long row : rows)
        if (bxObjectWithProperties* object = GetObject(row))
            object->SetSelected(false, true, 0);
    --m_Quiet;
    return -1;
}

void bxBaseListPropertyGrid::OnItemSelected(wxListEvent& event)
{
    event.Skip();
    if (m_Quiet)
        return;
    if (bxObjectWithProperties* object = GetObject(event.GetIndex())) {
        object->SetSelected(true, true, m_MouseFlags);
        OnObjectSelected(object);
    }
}

void bxBaseListPropertyGrid::OnItemDeselected(wxListEvent& event)
{
    event.Skip();
    if (m_Quiet)
        return;
    if (bxObjectWithProperties* object = GetObject(event.GetIndex())) {
        object->SetSelected(false, true, m_ControlDown);
        OnObjectDeselected(object);
    }
}

void bxBaseListPropertyGrid::OnObjectChanged(wxCommandEvent&)
{
}

void bxBaseListPropertyGrid::SortByColumn(int col, bool ascending)
{
    if (col == -1)
        col = m_SortColumn;
    std::unordered_set<const bxObjectWithProperties*> selected;
    for (long row : GetSelectedRows())
        if (const bxObjectWithProperties* object = GetObject(row))
            selected.insert(object);
    if (col < 0 || static_cast<size_t>(col) >= m_Headings.size())
        return; // a column without a heading: every pair compares equal
    const bxPropertyLocator byLabel(m_Headings[static_cast<size_t>(col)], bxPropertyLocator::By::Label);

    std::vector<SortKey> keys;
    keys.reserve(Rows().size());
    for (bxObjectWithProperties* object : Rows()) {
        SortKey key;
        key.Object = object;
        key.Property = object ? byLabel.Find(*object) : nullptr;
        key.NumberValue = 0;
        key.Kind = key.Property ? SortKey::Other : SortKey::Missing;
        std::string_view text;
        if (key.Property && !key.Property->IsNumeric() && key.Property->GetTextView(text)) {
            double number = 0;
            if (bxParseNumber(text, number)) {
                key.Kind = SortKey::Number;
                key.NumberValue = number;
            } else {
                key.Kind = SortKey::Text;
                key.TextValue = SortKey::Bytes{text.data(), text.size()};
                key.Digest = bxMakeTextDigest(text);
            }
        }
        keys.push_back(key);
    }
    std::stable_sort(keys.begin(), keys.end(), [ascending](const SortKey& a, const SortKey& b) {
        const int order = CompareKeys(a, b);
        return ascending ? order < 0 : order > 0;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        Rows()[i] = keys[i].Object;

    // Row states belong to places: put the selection back on the objects.
    ++m_Quiet;
    if (!selected.empty())
        SetItemState(-1, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    for (size_t i = 0; i < Rows().size() && !selected.empty(); ++i)
        if (selected.count(Rows()[i]))
            SetItemState(static_cast<long>(i), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    --m_Quiet;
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
    m_SortColumn = event.GetColumn();
}

void bxBaseListPropertyGrid::SelectObjectsOfSelectedRows()
{
    for (size_t i = 0; i < Rows().size(); ++i) {
        bxObjectWithProperties* object = Rows()[i];
        const bool rowSelected = IsRowSelected(static_cast<long>(i));
        if (object && rowSelected != object->IsSelected())
            object->SetSelected(rowSelected, true, rowSelected ? m_MouseFlags : m_ControlDown);
    }
}

void bxBaseListPropertyGrid::OnMouseEvent(wxMouseEvent& event)
{
    event.Skip();
    m_ControlDown = event.ControlDown();
    m_MouseFlags = (event.ControlDown() ? MouseCtrl : 0) | (event.ShiftDown() ? MouseShift : 0) |
                   (event.AltDown() ? MouseAlt : 0) | (event.LeftDown() ? MouseLeft : 0) |
                   (event.RightDown() ? MouseRight : 0) | (event.MiddleDown() ? MouseMiddle : 0);
    if (event.LeftUp() && event.ShiftDown())
        CallAfter([this] { SelectObjectsOfSelectedRows(); });
}

void bxBaseListPropertyGrid::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == 'A' && event.ControlDown()) {
        ++m_Quiet;
        SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        for (bxObjectWithProperties* object : Rows())
            if (object)
                object->SetSelected(true, true, 0);
        --m_Quiet;
    } else if (event.ShiftDown()) {
        CallAfter([this] { SelectObjectsOfSelectedRows(); });
    }
    event.Skip();
}

void bxBaseListPropertyGrid::OnObjectSelected(bxObjectWithProperties*)
{
}

void bxBaseListPropertyGrid::OnObjectDeselected(bxObjectWithProperties*)
{
}
