/*
 * Shows the objects of a pool that pass a filter expression, as rows under a filter field, and
 * keeps those rows in step with the pool. RefreshList rebuilds the rows from scratch: it runs the
 * filter, references the passing objects, sorts them and puts the selection back. OnPoolChanged
 * and OnPropertyChanged handle single changes by touching one row, and inside a batch additions
 * wait for one rebuild at its end. m_WholePoolAt remembers the pool's change counter while the
 * rows show the whole pool, which lets a rebuild skip work. Column choices, widths, sorting and
 * filter history go to and from a wxConfigBase.
 */
#include "Library/Controls/bxFilterList.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>
#include <wx/clipbrd.h>
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Library/Object/bxDebug.h"
#include "Library/Object/bxInParts.h"
#include "Library/Object/bxLargeBuffer.h"
#include "Library/Collections/bxPool.h"

// Command events climb from child windows to their parents, so the filter field's change notice
// reaches this panel without a Bind. The menu entry takes any id, and OnMenu tells the ids apart.
wxBEGIN_EVENT_TABLE(bxFilterList, wxPanel)
    EVT_CONTEXT_MENU(bxFilterList::OnContextMenu)
    EVT_COMMAND(wxID_ANY, bxEVT_PROPERTY_CHANGED, bxFilterList::OnPropertyChanged)
    EVT_COMMAND(wxID_ANY, bxEVT_OBJECT_DELETED, bxFilterList::OnObjectDeleted)
    EVT_COMMAND(wxID_ANY, bxEVT_FILTER_CHANGED, bxFilterList::OnFilterChanged)
    EVT_COMMAND(wxID_ANY, bxEVT_POOL_CHANGED, bxFilterList::OnPoolChanged)
    EVT_MENU(wxID_ANY, bxFilterList::OnMenu)
    EVT_LIST_KEY_DOWN(wxID_ANY, bxFilterList::OnListKeyDown)
wxEND_EVENT_TABLE()

bxFilterList::bxFilterList(wxWindow* parent, wxWindowID id, bxPool* pool, const wxString& name,
                           const wxString& baseFilter)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_ObjectPool(pool), m_ImageList(16, 16, true, 0)
{
    m_FilterCombo = new bxFilterComboCtrl(this, ID_FILTER, pool ? &pool->GetObjects() : nullptr, baseFilter, true, true);
    m_List = new bxBaseListPropertyGrid(this, ID_LIST, wxDefaultPosition, wxDefaultSize,
                                        wxLC_REPORT | wxLC_SORT_ASCENDING | wxBORDER_NONE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_FilterCombo, 0, wxEXPAND | wxALL, 2);
    sizer->Add(m_List, 1, wxEXPAND | wxALL, 2);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    SetName(name);
    SetBackgroundColour(wxColour(0, 0, 0));
    SetForegroundColour(wxColour(150, 150, 150));
    m_List->SetBackgroundColour(wxColour(0, 0, 0));
    m_List->SetForegroundColour(wxColour(150, 150, 150));
    m_List->Bind(wxEVT_LIST_COL_RIGHT_CLICK, &bxFilterList::DispatchColumnRightClick, this, ID_LIST);
    // OnKindRule skips the event, so handlers further along still hear of the selection change.
    m_List->Bind(bxEVT_LIST_SELECTION_CHANGED, &bxFilterList::OnKindRule, this, ID_LIST);
    // Handlers bound at run time come before the list's own event table. Keys other than plain
    // Ctrl+C must therefore be skipped, or the list would lose its keyboard handling, such as
    // Ctrl+A.
    m_List->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == 'C' && event.ControlDown() && !event.ShiftDown() && !event.AltDown())
            CopySelectedObjects();
        else
            event.Skip();
    });
    // SetImageList leaves ownership with this panel, unlike AssignImageList, so the destructor has
    // to detach the list again.
    m_List->SetImageList(&m_ImageList, wxIMAGE_LIST_SMALL);
    if (m_ObjectPool)
        m_ObjectPool->AddReference(this);
    // There are no columns yet, so this leaves the list empty. Rows come with a refresh after the
    // columns are set.
    RefreshList();
}

bxFilterList::~bxFilterList()
{
    if (m_ObjectPool) {
        // Every object in the pool is asked to drop this list, whether or not it has a row at the
        // moment.
        for (bxObjectWithProperties* object : m_ObjectPool->GetObjects())
            object->RemoveReference(this);
        if (!m_ObjectPool->RemoveReference(this))
            bxDebugPrint("Remove Ref m_ObjectPool failed\n");
    }
    // Members are destroyed before the wxWindow base destroys the child windows, so the list would
    // otherwise outlive the m_ImageList it points to.
    m_List->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

// Measures in the list's own font, as the result is used for its column widths.
int bxFilterList::MeasureText(const wxString& text)
{
    return m_List->GetTextExtent(text).x;
}

// Replaces the shown columns by those the prototype lists. The available labels and names are
// filled in step, so one index serves both; the column menu's ids and saved layouts depend on
// that. No rows are filled in here.
void bxFilterList::SetColumns(const bxObjectWithProperties& prototype)
{
    while (m_List->GetColumnCount() > 0)
        DeleteColumn(0);
    bxPropertyList columns;
    prototype.GetListProperties(columns);
    for (bxProperty* property : columns) {
        m_AvailableLabels.Add(property->GetLabel());
        m_AvailableNames.Add(property->GetName());
        AddColumn(property->GetLabel(), -1, property->GetName(), wxLIST_FORMAT_LEFT);
    }
}

// Appends a column at the right end. The label array, the name array and the list's columns must
// stay in the same order, as one index is used for them all. An empty name falls back to the
// label, and a width of -1 means the heading's width plus 70 pixels, so a heading 40 pixels wide
// gets 110.
void bxFilterList::AddColumn(const wxString& label, int width, const wxString& name, int format)
{
    const wxString columnName = name.empty() ? label : name;
    m_ColumnLabels.Add(label);
    m_ColumnNames.Add(columnName);
    if (width == -1)
        width = MeasureText(label) + 70;
    const long column = m_List->GetColumnCount();
    // A new first column has shown no text yet, so AppendObject must start measuring afresh.
    if (column == 0)
        m_LongestMeasured = 0;
    m_List->InsertColumn(column, label, format, width);
    m_List->InsertColumnProperty(static_cast<size_t>(column), columnName);
    m_FilterCombo->AddColumn(label, columnName);
}

void bxFilterList::DeleteColumn(size_t index)
{
    if (index < m_ColumnLabels.size()) {
        // The filter field is told first, while the label and name can still be read at this
        // index.
        m_FilterCombo->RemoveColumn(m_ColumnLabels[index], m_ColumnNames[index]);
        m_ColumnLabels.RemoveAt(index);
        m_ColumnNames.RemoveAt(index);
    }
    m_List->DeleteColumn(static_cast<int>(index));
    // Another column becomes the first one, and lengths measured for the old one say nothing about
    // it.
    if (index == 0)
        m_LongestMeasured = 0;
}

// The references are dropped while the rows can still be walked, then the rows themselves go.
void bxFilterList::ClearRows()
{
    for (bxObjectWithProperties* object : m_List->Rows())
        object->RemoveReference(this);
    m_List->ClearRows();
}

// The objects of the rows that do not pass the filter any more: this list
// stops following them. passing is in the order of rows.
void bxFilterList::LetGoOfHidden(const std::vector<bxObjectWithProperties*>& rows,
                                 const std::vector<bxObjectWithProperties*>& passing)
{
    // Walks both lists once, which works because they share one order. With rows A B C D and
    // passing B D, A is let go, B matches and moves next to D, C is let go and D matches. A
    // passing list in another order would make shown objects lose their reference.
    size_t next = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + ObjectsAhead < rows.size())
            __builtin_prefetch(rows[i + ObjectsAhead]);
        if (next < passing.size() && passing[next] == rows[i])
            ++next;
        else
            rows[i]->RemoveReference(this);
    }
}

// Tells whether the rows are exactly the pool's objects. An unchanged counter alone is not enough:
// OnPropertyChanged can drop a row while the pool keeps the object, and the comparison of sizes
// catches that.
bool bxFilterList::ShowsWholePool() const
{
    return m_WholePoolAt && m_ObjectPool && *m_WholePoolAt == m_ObjectPool->GetObjects().Changes() &&
           m_List->Rows().size() == m_ObjectPool->GetCount();
}

// Called after a single addition or removal has been handled. With the mark at 41 and the counter
// now at 42, the mark moves to 42 if the sizes agree. If the new object was filtered out, or its
// row was put off by a batch, the rows are one short and the mark is dropped. A set mark implies a
// pool, so m_ObjectPool needs no test here.
void bxFilterList::KeepWholePoolMark()
{
    if (!m_WholePoolAt)
        return;
    const uint64_t changes = m_ObjectPool->GetObjects().Changes();
    // Exactly the one change just followed, and the rows still match it.
    if (*m_WholePoolAt + 1 == changes && m_List->Rows().size() == m_ObjectPool->GetCount())
        m_WholePoolAt = changes;
    else
        m_WholePoolAt.reset();
}

// The selected objects that still pass stay selected, and nothing else.
void bxFilterList::RefreshList()
{
    ++m_RefreshCount;
    m_Stale = false;
    // This and the selection and focus below must be read before the rows are taken away, as they
    // describe the old rows.
    const bool wholePoolRows = ShowsWholePool();
    // Every row of the whole pool selected: every row that passes was.
    const bool wholePoolSelected = wholePoolRows && m_List->GetSelection().AllSelected();
    std::vector<bxObjectWithProperties*> selected;
    // With everything selected there is no need to collect the objects: SelectAllRows restores the
    // same result further down.
    if (!wholePoolSelected)
        selected = m_List->GetSelectedObjects();
    const bxObjectWithProperties* focused = m_List->GetObject(m_List->GetFocusedRow());
    // Rows showing the whole pool are in the column's order: filtering them
    // in that order leaves the rows that pass in order too, with no sort.
    // The list keeps following them until it knows which stay.
    std::vector<bxObjectWithProperties*> wholePool;
    if (wholePoolRows) {
        // The swap moves the rows out without copying them, so the ClearRows that follows has no
        // objects left to drop.
        wholePool.swap(m_List->Rows());
        m_List->ClearRows();
    } else {
        ClearRows();
    }
    m_WholePoolAt.reset();
    if (!m_ObjectPool)
        return;
    // Room for the notes that arrive next: growing a million rows by
    // doubling would make one of them wait for a copy into fresh memory.
    const size_t count = m_ObjectPool->GetCount();
    std::vector<bxObjectWithProperties*> passing;
    // Leaves about a sixteenth spare plus 64: a pool of 1,000,000 objects gets room for 1,062,564.
    passing.reserve(count + count / 16 + 64);
    bxAdviseHugePages(passing.data(), passing.capacity() * sizeof(passing[0]));
    m_FilterCombo->GetFilteredObjects(passing, wholePool.empty() ? nullptr : &wholePool);
    if (!wholePool.empty())
        LetGoOfHidden(wholePool, passing);
    if (m_ColumnLabels.empty())
        return;
    m_List->Freeze();
    // Also returns the objects that had kept their selection themselves, which are selected below
    // along with the earlier ones.
    const std::vector<bxObjectWithProperties*> ownSelection = ReferenceRows(passing);
    // Nothing was filtered out, so the rows are the whole pool as of this change count. The size
    // has to be read before passing is moved into the list.
    if (passing.size() == count)
        m_WholePoolAt = m_ObjectPool->GetObjects().Changes();
    m_List->SetRows(std::move(passing));
    m_List->SortByColumn(-1, m_List->IsSortAscending());
    // The focused note keeps the focus (and anchors) where it still passes.
    if (focused)
        m_List->SetFocusedRow(m_List->FindRow(focused));
    if (wholePoolSelected)
        m_List->SelectAllRows();
    else
        SelectRowsOf(std::move(selected), ownSelection);
    // The request is cleared by being asked, so it applies to this refresh and not to later ones.
    if (m_FilterCombo->TakeSelectAllRequest())
        m_List->SelectAllRows();
    m_List->Thaw();
    if (m_List->GetRowCount() > 0)
        m_List->EnsureVisible(0);
}

// Selects the rows whose objects are among selected or ownSelection, in one
// change.
void bxFilterList::SelectRowsOf(std::vector<bxObjectWithProperties*> selected,
                                const std::vector<bxObjectWithProperties*>& ownSelection)
{
    selected.insert(selected.end(), ownSelection.begin(), ownSelection.end());
    if (selected.empty())
        return;
    // Sorting by address allows a binary search for each row, instead of a walk through the whole
    // selection. An object that is in both lists does no harm, since rows are gathered by walking
    // the shown rows once.
    std::sort(selected.begin(), selected.end());
    std::vector<long> rows;
    const std::vector<bxObjectWithProperties*>& shown = m_List->Rows();
    for (size_t row = 0; row < shown.size(); ++row)
        if (std::binary_search(selected.begin(), selected.end(), shown[row]))
            rows.push_back(static_cast<long>(row));
    if (!rows.empty())
        m_List->SetSelectedRows(rows);
}

// A million rows' objects are each a wait on memory: each half of them is
// done on its own core. The objects are distinct, and nothing else touches
// them meanwhile.
std::vector<bxObjectWithProperties*> bxFilterList::ReferenceRows(const std::vector<bxObjectWithProperties*>& rows)
{
    // Set by whichever part finds an object with its own selection. Each part collects into a
    // local flag first, so the shared one is written at most once per part.
    std::atomic<bool> anyOwnSelection{false};
    bxInParts(rows.size(), bxHalfwayPoint(rows.size(), ParallelReferenceFrom), [&](size_t begin, size_t end) {
        bool own = false;
        for (size_t i = begin; i < end; ++i) {
            // Stops at the end of this part, so a part does not fetch objects that belong to the
            // other.
            if (i + ObjectsAhead < end)
                __builtin_prefetch(rows[i + ObjectsAhead]);
            rows[i]->AddReference(this);
            own = own || rows[i]->HasOwnSelection();
        }
        if (own)
            anyOwnSelection.store(true, std::memory_order_relaxed);
    });
    // Objects selected while no list showed them: the list takes their
    // selection over.
    std::vector<bxObjectWithProperties*> taken;
    // Taking selections over fills a shared vector, so it runs in one plain loop after the parts,
    // and is skipped when no object had a selection to give.
    if (anyOwnSelection.load())
        for (bxObjectWithProperties* object : rows)
            if (object->TakeOwnSelection())
                taken.push_back(object);
    return taken;
}

// Adds one object's row at its sorted place, without a rebuild. The caller has already checked
// that the object passes the filter and has no row yet. Without columns it does nothing, which
// also makes m_ColumnNames[0] valid below.
void bxFilterList::AppendObject(bxObjectWithProperties* object)
{
    if (m_ColumnLabels.empty())
        return;
    const long row = m_List->InsertRowSorted(object);
    object->AddReference(this);
    // The first column grows to show the new text; it never shrinks here.
    const wxString text = object->GetPropertyText(m_ColumnNames[0]);
    // Text is measured only when it has more characters than any measured before, which spares a
    // measurement for most additions. The length counts characters while the width is in pixels,
    // so a shorter text of wider letters does not widen the column.
    if (text.length() > m_LongestMeasured) {
        m_LongestMeasured = text.length();
        const int wanted = MeasureText(text) + 5;
        if (m_List->GetColumnWidth(0) < wanted)
            m_List->SetColumnWidth(0, wanted);
    }
    // An object selected while it had no row hands its selection to the list.
    if (object->TakeOwnSelection())
        m_List->SelectRow(row, true);
}

// Follows the pool's notices. Batches may nest: m_BatchDepth counts them, and the held selections
// are released once for each begin. An end without a begin is ignored, so the counter cannot go
// below zero.
void bxFilterList::OnPoolChanged(wxCommandEvent& event)
{
    auto* object = static_cast<bxObjectWithProperties*>(event.GetClientData());
    switch (event.GetInt()) {
    case bxPOOL_BEGIN_UPDATE:
        ++m_BatchDepth;
        m_List->HoldObjectSelections();
        return;
    case bxPOOL_END_UPDATE:
        if (m_BatchDepth > 0) {
            --m_BatchDepth;
            m_List->ReleaseObjectSelections();
        }
        // Only the outermost end rebuilds, and only if something was put off. A thousand additions
        // in a batch thus cost one refresh.
        if (m_BatchDepth == 0 && m_Stale)
            RefreshList();
        return;
    case bxPOOL_OBJECT_ADDED:
        if (m_BatchDepth > 0) {
            m_Stale = true;
        } else if (object && !m_ColumnLabels.empty() && m_FilterCombo->Passes(*object)) {
            AppendObject(object);
        }
        KeepWholePoolMark();
        return;
    // Removals are carried out at once even inside a batch, so the rows do not keep a removed
    // object until the refresh.
    case bxPOOL_OBJECT_REMOVED:
        if (object) {
            const long row = m_List->FindRow(object);
            if (row != -1) {
                object->RemoveReference(this);
                // With false, a selected object keeps its selection itself after its row has gone,
                // so another list or a later refresh can take it over.
                m_List->DeleteItem(row, false);
            }
        }
        KeepWholePoolMark();
        return;
    case bxPOOL_CLEARED:
        m_WholePoolAt.reset();
        m_List->ClearRows();
        return;
    // Any other notice does not say what changed, so the rows are rebuilt, at the end of the batch
    // if one is open.
    default:
        if (m_BatchDepth > 0)
            m_Stale = true;
        else
            RefreshList();
        return;
    }
}

// A changed property can move an object into or out of the filter. It gains a row if it now
// passes, loses it if it no longer does, and a row that stays is refreshed where it is, without
// sorting again.
void bxFilterList::OnPropertyChanged(wxCommandEvent& event)
{
    auto* object = dynamic_cast<bxObjectWithProperties*>(event.GetEventObject());
    if (!object)
        return;
    const long row = m_List->FindRow(object);
    if (m_FilterCombo->Passes(*object)) {
        if (row == -1)
            AppendObject(object);
        else
            m_List->RefreshItem(row);
    } else if (row != -1) {
        m_List->DeleteItem(row, false);
    }
}

// A note deleted while it is a row stops being selected at once, so that
// nothing asks the list for it any more; its row goes with the pool's
// notice that follows.
void bxFilterList::OnObjectDeleted(wxCommandEvent& event)
{
    // Lets other handlers see the deletion as well.
    event.Skip();
    const long row = m_List->FindRow(static_cast<bxObjectWithProperties*>(event.GetEventObject()));
    if (row != -1 && m_List->IsRowSelected(row))
        m_List->SelectRow(row, false);
}

void bxFilterList::OnFilterChanged(wxCommandEvent&)
{
    RefreshList();
}

// Formats the selected objects in row order and puts the text on the clipboard. Without a
// formatter or a selection it returns an empty string and leaves the clipboard alone. The text is
// returned even when the clipboard cannot be opened.
wxString bxFilterList::CopySelectedObjects()
{
    if (!m_CopyFormatter)
        return wxString();
    std::vector<bxObjectWithProperties*> objects;
    for (long row : m_List->GetSelectedRows())
        if (bxObjectWithProperties* object = m_List->GetObject(row))
            objects.push_back(object);
    if (objects.empty())
        return wxString();
    const wxString text = m_CopyFormatter(objects);
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
    return text;
}

void bxFilterList::OnListKeyDown(wxListEvent& event)
{
    if (event.GetKeyCode() == WXK_DELETE || event.GetKeyCode() == WXK_NUMPAD_DELETE) {
        RemoveSelectedObjects();
        return;
    }
    event.Skip();
}

// A row the user picks decides the kind of what stays selected: unless its
// object's kind is "Group", selected rows of another kind are deselected.
void bxFilterList::OnKindRule(wxCommandEvent& event)
{
    event.Skip();
    const long picked = event.GetInt();
    const bxObjectWithProperties* object = m_List->GetObject(picked);
    // Deselecting a row, or an event without a valid row, sets no kind to follow.
    if (!object || !m_List->IsRowSelected(picked))
        return;
    const bxPropertyLocator kindOf("GenericDescription");
    const auto kindText = [&kindOf](const bxObjectWithProperties& of) {
        // An object without this property counts as having an empty kind, and so stays selected
        // only beside others whose kind is empty.
        const bxProperty* kind = kindOf.Find(of);
        return kind ? kind->GetValueAsString(0) : wxString();
    };
    const wxString kind = kindText(*object);
    if (kind == "Group")
        return;
    // Rows are gathered first and deselected afterwards, as deselecting inside the loop would
    // change the ranges being walked. With rows 2, 5 and 7 selected, 7 just picked and only 2 of
    // another kind, others holds 2. Both ends of a range belong to it.
    std::vector<long> others;
    for (const bxRowSelection::Range& range : m_List->GetSelection().Ranges())
        for (size_t row = range.first; row <= range.last; ++row)
            if (kindText(*m_List->Rows()[row]) != kind)
                others.push_back(static_cast<long>(row));
    if (!others.empty())
        m_List->SelectRows(others, false);
}

void bxFilterList::OnContextMenu(wxContextMenuEvent&)
{
    wxMenu menu;
    menu.Append(ID_REMOVE, _("Remove"));
    const std::vector<long> selected = m_List->GetSelectedRows();
    // The first selected row's object adds its own entries. OnMenu sends their commands back to
    // the first selected row's object.
    if (!selected.empty())
        if (bxObjectWithProperties* object = m_List->GetObject(selected.front()))
            object->AddContextMenuItems(&menu);
    PopupMenu(&menu);
}

void bxFilterList::SaveLayout(wxConfigBase& config, const wxString& group) const
{
    wxArrayString widths;
    for (size_t i = 0; i < m_ColumnLabels.size(); ++i)
        widths.Add(wxString::Format("%d", m_List->GetColumnWidth(static_cast<int>(i))));
    // Columns by their names, which stay the same in every language.
    wxArrayString names;
    // Relies on every shown label being among the available ones, since the index found there is
    // used directly.
    for (const wxString& label : m_ColumnLabels)
        names.Add(m_AvailableNames[static_cast<size_t>(m_AvailableLabels.Index(label))]);
    config.Write(group + "/Columns", wxJoin(names, ','));
    config.Write(group + "/Widths", wxJoin(widths, ','));
    const int sortColumn = m_List->GetSortColumn();
    if (sortColumn >= 0 && static_cast<size_t>(sortColumn) < names.size())
        config.Write(group + "/SortColumn", names[static_cast<size_t>(sortColumn)]);
    config.Write(group + "/SortAscending", m_List->IsSortAscending());
    const wxArrayString& history = m_FilterCombo->GetHistory();
    // Writes Filter1 to Filter20 and deletes the keys beyond the present history, so that entries
    // of a longer, earlier one do not come back.
    for (size_t i = 0; i < bxFilterComboCtrl::HistoryLimit; ++i) {
        const wxString key = wxString::Format("%s/Filter%zu", group, i + 1);
        if (i < history.size())
            config.Write(key, history[i]);
        else if (config.HasEntry(key))
            config.DeleteEntry(key);
    }
}

// A column as a saved layout names it: by its name, or (layouts saved
// before names were) by its English heading, the end of its name.
int bxFilterList::AvailableColumnOf(const wxString& saved) const
{
    // Every name ends with an empty string, so without this test a missing entry would match the
    // first column.
    if (saved.empty())
        return wxNOT_FOUND;
    const int byName = m_AvailableNames.Index(saved);
    if (byName != wxNOT_FOUND)
        return byName;
    // Tried after the exact names, so a saved "Title" finds a column named "Title" before one
    // named "NoteTitle". The first match wins.
    for (size_t i = 0; i < m_AvailableNames.size(); ++i)
        if (m_AvailableNames[i].EndsWith(saved) || m_AvailableLabels[i] == saved)
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

// Restores columns first, then the sort column, then the history, and refreshes once at the end.
// The sort column is an index into the shown columns, so it can be looked up only after they are
// rebuilt.
void bxFilterList::RestoreLayout(const wxConfigBase& config, const wxString& group)
{
    wxString columns;
    if (config.Read(group + "/Columns", &columns) && !columns.empty()) {
        const wxArrayString labels = wxSplit(columns, ',');
        const wxArrayString widths = wxSplit(config.Read(group + "/Widths", wxString()), ',');
        std::vector<std::pair<wxString, int>> wanted;
        for (size_t i = 0; i < labels.size(); ++i) {
            // -1 makes AddColumn measure the heading. Saved widths of "120,5,abc" give 120, -1 and
            // -1: the second is under 20 and the third is no number. A column without a saved
            // width is measured too.
            long width = -1;
            if (i < widths.size() && (!widths[i].ToLong(&width) || width < 20))
                width = -1;
            const int available = AvailableColumnOf(labels[i]);
            if (available != wxNOT_FOUND)
                wanted.emplace_back(m_AvailableLabels[static_cast<size_t>(available)], static_cast<int>(width));
        }
        // If no saved column is known any more, the present columns stay, rather than leaving the
        // list with none.
        if (!wanted.empty()) {
            while (!m_ColumnLabels.empty())
                DeleteColumn(0);
            for (const auto& [label, width] : wanted)
                AddColumn(label, width, m_AvailableNames[static_cast<size_t>(m_AvailableLabels.Index(label))]);
        }
    }
    const int sortAvailable = AvailableColumnOf(config.Read(group + "/SortColumn", wxString()));
    const int sortColumn =
        sortAvailable == wxNOT_FOUND ? wxNOT_FOUND : m_ColumnLabels.Index(m_AvailableLabels[static_cast<size_t>(sortAvailable)]);
    // An unknown or hidden sort column leaves the present one in force, while the saved direction
    // still applies.
    m_List->SetSortColumn(sortColumn == wxNOT_FOUND ? m_List->GetSortColumn() : sortColumn,
                          config.ReadBool(group + "/SortAscending", m_List->IsSortAscending()));
    wxArrayString history;
    for (size_t i = 0; i < bxFilterComboCtrl::HistoryLimit; ++i) {
        wxString entry;
        if (config.Read(wxString::Format("%s/Filter%zu", group, i + 1), &entry) && !entry.empty())
            history.Add(entry);
    }
    m_FilterCombo->RestoreHistory(history);
    RefreshList();
}

// The caller owns the menu. An entry's id is ID_FIRST_COLUMN_CHOICE plus its index among the
// available columns, which OnMenu turns back into that index.
wxMenu* bxFilterList::MakeColumnMenu() const
{
    auto* menu = new wxMenu();
    for (size_t i = 0; i < m_AvailableLabels.size() && i < bxWindowIds::ColumnChoices; ++i) {
        wxMenuItem* item = menu->AppendCheckItem(ID_FIRST_COLUMN_CHOICE + static_cast<int>(i), m_AvailableLabels[i]);
        item->Check(m_ColumnLabels.Index(m_AvailableLabels[i]) != wxNOT_FOUND);
    }
    return menu;
}

void bxFilterList::OnColumnRightClick(wxListEvent&)
{
    std::unique_ptr<wxMenu> menu(MakeColumnMenu());
    PopupMenu(menu.get());
}

// Removes the selected objects from the list and the pool, and returns how many went. It returns 0
// if nothing is selected or the question is answered with no.
size_t bxFilterList::RemoveSelectedObjects()
{
    const std::vector<long> rows = m_List->GetSelectedRows();
    if (rows.empty() || (m_RemovalQuestion && !m_RemovalQuestion(rows.size())))
        return 0;
    std::vector<bxObjectWithProperties*> objects;
    // One mark per row, so the pass below needs no search. With rows A B C D and rows 1 and 3
    // selected, B and D are marked and A and C are kept.
    std::vector<char> going(m_List->GetRowCount(), 0);
    for (long row : rows) {
        if (bxObjectWithProperties* object = m_List->GetObject(row)) {
            objects.push_back(object);
            going[static_cast<size_t>(row)] = 1;
        }
    }
    // The objects are already collected, because the row numbers lose their meaning once the rows
    // change.
    m_List->DeselectAll();
    // The rows go in one pass, then the objects leave the pool in one.
    std::vector<bxObjectWithProperties*> kept;
    kept.reserve(m_List->GetRowCount() - objects.size());
    for (size_t row = 0; row < m_List->GetRowCount(); ++row) {
        if (going[row])
            m_List->Rows()[row]->RemoveReference(this);
        else
            kept.push_back(m_List->Rows()[row]);
    }
    m_List->SetRows(std::move(kept));
    if (m_ObjectPool)
        m_ObjectPool->RemoveObjects(objects, true);
    return objects.size();
}

void bxFilterList::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ID_REMOVE) {
        RemoveSelectedObjects();
        return;
    }
    // Checked before the commands meant for objects, so ids from here up do not reach them; one
    // past the available columns is ignored.
    if (id >= ID_FIRST_COLUMN_CHOICE) {
        const size_t choice = static_cast<size_t>(id - ID_FIRST_COLUMN_CHOICE);
        if (choice >= m_AvailableLabels.size())
            return;
        // Choosing a shown column hides it and choosing a hidden one adds it at the right end. The
        // refresh then fills the rows for the new set of columns.
        const int shown = m_ColumnLabels.Index(m_AvailableLabels[choice]);
        if (shown == wxNOT_FOUND)
            AddColumn(m_AvailableLabels[choice], -1, m_AvailableNames[choice], wxLIST_FORMAT_LEFT);
        else
            DeleteColumn(static_cast<size_t>(shown));
        RefreshList();
        return;
    }
    if (id == 6002)
        return;
    const std::vector<long> selected = m_List->GetSelectedRows();
    if (!selected.empty())
        if (bxObjectWithProperties* object = m_List->GetObject(selected.front()))
            object->OnContextMenuCommand(event, this);
}
