#include <gtest/gtest.h>

#include <functional>

#include <chrono>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "Library/Controls/bxFilterList.h"
#include "Library/Collections/bxPool.h"
#include "Library/Controls/bxPropertyGrid.h"
#include "log/qvEntry.h"
#include "tests/gui_support.h"

namespace {

// A frame with a property grid and the list of a pool of entries.
class FilterListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "views", wxDefaultPosition, wxSize(1000, 600));
        m_Grid = new bxPropertyGrid(m_Frame, wxID_ANY, wxPoint(700, 0), wxSize(300, 600), 0, "grid");
        qvEntry::SetPropertyGrid(m_Grid);
        m_Pool.AddSortKey("GenericDescription");
        m_Pool.AddSortKey("GenericTimestamp");
        m_Pool.AddSortKey("GenericUID");
        m_List = new bxFilterList(m_Frame, wxID_ANY, &m_Pool, "Entries", wxEmptyString);
        m_List->SetSize(0, 0, 700, 600);
        const qvEntry columns;
        m_List->SetColumns(columns);
        m_Grid->FollowSelectionOf(m_List->GetList());
        m_Frame->Show();
        Pump();
    }
    void TearDown() override
    {
        m_List->Destroy();
        m_Pool.DeselectAll(true);
        m_Pool.Clear(false, true, false);
        m_Frame->Destroy();
        qvEntry::SetPropertyGrid(nullptr);
        Pump();
    }
    qvEntry* Add(const char* timestamp, const char* uid, const char* message, bool notify = true)
    {
        auto* entry = new qvEntry();
        entry->Timestamp().SetText(timestamp);
        entry->UID().SetText(uid);
        entry->Message().SetText(message);
        m_Pool.Add(entry, notify);
        return entry;
    }
    bxBaseListPropertyGrid& List() { return *m_List->GetList(); }
    std::vector<wxString> Column(int column)
    {
        std::vector<wxString> texts;
        for (long row = 0; row < List().GetItemCount(); ++row)
            texts.push_back(List().GetItemText(row, column));
        return texts;
    }
    void ClickHeader(int column)
    {
        wxListEvent click(wxEVT_LIST_COL_CLICK, List().GetId());
        click.SetEventObject(&List());
        click.m_col = column;
        List().GetEventHandler()->ProcessEvent(click);
    }
    void TypeFilter(const wxString& text)
    {
        wxTextCtrl* field = m_List->GetFilterCombo()->GetTextCtrl();
        field->SetValue(text);
        field->SetInsertionPointEnd();
    }

    wxFrame* m_Frame = nullptr;
    bxPropertyGrid* m_Grid = nullptr;
    bxSortedPool m_Pool;
    bxFilterList* m_List = nullptr;
};

TEST_F(FilterListTest, RowsFollowAdditionsRemovalsClearsAndBatches)
{
    qvEntry* a = Add("3", "A", "lamp");
    Add("1", "B", "fan");
    EXPECT_EQ(List().GetItemCount(), 2);
    m_Pool.Remove(a, true, false, true);
    EXPECT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(List().GetItemText(0, 1), "B");

    const int refreshes = m_List->GetRefreshCount();
    m_Pool.BeginUpdate();
    m_Pool.BeginUpdate();
    for (int i = 0; i < 500; ++i) {
        auto* entry = new qvEntry();
        entry->Timestamp().SetText(wxString::Format("%d", 1000 + i));
        m_Pool.InsertSorted(entry, true, false);
    }
    m_Pool.EndUpdate();
    EXPECT_EQ(m_List->GetRefreshCount(), refreshes) << "still inside the outer batch";
    m_Pool.EndUpdate();
    EXPECT_EQ(m_List->GetRefreshCount(), refreshes + 1) << "one rebuild per batch";
    EXPECT_EQ(List().GetItemCount(), 501);

    m_Pool.Clear(true, true, true);
    EXPECT_EQ(List().GetItemCount(), 0);
}

TEST_F(FilterListTest, SelectionGoesBothWaysAndTheGridFollows)
{
    qvEntry* a = Add("1", "A", "lamp");
    qvEntry* b = Add("2", "B", "fan");
    List().ClickRow(1, false, false); // as a click does
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    m_Grid->Tick();
    EXPECT_EQ(m_Grid->GetObjects().size(), 1u);
    wxPGProperty* message = m_Grid->GetProperty("GenericMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetValueAsString(), "fan");
    EXPECT_FALSE(message->IsEnabled()) << "entry fields are read-only";

    a->SetSelected(true, true, 0); // the model selects: the row follows
    EXPECT_TRUE(List().IsRowSelected(0));
    m_Grid->Tick();
    EXPECT_TRUE(m_Grid->GetProperty("GenericMessage")->IsValueUnspecified()) << "differs: <..>";
    EXPECT_TRUE(m_Grid->GetProperty("GenericTimestamp")->IsValueUnspecified());
    EXPECT_FALSE(m_Grid->GetProperty("GenericShow")->IsValueUnspecified()) << "equal in both";

    b->SetSelected(false, true, 0);
    EXPECT_FALSE(List().IsRowSelected(1));

    // Ctrl+A selects every listed object, and their rows with them.
    wxKeyEvent ctrlA(wxEVT_KEY_DOWN);
    ctrlA.m_keyCode = 'A';
    ctrlA.SetControlDown(true);
    List().GetEventHandler()->ProcessEvent(ctrlA);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(static_cast<int>(List().GetSelectedRowCount()), 2);
    m_Grid->Tick();
    EXPECT_EQ(m_Grid->GetObjects().size(), 2u);

    wxKeyEvent plainA(wxEVT_KEY_DOWN);
    plainA.m_keyCode = 'A';
    m_Pool.DeselectAll(true);
    List().GetEventHandler()->ProcessEvent(plainA);
    EXPECT_FALSE(a->IsSelected());
}

TEST_F(FilterListTest, HeaderClicksShareOneDirectionAndKeepTheSelection)
{
    Add("2", "B", "b");
    qvEntry* c = Add("3", "A", "c");
    Add("1", "C", "a");
    c->SetSelected(true, true, 0);
    ClickHeader(1); // descending first
    EXPECT_EQ(Column(1), (std::vector<wxString>{"C", "B", "A"}));
    ClickHeader(4); // ascending now, by another column
    EXPECT_EQ(Column(4), (std::vector<wxString>{"a", "b", "c"}));
    EXPECT_TRUE(List().IsRowSelected(2)) << "the selected entry's row is selected again";
    EXPECT_EQ(static_cast<int>(List().GetSelectedRowCount()), 1);
    EXPECT_EQ(List().GetSortColumn(), 4);

    List().SortByColumn(-1, true);
    EXPECT_EQ(Column(4), (std::vector<wxString>{"a", "b", "c"}));
    EXPECT_TRUE(List().IsSortAscending());
}

TEST_F(FilterListTest, SortingNaturallyAndWithAMissingProperty)
{
    Add("10", "item10", "x");
    Add("9", "item2", "x");
    Add("100", "item1", "x");
    List().SortByColumn(0, true);
    EXPECT_EQ(Column(0), (std::vector<wxString>{"9", "10", "100"}));
    List().SortByColumn(1, true);
    EXPECT_EQ(Column(1), (std::vector<wxString>{"item1", "item2", "item10"}));
    // A heading no entry has a property for: every pair is equal, nothing fails.
    List().InsertColumn(List().GetColumnCount(), "Nothing");
    const std::vector<wxString> before = Column(1);
    List().SortByColumn(List().GetColumnCount() - 1, false);
    EXPECT_EQ(Column(1), before);
}

TEST_F(FilterListTest, TheFilterFieldFiltersAfterThePause)
{
    Add("1", "7FF7-3A2B1C0D", "lamp flickers");
    Add("2", "7A70-00000001", "fan noisy");
    const int refreshes = m_List->GetRefreshCount();
    TypeFilter("lam");
    EXPECT_TRUE(m_List->GetFilterCombo()->IsTimerRunning());
    EXPECT_EQ(m_List->GetRefreshCount(), refreshes) << "nothing before the pause";
    ASSERT_TRUE(WaitFor([&] { return m_List->GetRefreshCount() > refreshes; }, 2000));
    EXPECT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(List().GetItemText(0, 4), "lamp flickers");

    // A scanned label: only the 13 characters after the marker count.
    m_List->GetFilterCombo()->SetKeywordMarker("UID: ", 13);
    TypeFilter("QR UID: 7A70-00000001 rest of label");
    m_List->GetFilterCombo()->ApplyTypedText();
    EXPECT_EQ(m_List->GetFilterCombo()->GetLastText(), "7A70-00000001");
    EXPECT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(List().GetItemText(0, 1), "7A70-00000001");
}

// A list showing every note, sorted by a column, is filtered in its own
// order; what passes must be what a filter of the pool gives, in the same
// order, also after notes came and went with the list following, and after
// one was added without telling it.
TEST_F(FilterListTest, FilteringTheWholeListKeepsItsOrderAndItsNotes)
{
    std::vector<qvEntry*> notes;
    for (int i = 0; i < 40; ++i)
        notes.push_back(Add(wxString::Format("%d", i).c_str(), wxString::Format("7A70-%08X", (i * 7919) % 97).c_str(),
                            i % 3 ? "lamp flickers" : "fan noisy"));
    ClickHeader(1); // UID, descending
    const auto expectLampRowsInOrder = [&](const char* when) {
        std::vector<wxString> expected;
        for (bxObjectWithProperties* object : m_Pool.GetObjects()) {
            const auto* note = static_cast<qvEntry*>(object);
            if (note->Message().GetUtf8().find("lamp") != std::string_view::npos)
                expected.push_back(wxString::FromUTF8(std::string(note->UID().GetUtf8())));
        }
        std::sort(expected.rbegin(), expected.rend());
        EXPECT_EQ(Column(1), expected) << when;
    };
    const auto filterBy = [&](const char* text) {
        TypeFilter(text);
        m_List->GetFilterCombo()->ApplyTypedText();
    };

    // The list follows exactly the notes it shows, each once.
    const auto expectFollowedAreShown = [&](const char* when) {
        for (qvEntry* note : notes) {
            const bool shown = List().FindRow(note) != -1;
            EXPECT_EQ(note->HasReference(m_List), shown) << when;
            EXPECT_EQ(note->GetReferenceCount(), shown ? 1u : 0u) << when;
        }
    };

    filterBy("lamp");
    expectLampRowsInOrder("first filter");
    expectFollowedAreShown("first filter");
    filterBy("");
    EXPECT_EQ(List().GetItemCount(), 40);
    expectFollowedAreShown("no filter");
    filterBy("lamp");
    expectFollowedAreShown("filtered from the whole list");
    filterBy("");
    Add("50", "7A70-000000FF", "lamp arrived");
    m_Pool.Remove(notes[1], true, false, true);
    filterBy("lamp");
    expectLampRowsInOrder("after a note came and one went");
    filterBy("");
    Add("51", "7A70-000000FE", "lamp arrived unseen", false);
    filterBy("lamp");
    expectLampRowsInOrder("after a note the list was not told of");
}

// A note arriving right after the list was rebuilt must not wait for all
// rows to be copied into a larger array.
TEST_F(FilterListTest, ANoteArrivingAfterARebuildFindsRoomForItsRow)
{
    for (int i = 0; i < 1000; ++i)
        Add(wxString::Format("%d", i).c_str(), "7A70-00000001", "lamp");
    m_List->RefreshList();
    const bxObjectWithProperties* const* rows = List().Rows().data();
    Add("2000", "7A70-00000002", "lamp arrived");
    EXPECT_EQ(List().GetItemCount(), 1001);
    EXPECT_EQ(List().Rows().data(), rows) << "the rows were moved for one more";
}

// The first column widens for an arriving text longer than any it was
// measured for, also after the list was rebuilt; a text no longer than
// those leaves the width the user gave it.
TEST_F(FilterListTest, TheFirstColumnWidensOnlyForALongerText)
{
    while (!m_List->GetColumnLabels().empty() && m_List->GetColumnLabels()[0] != "Message")
        m_List->DeleteColumn(0);
    ASSERT_FALSE(m_List->GetColumnLabels().empty());
    Add("1", "7A70-00000001", "a lamp note");
    struct Step {
        const char* Message;
        bool Rebuild; // the list is rebuilt and narrowed first
        bool Widens;
    };
    const Step steps[] = {{"a lamp note", true, false},
                          {"a much longer note about the lamp", false, true},
                          {"a short one", true, false},
                          {"a note longer than any before it, about the lamp", false, true}};
    int timestamp = 2;
    for (const Step& step : steps) {
        if (step.Rebuild) {
            m_List->RefreshList();
            List().SetColumnWidth(0, 40);
        }
        const int before = List().GetColumnWidth(0);
        Add(std::to_string(timestamp++).c_str(), "7A70-00000001", step.Message);
        if (step.Widens)
            EXPECT_GE(List().GetColumnWidth(0), List().GetTextExtent(step.Message).x) << step.Message;
        else
            EXPECT_EQ(List().GetColumnWidth(0), before) << step.Message;
    }
}

// A key typed into a long list is answered at once, also when no row
// begins with it and every row is looked at (the toolkit's own search
// formatted every cell of every row: seconds over a million rows).
TEST_F(FilterListTest, TypingIntoALongListIsAnsweredAtOnce)
{
    const int count = 300000;
    m_Pool.BeginUpdate();
    for (int i = 0; i < count; ++i)
        Add(std::to_string(1000000 + i).c_str(), "7A70-00000001", "lamp");
    m_Pool.EndUpdate();
    ASSERT_EQ(List().GetItemCount(), count);
    List().ClickRow(0, false, false);
    // The keys arrive at the window that holds the rows, as typed ones do.
    wxWindow* rows = nullptr;
    for (wxWindow* child : List().GetChildren())
        if (!rows || child->GetSize().y > rows->GetSize().y)
            rows = child;
    ASSERT_NE(rows, nullptr);
    auto type = [rows](char c) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = c;
        key.m_uniChar = static_cast<wxChar>(c);
        key.SetEventObject(rows);
        const auto start = std::chrono::steady_clock::now();
        rows->GetEventHandler()->ProcessEvent(key);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    EXPECT_LT(type('z'), 0.5) << "no row begins with z";
    EXPECT_EQ(List().GetSelectedRows(), std::vector<long>{0});
    EXPECT_LT(type('1'), 0.5);
    EXPECT_EQ(List().GetFocusedRow(), 1) << "the next row beginning with 1";
    EXPECT_EQ(List().GetSelectedRows(), std::vector<long>{1});
}

// Ctrl+A over a filtered list, then the filter cleared: the notes selected
// stay highlighted among all the others, at once. The toolkit looks up each
// highlighted row in a list it searches from the start; re-sorting the
// rows with 400,000 of a million highlighted took minutes.
TEST_F(FilterListTest, ClearingTheFilterAfterSelectingAllIsAnsweredAtOnce)
{
    const int count = 150000;
    m_Pool.BeginUpdate();
    for (int i = 0; i < count; ++i)
        Add(std::to_string(1000000 + i).c_str(), "7A70-00000001", i % 5 < 2 ? "lamp" : "fan");
    m_Pool.EndUpdate();
    ClickHeader(0);
    TypeFilter("lamp");
    m_List->GetFilterCombo()->ApplyTypedText();
    ASSERT_EQ(List().GetItemCount(), count * 2 / 5);
    List().SelectAllRows();
    TypeFilter("");
    const auto start = std::chrono::steady_clock::now();
    m_List->GetFilterCombo()->ApplyTypedText();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);
    ASSERT_EQ(List().GetItemCount(), count);
    EXPECT_EQ(static_cast<int>(List().GetSelectedRowCount()), count * 2 / 5);
    for (long row = 0; row < 20; ++row) {
        const auto* note = static_cast<qvEntry*>(List().GetObject(row));
        EXPECT_EQ(List().IsRowSelected(row), note->Message().GetUtf8() == "lamp") << "row " << row;
    }
    // The list follows every note it shows again, the hidden ones too.
    size_t followed = 0;
    for (bxObjectWithProperties* object : m_Pool.GetObjects())
        followed += object->HasReference(m_List);
    EXPECT_EQ(followed, static_cast<size_t>(count));

    // With those rows highlighted, what reads them is answered at once too:
    // a note arriving among them, and the rows a menu or Delete works on.
    auto timed = [](const std::function<void()>& work) {
        const auto begin = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    qvEntry* arriving = nullptr;
    EXPECT_LT(timed([&] { arriving = Add("1075000", "7A70-00000002", "arriving in the middle"); }), 1.0);
    ASSERT_EQ(List().GetItemCount(), count + 1);
    const long arrived = List().FindRow(arriving);
    EXPECT_FALSE(List().IsRowSelected(arrived));
    for (long row : {arrived - 2, arrived - 1, arrived + 1, arrived + 2}) {
        const auto* note = static_cast<qvEntry*>(List().GetObject(row));
        EXPECT_EQ(List().IsRowSelected(row), note->Message().GetUtf8() == "lamp") << "row " << row;
    }
    std::vector<long> rows;
    EXPECT_LT(timed([&] { rows = List().GetSelectedRows(); }), 1.0);
    std::vector<long> lampRows;
    for (long row = 0; row < List().GetItemCount(); ++row)
        if (static_cast<qvEntry*>(List().GetObject(row))->Message().GetUtf8() == "lamp")
            lampRows.push_back(row);
    EXPECT_EQ(rows, lampRows);

    // Delete, pressed in the list, takes exactly those notes.
    wxWindow* rowsWindow = nullptr;
    for (wxWindow* child : List().GetChildren())
        if (!rowsWindow || child->GetSize().y > rowsWindow->GetSize().y)
            rowsWindow = child;
    ASSERT_NE(rowsWindow, nullptr);
    wxKeyEvent press(wxEVT_KEY_DOWN);
    press.m_keyCode = WXK_DELETE;
    press.SetEventObject(rowsWindow);
    EXPECT_LT(timed([&] { rowsWindow->GetEventHandler()->ProcessEvent(press); }), 1.0);
    EXPECT_EQ(m_Pool.GetCount(), static_cast<size_t>(count + 1 - count * 2 / 5));
    EXPECT_EQ(List().GetItemCount(), count + 1 - count * 2 / 5);
    for (bxObjectWithProperties* object : m_Pool.GetObjects())
        if (static_cast<qvEntry*>(object)->Message().GetUtf8() == "lamp")
            ADD_FAILURE() << "a selected note is still there";
}

// A filter that cannot be read as meant is shown so at the field, in red
// with the reason, instead of as an empty list without a word.
TEST_F(FilterListTest, AFilterThatCannotBeReadIsShownRedWithItsReason)
{
    Add("1", "A", "lamp");
    bxFilterComboCtrl* filter = m_List->GetFilterCombo();
    wxTextCtrl* field = filter->GetTextCtrl();
    const wxColour normal = field->GetForegroundColour();
    struct Case {
        const char* Text;
        const char* Reason; // empty: it reads well
    } cases[] = {
        {"Datum>=2026-12-01", "no column \"Datum\""},
        {"Message=lamp", ""},
        {"Timestamp>=soon", "neither a number nor a date"},
        {"", ""},
    };
    for (const Case& c : cases) {
        TypeFilter(c.Text);
        filter->ApplyTypedText();
        const bool wrong = *c.Reason != '\0';
        EXPECT_EQ(filter->GetProblem().Find(c.Reason) != wxNOT_FOUND && !filter->GetProblem().empty(), wrong)
            << c.Text << ": " << filter->GetProblem();
        EXPECT_EQ(field->GetForegroundColour() == *wxRED, wrong) << c.Text;
        EXPECT_EQ(field->GetToolTipText().Find(c.Reason) != wxNOT_FOUND && !field->GetToolTipText().empty(), wrong)
            << c.Text;
    }
    EXPECT_EQ(field->GetForegroundColour(), normal);
}

TEST_F(FilterListTest, CompletionSuggestsAHeadingInGrey)
{
    bxFilterComboCtrl* filter = m_List->GetFilterCombo();
    TypeFilter("Mes");
    filter->ApplyTypedText();
    EXPECT_EQ(filter->GetTextCtrl()->GetValue(), "Message");
    EXPECT_EQ(filter->GetSuggestion(), "sage");
    EXPECT_EQ(filter->GetTypedLength(), 3);
    EXPECT_EQ(filter->GetTextCtrl()->GetInsertionPoint(), 3);
    wxTextAttr style;
    ASSERT_TRUE(filter->GetTextCtrl()->GetStyle(4, style));
    EXPECT_EQ(style.GetTextColour(), *wxLIGHT_GREY);
}

TEST_F(FilterListTest, HistoryKeepsTwentyMostRecentFirst)
{
    bxFilterComboCtrl* filter = m_List->GetFilterCombo();
    for (int i = 0; i < 21; ++i)
        filter->ChooseFromHistory(wxString::Format("filter %d", i));
    ASSERT_EQ(filter->GetHistory().size(), 20u);
    EXPECT_EQ(filter->GetHistory()[0], "filter 20");
    EXPECT_EQ(filter->GetHistory()[19], "filter 1");
    filter->ChooseFromHistory("filter 5");
    EXPECT_EQ(filter->GetHistory()[0], "filter 5");
    EXPECT_EQ(filter->GetHistory().size(), 20u);
}

TEST_F(FilterListTest, TheColumnChooserRemovesAndAppendsColumns)
{
    Add("1", "A", "m");
    std::unique_ptr<wxMenu> menu(m_List->MakeColumnMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 8u);
    EXPECT_TRUE(menu->IsChecked(bxFilterList::ID_FIRST_COLUMN_CHOICE + 1));
    wxCommandEvent choose(wxEVT_MENU, bxFilterList::ID_FIRST_COLUMN_CHOICE + 1); // UID
    m_List->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(List().GetColumnCount(), 7);
    EXPECT_EQ(m_List->GetColumnLabels().Index("UID"), wxNOT_FOUND);
    m_List->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(List().GetColumnCount(), 8);
    EXPECT_EQ(m_List->GetColumnLabels().Last(), "UID");
    EXPECT_EQ(List().GetItemText(0, 7), "A");
    // The removed heading is still offered for completion.
    EXPECT_NE(m_List->GetFilterCombo()->GetCandidates().Index("UID"), wxNOT_FOUND);
}

// Values changed elsewhere reach the grid at its next tick, however long it
// has been idle, for one shown note or several.
TEST_F(FilterListTest, TheGridShowsValuesChangedElsewhereAfterIdleTicks)
{
    qvEntry* a = Add("1", "A", "lamp");
    qvEntry* b = Add("2", "B", "lamp");
    int elsewhere = 0;
    const auto changeElsewhere = [&](qvEntry* entry, const char* message) {
        entry->Message().SetText(message);
        entry->NotifyReferences(bxEVT_PROPERTY_CHANGED, &elsewhere, -1, "GenericMessage");
    };
    const auto shownMessage = [&] {
        wxPGProperty* message = m_Grid->GetProperty("GenericMessage");
        return !message ? wxString("(none)") : message->IsValueUnspecified() ? wxString("<..>") : message->GetValueAsString();
    };
    // Each step selects one more note, lets the grid idle, then changes
    // that note elsewhere.
    struct Step {
        qvEntry* Selected;
        const char* ShownWhenIdle;
        const char* ShownAfterChange;
    };
    for (const Step& step : {Step{a, "lamp", "fan"}, Step{b, "<..>", "fan"}}) {
        step.Selected->SetSelected(true, true, 0);
        for (int tick = 0; tick < 3; ++tick)
            m_Grid->Tick();
        ASSERT_EQ(shownMessage(), step.ShownWhenIdle);
        changeElsewhere(step.Selected, "fan");
        m_Grid->Tick();
        EXPECT_EQ(shownMessage(), step.ShownAfterChange) << "after " << step.ShownWhenIdle;
    }
}

TEST_F(FilterListTest, RemoveTakesExactlyTheSelectedEntries)
{
    std::vector<qvEntry*> entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back(Add(wxString::Format("%d", i).c_str(), "U", "m"));
    for (int row : {1, 2, 4})
        List().ClickRow(row, true, false);
    m_Grid->Tick();
    wxCommandEvent remove(wxEVT_MENU, bxFilterList::ID_REMOVE);
    m_List->GetEventHandler()->ProcessEvent(remove);
    EXPECT_EQ(m_Pool.GetCount(), 3u);
    EXPECT_EQ(Column(0), (std::vector<wxString>{"0", "3", "5"}));
    EXPECT_TRUE(m_Grid->GetObjects().empty()) << "the grid let go of them first";
}

// Something else shown with the notes that has only their message: the
// grid shows the fields all of them have, "<..>" where they differ,
// whichever comes first.
class Remark : public bxObjectWithProperties
{
public:
    Remark(bxPropertyGrid* grid, const wxString& message) : bxObjectWithProperties(grid)
    {
        m_Generic.Init(this, "Generic");
        m_Message.Init(this, "Message", wxPG_LABEL, 0, message);
        AddProperty(&m_Generic);
        AddProperty(&m_Message);
    }
    bxCategoryProperty m_Generic;
    bxStringProperty m_Message;
};

TEST_F(FilterListTest, TheGridShowsOnlyTheFieldsEveryShownObjectHas)
{
    qvEntry* lamp = Add("1", "A", "lamp");
    qvEntry* alsoLamp = Add("2", "B", "lamp");
    struct Case
    {
        bool remarkFirst;
        const char* remark;
        bool messageDiffers;
    };
    for (const Case& c : {Case{false, "lamp", false}, Case{true, "lamp", false}, Case{false, "fan", true},
                          Case{true, "fan", true}}) {
        SCOPED_TRACE(std::string(c.remarkFirst ? "the remark first, " : "the notes first, ") + c.remark);
        Remark remark(m_Grid, c.remark);
        if (c.remarkFirst)
            remark.SetSelected(true, true, 0);
        lamp->SetSelected(true, true, 0);
        alsoLamp->SetSelected(true, true, 0);
        if (!c.remarkFirst)
            remark.SetSelected(true, true, 0);
        m_Grid->Tick();
        ASSERT_EQ(m_Grid->GetObjects().size(), 3u);
        wxPGProperty* message = m_Grid->GetProperty("GenericMessage");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->IsValueUnspecified(), c.messageDiffers);
        if (!c.messageDiffers) {
            EXPECT_EQ(message->GetValueAsString(), "lamp");
        }
        for (const char* notShared : {"GenericUID", "GenericTimestamp", "GenericShow"}) {
            wxPGProperty* field = m_Grid->GetProperty(notShared);
            EXPECT_TRUE(!field || !field->IsVisible()) << notShared;
        }
        remark.SetSelected(false, true, 0);
        lamp->SetSelected(false, true, 0);
        alsoLamp->SetSelected(false, true, 0);
        m_Grid->Tick();
    }
}

// The pool deselecting or clearing all of its notes, with every row
// selected: the rows change once, and the grid lets them go before they are
// deleted (one by one that was a change and a notice per note, and a
// fragmenting selection).
TEST_F(FilterListTest, APoolDeselectingOrClearingEverythingChangesTheRowsOnce)
{
    const int count = 100000;
    m_Pool.BeginUpdate();
    for (int i = 0; i < count; ++i)
        Add(std::to_string(1000000 + (i * 7919) % count).c_str(), "7A70-00000001", "lamp");
    m_Pool.EndUpdate();
    int changes = 0;
    List().Bind(bxEVT_LIST_SELECTION_CHANGED, [&changes](wxCommandEvent& event) {
        ++changes;
        event.Skip();
    });
    for (bool clear : {false, true}) {
        List().SelectAllRows();
        ASSERT_EQ(m_Grid->GetObjects().size(), static_cast<size_t>(count));
        changes = 0;
        const auto start = std::chrono::steady_clock::now();
        if (clear)
            m_Pool.Clear(true, true, true);
        else
            m_Pool.DeselectAll(true);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
        EXPECT_EQ(changes, 1) << (clear ? "clear" : "deselect");
        EXPECT_EQ(List().GetSelectedRowCount(), 0u);
        EXPECT_TRUE(m_Grid->GetObjects().empty());
    }
    EXPECT_EQ(List().GetItemCount(), 0);
}

// The note the keys move from stays so through a filter change that keeps
// it, wherever its row goes; Shift ranges then grow from it.
TEST_F(FilterListTest, TheFocusedNoteKeepsTheFocusThroughAFilterChange)
{
    for (int i = 0; i < 10; ++i)
        Add(std::to_string(100 + i).c_str(), "U", i % 2 ? "fan" : "lamp");
    List().ClickRow(6, false, false);
    const bxObjectWithProperties* focused = List().GetObject(6);
    TypeFilter("lamp");
    m_List->GetFilterCombo()->ApplyTypedText();
    ASSERT_EQ(List().GetItemCount(), 5);
    EXPECT_EQ(List().GetObject(List().GetFocusedRow()), focused);
    EXPECT_EQ(List().GetSelectedObjects(), std::vector<bxObjectWithProperties*>{const_cast<bxObjectWithProperties*>(focused)});
    List().ClickRow(4, false, true);
    EXPECT_EQ(List().GetSelectedRows(), (std::vector<long>{3, 4})) << "from the focused note's row 3 to row 4";
}

} // namespace
