// The list's order and layout as a user relies on them: arriving notes in
// their sorted place, the sort arrow, and the layout surviving a restart.
#include <gtest/gtest.h>

#include <memory>
#include <wx/clipbrd.h>
#include <wx/config.h>
#include <wx/prntbase.h>
#include <wx/textctrl.h>

#include "Library/Controls/bxFilterComboCtrl.h"
#include "Library/Controls/bxFilterList.h"
#include "Library/Collections/bxPool.h"
#include "app/qvConfig.h"
#include "app/qvGlobals.h"
#include "app/qvMainFrame.h"
#include "log/qvEntry.h"
#include "log/qvLogFile.h"
#include "tests/gui_input.h"
#include "tests/gui_support.h"
#include "tests/test_support.h"

namespace {

// Runs each test against a real main window on a three-note log, with the stored list layout wiped
// before and after, so no test sees columns, sorting or filter history left by another.
class ListLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window takes its layout from the config store, so this must come before Start.
        ForgetLayout();
        // The rows are deliberately out of time order (2000000, 1000000, 3000000), so a list that
        // merely kept file order would differ from a sorted one.
        WriteBytes(m_Folder.File("FixtureNotesLog.csv"),
                   "2000000,d,t,7A70-00000002,b,s,1,u\n1000000,d,t,7A70-00000001,a,s,1,u\n"
                   "3000000,d,t,7A70-00000003,c,s,1,u\n");
        SetLastFile(m_Folder.File("FixtureNotesLog.csv"));
        Start();
    }
    void TearDown() override
    {
        // The window has to be gone before the layout is deleted. The restart test shows that the
        // layout is in the store once Stop returns, so deleting it first could let the closing
        // window write it back.
        Stop();
        ForgetLayout();
    }
    void Start()
    {
        m_Frame = new qvMainFrame();
        m_Frame->Show(true);
        m_Frame->OfferNewLogIfNone();
        // A failing ASSERT leaves only Start. When that happens inside SetUp the test body is
        // skipped, but a test that calls Start itself carries on.
        ASSERT_TRUE(WaitFor([this] { return HasFocus(List()); }, 5000));
    }
    void Stop()
    {
        // Makes a second Stop harmless, for instance when TearDown follows a test that ended
        // between its own Stop and Start.
        if (!m_Frame)
            return;
        m_Frame->Destroy();
        // Destroying a top-level window is deferred to the event loop, so the global is watched
        // until the frame is really gone. Another frame must not be built before that.
        WaitFor([] { return g_MainFrame == nullptr; });
        m_Frame = nullptr;
    }
    static void ForgetLayout()
    {
        std::unique_ptr<wxConfigBase> config(qvCreateConfigStore());
        // Removes the whole group with everything beneath it. Other settings, such as the last
        // file, stay.
        config->DeleteGroup("/EntryList");
        config->Flush();
    }
    bxBaseListPropertyGrid* List() const { return m_Frame->GetEntryPane()->GetList(); }
    wxString Cell(long row, const wxString& label) const
    {
        // Looked up by label on each call, because hiding a column shifts the indexes of those
        // after it. A hidden column gives an empty string, and the row must exist.
        const int column = m_Frame->GetEntryPane()->GetColumnLabels().Index(label);
        return column == wxNOT_FOUND ? wxString() : List()->GetItemText(row, column);
    }
    // A click on a column's header, where the user clicks it.
    std::vector<std::string> ClickHeader(const wxString& label) const
    {
        // The label must belong to a column that is shown, since the result is used as a column
        // index unchecked. The widths of the columns before it are added up, then half its own:
        // with widths 100, 80 and 120, the third header is clicked at x = 100 + 80 + 60 = 240.
        // Horizontal scrolling is not taken into account.
        const int column = m_Frame->GetEntryPane()->GetColumnLabels().Index(label);
        int x = 0;
        for (int i = 0; i < column; ++i)
            x += List()->GetColumnWidth(i);
        const wxPoint p = List()->GetScreenPosition() + wxPoint(x + List()->GetColumnWidth(column) / 2, 10);
        // Arguments for xdotool. With --sync the click waits until the pointer has arrived.
        return {"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y), "click", "1"};
    }
    // Adds a second note for 7A70-00000002, puts the pointer on the first one's row, and appends
    // afterMove to the same xdotool call. The gesture must set the UID filter, leave exactly those
    // two notes and put the filter in the history.
    void ExpectGestureShowsTheNotesOfTheFixture(const std::vector<std::string>& afterMove);
    // The UID is one that no note in the fixture log carries; a test that needs a match overwrites
    // it. The tests hand the pointer to AddNewEntry and do not delete it themselves.
    static qvEntry* Note(const char* timestamp, const char* message)
    {
        auto* note = new qvEntry();
        note->Timestamp().SetText(timestamp);
        note->UID().SetText("7A70-00000009");
        note->Message().SetText(message);
        return note;
    }

    // Destroyed with the test object, so after TearDown has closed the window that uses the log
    // inside it.
    TempFolder m_Folder;
    qvMainFrame* m_Frame = nullptr;
};

TEST_F(ListLayoutTest, ANoteArrivingInASortedListGoesToItsPlaceAndTheArrowShowsTheOrder)
{
    const int timestampColumn = m_Frame->GetEntryPane()->GetColumnLabels().Index("Timestamp");
    EXPECT_EQ(List()->GetSortIndicator(), List()->GetSortColumn());
    // Newest first: one click on the Timestamp header.
    UserScript click;
    click.When("the header", [] { return true; }, [this] { return ClickHeader("Timestamp"); });
    RunScript(click);
    // The list starts sorted by time, oldest first, so one click on that same column only reverses
    // it. Seeing 3000000 on top proves the new order is in force before notes are added.
    ASSERT_TRUE(WaitFor([&] { return Cell(0, "Timestamp") == "3000000"; }));
    EXPECT_EQ(List()->GetSortIndicator(), timestampColumn);
    EXPECT_FALSE(List()->IsAscendingSortIndicator());

    // The three notes cover each kind of place: above the top row, between 2000000 and 1000000,
    // and below the last row.
    m_Frame->AddNewEntry(Note("9000000", "newest"));
    m_Frame->AddNewEntry(Note("1500000", "in between"));
    m_Frame->AddNewEntry(Note("500000", "oldest"));
    ASSERT_EQ(List()->GetItemCount(), 6);
    // This order is numeric. Compared as text, "500000" would sort above "3000000" and land in the
    // second row instead of the last.
    const char* expected[] = {"9000000", "3000000", "2000000", "1500000", "1000000", "500000"};
    for (long row = 0; row < 6; ++row)
        EXPECT_EQ(Cell(row, "Timestamp"), expected[row]) << "row " << row;

    // Hiding another column keeps the sort column; showing it again too.
    wxCommandEvent hide(wxEVT_MENU, bxFilterList::ID_FIRST_COLUMN_CHOICE +
                                        m_Frame->GetEntryPane()->GetAvailableLabels().Index("UID"));
    // The command id counts from the column's place among all available labels, not the shown
    // ones, so it stays valid while the column is hidden. The same event therefore toggles the
    // column back further down.
    m_Frame->GetEntryPane()->GetEventHandler()->ProcessEvent(hide);
    EXPECT_EQ(m_Frame->GetEntryPane()->GetColumnLabels().Index("UID"), wxNOT_FOUND);
    // Compared by label, because the sort column's index may change when a column before it
    // disappears.
    EXPECT_EQ(m_Frame->GetEntryPane()->GetColumnLabels()[List()->GetSortColumn()], "Timestamp");
    EXPECT_EQ(Cell(0, "Timestamp"), "9000000");
    m_Frame->GetEntryPane()->GetEventHandler()->ProcessEvent(hide);
    EXPECT_EQ(m_Frame->GetEntryPane()->GetColumnLabels()[List()->GetSortColumn()], "Timestamp");
    EXPECT_FALSE(List()->IsSortAscending());
}

TEST_F(ListLayoutTest, ColumnsWidthsSortAndFilterHistorySurviveARestart)
{
    const int uidWidth = List()->GetColumnWidth(m_Frame->GetEntryPane()->GetColumnLabels().Index("UID"));
    EXPECT_GE(uidWidth, List()->GetTextExtent("7A70-FFFFFF00").x) << "a whole UID fits";
    wxCommandEvent hide(wxEVT_MENU, bxFilterList::ID_FIRST_COLUMN_CHOICE +
                                        m_Frame->GetEntryPane()->GetAvailableLabels().Index("Show"));
    m_Frame->GetEntryPane()->GetEventHandler()->ProcessEvent(hide);
    // Taken after Show is hidden, since that can move the column.
    const int messageColumn = m_Frame->GetEntryPane()->GetColumnLabels().Index("Message");
    List()->SetColumnWidth(messageColumn, 333);
    wxTextCtrl* filter = m_Frame->GetEntryPane()->GetFilterCombo()->GetTextCtrl();
    UserScript user;
    // Typing waits until the filter field has the focus, otherwise the keys would go to the list.
    // The newline ends the entry, and the wait below looks for the text in the history.
    user.When("the UID header", [] { return true; }, [this] { return ClickHeader("UID"); })
        .When("the filter field", [] { return true; }, [filter] { return ClickOn(filter); })
        .Type("the caret in the filter", [filter] { return HasFocus(filter); }, "lamp\n", 30);
    RunScript(user);
    ASSERT_TRUE(WaitFor([this] { return m_Frame->GetEntryPane()->GetFilterCombo()->GetHistory().Index("lamp") !=
                                        wxNOT_FOUND; }))
        << "[" << filter->GetValue() << "]";
    // Copied into locals, because the window they come from is destroyed by Stop.
    const wxArrayString columns = m_Frame->GetEntryPane()->GetColumnLabels();
    const bool ascending = List()->IsSortAscending();

    // Unlike TearDown followed by SetUp, this pair leaves the stored layout in place, so the new
    // window can pick it up.
    Stop();
    Start();
    EXPECT_EQ(m_Frame->GetEntryPane()->GetColumnLabels(), columns);
    EXPECT_EQ(List()->GetColumnWidth(m_Frame->GetEntryPane()->GetColumnLabels().Index("Message")), 333);
    EXPECT_EQ(m_Frame->GetEntryPane()->GetColumnLabels()[List()->GetSortColumn()], "UID");
    EXPECT_EQ(List()->IsSortAscending(), ascending);
    EXPECT_EQ(List()->GetSortIndicator(), List()->GetSortColumn());
    EXPECT_NE(m_Frame->GetEntryPane()->GetFilterCombo()->GetHistory().Index("lamp"), wxNOT_FOUND);
}

TEST_F(ListLayoutTest, ALongMultiLineNoteIsOneRowReadableWholeAndCopiedAsCsv)
{
    // Comma, quotes and line breaks each force quoting in CSV, and the 400 letters make the text
    // far longer than a cell.
    const wxString message = "line one, with a comma\nline two \"quoted\"\n" + wxString('x', 400);
    qvEntry* note = Note("4000000", "");
    note->Message().SetText(message);
    m_Frame->AddNewEntry(note);
    // The list is sorted, so the row is looked up rather than assumed.
    const long row = List()->FindRow(note);
    ASSERT_NE(row, -1);
    const int messageColumn = m_Frame->GetEntryPane()->GetColumnLabels().Index("Message");
    const wxString cell = List()->GetItemText(row, messageColumn);
    EXPECT_FALSE(cell.Contains("\n")) << "one row";
    // The bytes E2 8F 8E are U+23CE, the return symbol shown in place of a line break. Only the
    // start is compared, as the cell need not hold the whole text; GetCellText must.
    EXPECT_TRUE(cell.StartsWith(wxString::FromUTF8("line one, with a comma\xE2\x8F\x8Eline two"))) << cell;
    EXPECT_EQ(List()->GetCellText(row, messageColumn), message) << "the tooltip's text is whole";

    wxRect rect;
    List()->GetItemRect(row, rect);
    UserScript user;
    // Ctrl+C is sent only after the click has selected the note, so the copy cannot run on an
    // empty selection.
    user.When("the row", [] { return true; },
              [&] {
                  const wxPoint p = List()->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2));
                  return std::vector<std::string>{"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y),
                                                  "click", "1"};
              })
        .Key("the note selected", [note] { return note->IsSelected(); }, "ctrl+c")
        .When("the pointer away from the list", [] { return true; },
              std::vector<std::string>{"mousemove", "--sync", "5", "5"});
    RunScript(user);
    EXPECT_TRUE(WaitFor([&] { return m_Frame->GetNoteText()->GetValue() == message; }))
        << "the note pane shows it whole";
    std::string line;
    // The expected line comes from the note's own CSV writer, so this checks that the copy equals
    // the log's header and line, not how the line is formatted.
    note->AppendCsvLine(line);
    wxString copied;
    // Another program may hold the clipboard for a moment, and the copied text may arrive late. A
    // failed Open or an empty text just means another try, and each successful Open is paired with
    // a Close.
    ASSERT_TRUE(WaitFor([&] {
        if (!wxTheClipboard->Open())
            return false;
        wxTextDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
            wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        copied = data.GetText();
        return !copied.empty();
    }));
    EXPECT_EQ(copied, wxString::FromUTF8((std::string(qvLOG_HEADER) + "\n" + line).c_str()));
}

// One xdotool run per gesture: the context menu holds the pointer while it
// is open, so its keys go in the same run as the click that opens it.
void ListLayoutTest::ExpectGestureShowsTheNotesOfTheFixture(const std::vector<std::string>& afterMove)
{
    // Shares its UID with note "b", so the filter must keep two of the four rows; a filter that
    // matched only the clicked note would leave one.
    qvEntry* later = Note("4000000", "b again");
    later->UID().SetText("7A70-00000002");
    m_Frame->AddNewEntry(later);
    const long row = 1; // sorted by time: the note "b" of 7A70-00000002
    // Guards the fixed row number: in another sort order the gesture would hit a different note.
    ASSERT_EQ(Cell(row, "UID"), "7A70-00000002");
    ASSERT_EQ(List()->GetRowCount(), 4u);
    wxRect rect;
    List()->GetItemRect(row, rect);
    UserScript user;
    user.When("the row", [] { return true; }, [&] {
        const wxPoint p = List()->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2));
        // From elsewhere: a synchronous move to where the pointer already is
        // would wait for a motion that never comes.
        std::vector<std::string> args = {"mousemove", "1", "1", "mousemove", "--sync", std::to_string(p.x),
                                         std::to_string(p.y)};
        args.insert(args.end(), afterMove.begin(), afterMove.end());
        return args;
    });
    RunScript(user);
    bxFilterComboCtrl* filter = m_Frame->GetEntryPane()->GetFilterCombo();
    EXPECT_TRUE(WaitFor([&] { return List()->GetRowCount() == 2; }));
    EXPECT_EQ(filter->GetTextCtrl()->GetValue(), "UID==7A70-00000002");
    EXPECT_EQ(Cell(0, "Message"), "b");
    EXPECT_EQ(Cell(1, "Message"), "b again");
    ASSERT_FALSE(filter->GetHistory().empty());
    EXPECT_EQ(filter->GetHistory()[0], "UID==7A70-00000002");
}

TEST_F(ListLayoutTest, ADoubleClickOnARowShowsTheNotesOfThatFixture)
{
    // Both clicks belong to one command, close enough together to count as a double click.
    ExpectGestureShowsTheNotesOfTheFixture({"click", "--repeat", "2", "1"});
}

// Button 3 opens the menu, the pauses give it time to appear, and Up with nothing highlighted goes
// to the bottom item.
TEST_F(ListLayoutTest, TheRowsContextMenuShowsTheNotesOfThatFixture)
{
    // Its last item.
    ExpectGestureShowsTheNotesOfTheFixture({"click", "3", "sleep", "1", "key", "Up", "sleep", "0.3", "key", "Return"});
}

TEST_F(ListLayoutTest, ExportWritesTheShownNotesInTheShownOrderAndColumns)
{
    // The log is replaced while no window has it open; Start then reads the new content, as the
    // last-file setting still names it.
    Stop();
    // Three messages contain "lamp", one of them as "Lampe", so the match has to ignore case;
    // "gobo stuck" must drop out. The others bring umlauts, a leading equals sign that a
    // spreadsheet takes for a formula, and a quoted line break.
    WriteBytes(m_Folder.File("FixtureNotesLog.csv"),
               "1000000,1970-01-01,00:16:40,7A70-00000001,Lampe flackert – Bühne Süd,Tour,3,@ann\n"
               "2000000,1970-01-01,00:33:20,7A70-00000002,gobo stuck,Tour,5,bob\n"
               "3000000,1970-01-01,00:50:00,7A70-00000003,=lamp(1)+1,Tour,7,ann\n"
               "4000000,1970-01-01,01:06:40,7A70-00000004,\"lamp, flickers \"\"badly\"\"\nsince Tuesday\",Tour,12,Jürgen\n");
    Start();
    // Only the notes about lamps, newest first, without the UID and Show
    // columns.
    bxFilterList* pane = m_Frame->GetEntryPane();
    for (const char* hidden : {"UID", "Show"}) {
        wxCommandEvent hide(wxEVT_MENU, bxFilterList::ID_FIRST_COLUMN_CHOICE + pane->GetAvailableLabels().Index(hidden));
        pane->GetEventHandler()->ProcessEvent(hide);
    }
    wxTextCtrl* filter = pane->GetFilterCombo()->GetTextCtrl();
    UserScript user;
    // The header is clicked only once the filter has cut the list to three rows, so sorting never
    // runs on the unfiltered list.
    user.When("the filter field", [] { return true; }, [filter] { return ClickOn(filter); })
        .Type("the caret in the filter", [filter] { return HasFocus(filter); }, "lamp\n", 30)
        .When("the Timestamp header", [this] { return List()->GetRowCount() == 3; },
              [this] { return ClickHeader("Timestamp"); });
    RunScript(user);
    ASSERT_TRUE(WaitFor([this] { return Cell(0, "Timestamp") == "4000000"; })) << "newest first";
    const std::string csv = m_Folder.File("shown.csv");
    ASSERT_TRUE(m_Frame->ExportTo(csv));
    // Compared byte for byte, so encoding, quoting and line ends count as well as order and
    // columns.
    EXPECT_EQ(ReadBytes(csv), ReadBytes(QV_EXPECTED_DIR "/shown_notes.csv"));
}

TEST_F(ListLayoutTest, PrintPreviewShowsTheReportOfTheShownNotes)
{
    // Builds the report without opening a window. Each fixture has its UID as a heading.
    const wxString html = m_Frame->ShownReportHtml();
    EXPECT_TRUE(html.Contains("<h2>7A70-00000001</h2>"));
    EXPECT_TRUE(html.Contains("<h2>7A70-00000003</h2>"));
    // File > Print Preview, from the keyboard.
    UserScript user;
    // Alt+F opens the File menu and V is the access key of Print Preview. The delay lets the menu
    // open between the two keys.
    user.When("the window", [] { return true; }, std::vector<std::string>{"key", "--delay", "400", "alt+f", "v"});
    RunScript(user);
    wxPreviewFrame* frame = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        frame = FindShownWindow<wxPreviewFrame>();
        return frame != nullptr;
    }, 5000));
    wxPrintPreviewBase* printPreview = nullptr;
    // The preview object is reached through the control bar, found by type among the frame's
    // children.
    for (wxWindow* child : frame->GetChildren())
        if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child))
            printPreview = bar->GetPrintPreview();
    ASSERT_NE(printPreview, nullptr);
    EXPECT_TRUE(printPreview->IsOk());
    EXPECT_GE(printPreview->GetMaxPage(), 1);
    // Forced, so the close cannot be vetoed. The wait below keeps TearDown from running while the
    // preview still exists.
    frame->Close(true);
    EXPECT_TRUE(WaitFor([] { return FindShownWindow<wxPreviewFrame>() == nullptr; }));
}

} // namespace
