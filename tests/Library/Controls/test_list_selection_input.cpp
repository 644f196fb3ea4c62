// The list's selection as the user makes it: clicks, Ctrl+A, shift-clicks
// and filter changes through the X server; afterwards exactly the
// highlighted rows are selected, and the property grid shows those notes.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "Library/Controls/bxFilterList.h"
#include "Library/Collections/bxPool.h"
#include "Library/Controls/bxPropertyGrid.h"
#include "app/qvGlobals.h"
#include "app/qvMainFrame.h"
#include "log/qvEntry.h"
#include "log/qvLogFile.h"
#include "tests/gui_input.h"
#include "tests/gui_support.h"
#include "tests/screen_pixel.h"
#include "tests/test_support.h"

namespace {

using ObjectSet = std::set<const bxObjectWithProperties*>;

// Answers the removal question and keeps its text.
class AnswerRemoval : public wxExpectModalBase<wxMessageDialog, AnswerRemoval>
{
public:
    AnswerRemoval(int answer, wxString* question) : m_Answer(answer), m_Question(question) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_Question = dialog->GetMessage();
        return m_Answer;
    }

private:
    int m_Answer;
    wxString* m_Question;
};

class ListSelectionInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string log;
        for (int i = 0; i < Notes(); ++i)
            log += std::to_string(1000 + i) + "000,d,t,7A70-000000" + std::to_string(10 + i) + "," +
                   (i % 2 ? "fan noisy" : "lamp flickers") + ",s,1,u\n";
        WriteBytes(m_Folder.File("FixtureNotesLog.csv"), log);
        SetLastFile(m_Folder.File("FixtureNotesLog.csv"));
        m_Frame = new qvMainFrame();
        m_Frame->Show(true);
        m_Frame->OfferNewLogIfNone();
        ASSERT_TRUE(WaitFor([this] { return HasFocus(List()); }, 5000));
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        WaitFor([] { return g_MainFrame == nullptr; });
    }
    virtual int Notes() const { return 60; }
    bxBaseListPropertyGrid* List() const { return m_Frame->GetEntryPane()->GetList(); }

public:

    // Where a row's highlight is looked at, in the list's client area: at
    // the end of the first cell, where its text never reaches.
    bool PixelPointOfRow(long row, wxPoint& at) const
    {
        wxRect rect;
        if (!List()->GetItemRect(row, rect))
            return false;
        at = rect.GetPosition() + wxPoint(List()->GetColumnWidth(0) - 4, rect.height / 2);
        return true;
    }
    // As the list draws them: the row's background in the highlight colour.
    bool LooksHighlighted(long row) const
    {
        wxPoint at;
        if (!PixelPointOfRow(row, at))
            return false;
        const wxColour colour = ScreenPixel(List()->ClientToScreen(at));
        // The focused row's frame may be drawn over it: near enough.
        const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        return std::abs(colour.Red() - highlight.Red()) < 24 && std::abs(colour.Green() - highlight.Green()) < 24 &&
               std::abs(colour.Blue() - highlight.Blue()) < 24;
    }
    // The colour LooksHighlighted() judges, as text.
    std::string PixelOfRow(long row) const
    {
        wxPoint at;
        if (!PixelPointOfRow(row, at))
            return "nowhere";
        const wxColour colour = ScreenPixel(List()->ClientToScreen(at));
        return colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString() + " at " + std::to_string(at.x) + "," +
               std::to_string(at.y) + ", highlight " +
               wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT).GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
    }
    // What differs between the rows in view as the screen shows them and
    // the rows the list has selected: empty when they agree.
    std::string DrawnDifferently() const
    {
        const long top = List()->GetTopItem();
        const long end = std::min<long>(top + List()->GetCountPerPage(), List()->GetItemCount());
        for (long row = top; row < end; ++row)
            if (LooksHighlighted(row) != List()->IsRowSelected(row))
                return "row " + std::to_string(row) + (List()->IsRowSelected(row) ? " selected" : " not selected") +
                       " but drawn " + PixelOfRow(row);
        return {};
    }
    // As the list has them, row by row.
    ObjectSet Highlighted() const
    {
        ObjectSet rows;
        for (long row = 0; row < List()->GetItemCount(); ++row)
            if (List()->IsRowSelected(row))
                rows.insert(List()->GetObject(row));
        return rows;
    }
    static ObjectSet Selected()
    {
        ObjectSet objects;
        for (bxObjectWithProperties* object : g_Pool->GetObjects())
            if (object->IsSelected())
                objects.insert(object);
        return objects;
    }
    static ObjectSet InGrid()
    {
        const bxObjectList& shown = g_PropertyGrid->GetObjects();
        return ObjectSet(shown.begin(), shown.end());
    }
    long FocusedRow() const { return List()->GetFocusedRow(); }
    bool FocusedAt(long row) const { return FocusedRow() == row; }
    ObjectSet RowObjects(long first, long last) const
    {
        ObjectSet objects;
        for (long row = first; row <= last; ++row)
            objects.insert(List()->GetObject(row));
        return objects;
    }
    // Selection, highlight and grid agree and hold exactly expected.
    bool InStep(const ObjectSet& expected) const
    {
        return Highlighted() == expected && Selected() == expected && InGrid() == expected;
    }
    std::vector<std::string> ClickRow(long row, bool shift) const { return ClickRowWith(row, shift ? "shift" : ""); }
    std::vector<std::string> ClickRowWith(long row, const std::string& modifier) const
    {
        std::vector<std::string> args = PointAtRow(row);
        if (!modifier.empty())
            args.insert(args.end(), {"keydown", modifier, "click", "1", "keyup", modifier});
        else
            args.insert(args.end(), {"click", "1"});
        return args;
    }
    // A click as a hand makes it, the button down for a fifth of a second.
    std::vector<std::string> HoldClickRow(long row) const
    {
        std::vector<std::string> args = PointAtRow(row);
        args.insert(args.end(), {"mousedown", "1", "sleep", "0.2", "mouseup", "1"});
        return args;
    }
    std::vector<std::string> PointAtRow(long row) const
    {
        List()->EnsureVisible(row);
        wxRect rect;
        List()->GetItemRect(row, rect);
        const wxPoint p = List()->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2));
        return {"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y)};
    }

    TempFolder m_Folder;
    qvMainFrame* m_Frame = nullptr;
};

TEST_F(ListSelectionInputTest, ClicksCtrlAAndShiftRangesKeepRowsObjectsAndGridInStep)
{
    ObjectSet all = RowObjects(0, List()->GetItemCount() - 1);
    UserScript script;
    script.When("the list", [] { return true; }, [this] { return ClickRow(3, false); })
        .Key("row 3 alone", [&] { return InStep(RowObjects(3, 3)); }, "ctrl+a")
        .When("every row", [&] { return InStep(all); }, [this] { return ClickRow(5, false); })
        .When("row 5 alone after Ctrl+A", [&] { return InStep(RowObjects(5, 5)); },
              [this] { return ClickRow(9, true); });
    RunScript(script);
    EXPECT_TRUE(WaitFor([&] { return InStep(RowObjects(5, 9)); })) << "a shift range: rows 5 to 9";
    g_PropertyGrid->Tick();
    EXPECT_EQ(g_PropertyGrid->GetObjects().size(), 5u);

    // Ctrl+click takes one row out of the range, and puts another in.
    ObjectSet withoutSeven = RowObjects(5, 9);
    withoutSeven.erase(List()->GetObject(7));
    ObjectSet withTwelve = withoutSeven;
    withTwelve.insert(List()->GetObject(12));
    UserScript toggles;
    toggles.When("rows 5 to 9", [&] { return InStep(RowObjects(5, 9)); }, [this] { return ClickRowWith(7, "ctrl"); })
        .When("row 7 out", [&] { return InStep(withoutSeven); }, [this] { return ClickRowWith(12, "ctrl"); });
    RunScript(toggles);
    EXPECT_TRUE(WaitFor([&] { return InStep(withTwelve); })) << "row 12 in";
}

TEST_F(ListSelectionInputTest, AFilterChangeKeepsTheSelectedNotesThatStillPassAndNothingElse)
{
    UserScript script;
    script.When("the list", [] { return true; }, [this] { return ClickRow(10, false); })
        .When("row 10", [&] { return InStep(RowObjects(10, 10)); }, [this] { return ClickRow(19, true); });
    RunScript(script);
    ASSERT_TRUE(WaitFor([&] { return InStep(RowObjects(10, 19)); }));
    ObjectSet stillPassing;
    for (const bxObjectWithProperties* object : RowObjects(10, 19))
        if (static_cast<const qvEntry*>(object)->Message().GetValueAsString().Contains("lamp"))
            stillPassing.insert(object);
    ASSERT_EQ(stillPassing.size(), 5u);

    wxTextCtrl* filter = m_Frame->GetEntryPane()->GetFilterCombo()->GetTextCtrl();
    UserScript typing;
    typing.When("the filter field", [] { return true; }, [filter] { return ClickOn(filter); })
        .Type("the caret in the filter field", [filter] { return HasFocus(filter); }, "lamp", 30);
    RunScript(typing);
    EXPECT_TRUE(WaitFor([&] { return List()->GetItemCount() == 30 && InStep(stillPassing); }, 3000))
        << List()->GetItemCount() << " rows, " << Highlighted().size() << " highlighted, " << Selected().size()
        << " selected";
}

using Spans = std::vector<std::pair<long, long>>;

// A user's step: an input, and the rows highlighted afterwards.
struct GestureStep
{
    const char* what;
    std::function<std::vector<std::string>()> input;
    std::function<Spans()> expected;
};

// The list's own rules (those of file managers): a click selects a row
// alone, Ctrl+click turns it over, Shift+click and Shift with a move key
// select the rows from the anchor alone, Ctrl with a move key moves the
// focus only, Space turns the focused row over. After every step the
// highlighted rows, the notes selected and the grid agree, and the rows in
// view are drawn highlighted exactly where selected.
std::vector<GestureStep> Gestures(const ListSelectionInputTest& test, long rowCount, long page)
{
    const auto click = [&test](long row, const char* modifier) {
        return [&test, row, modifier] { return test.ClickRowWith(row, modifier); };
    };
    const auto key = [](const char* keys) {
        return [keys] { return std::vector<std::string>{"key", "--delay", "20", keys}; };
    };
    const auto spans = [](Spans s) { return [s] { return s; }; };
    const long pageEnd = 11 + page - 1;
    const long last = rowCount - 1;
    return {
        {"click on 10", click(10, ""), spans({{10, 10}})},
        {"Shift+Down", key("shift+Down"), spans({{10, 11}})},
        {"Shift+Down", key("shift+Down"), spans({{10, 12}})},
        {"Shift+Up", key("shift+Up"), spans({{10, 11}})},
        {"Shift+Up to the anchor", key("shift+Up"), spans({{10, 10}})},
        {"Shift+Up past the anchor", key("shift+Up"), spans({{9, 10}})},
        {"Ctrl+Down: the focus alone", key("ctrl+Down"), spans({{9, 10}})},
        {"Ctrl+Down again", key("ctrl+Down"), spans({{9, 10}})},
        {"Space turns 11 on", key("space"), spans({{9, 11}})},
        {"Shift+Page Down: the anchor's range alone", key("shift+Page_Down"), spans({{10, pageEnd}})},
        {"Shift+Home", key("shift+Home"), spans({{0, 10}})},
        {"Ctrl+click on 20", click(20, "ctrl"), spans({{0, 10}, {20, 20}})},
        {"Shift+click on 15: from the anchor 20, alone", click(15, "shift"), spans({{15, 20}})},
        {"Ctrl+Shift+click on 3 adds 3 to 20", click(3, "ctrl+shift"), spans({{3, 20}})},
        {"Ctrl+click on 8 takes it out", click(8, "ctrl"), spans({{3, 7}, {9, 20}})},
        {"Ctrl+A", key("ctrl+a"), spans({{0, last}})},
        {"click on 5 after Ctrl+A", click(5, ""), spans({{5, 5}})},
        {"Shift+End", key("shift+End"), spans({{5, last}})},
        {"Up from the keypad", key("KP_Up"), spans({{last - 1, last - 1}})},
        {"Shift+Up", key("shift+Up"), spans({{last - 2, last - 1}})},
    };
}

// inStep tells what differs from the expected rows, or nothing.
void RunGestures(const std::vector<GestureStep>& steps, const std::function<std::string(const Spans&)>& inStep)
{
    std::string problem;
    const auto check = [&problem, &inStep](const Spans& expected) {
        problem = inStep(expected);
        return problem.empty();
    };
    UserScript script;
    script.When("the list", [] { return true; }, steps.front().input);
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const Spans expected = steps[i].expected();
        script.When(steps[i].what, [expected, &check] { return check(expected); }, steps[i + 1].input);
    }
    // A gesture over a hundred thousand rows takes its time on a loaded
    // machine: the steps wait for their conditions, however long.
    RunScript(script, 60000);
    EXPECT_FALSE(script.TimedOut()) << problem;
    const Spans last = steps.back().expected();
    EXPECT_TRUE(WaitFor([&] { return check(last); }, 20000)) << steps.back().what << ": " << problem;
}

TEST_F(ListSelectionInputTest, GesturesSelectByTheListsOwnRules)
{
    const long page = List()->GetCountPerPage();
    ASSERT_GT(page, 2);
    ASSERT_LT(11 + page - 1, 59);
    RunGestures(Gestures(*this, List()->GetItemCount(), page), [this](const Spans& spans) {
        ObjectSet objects;
        for (const auto& [first, last] : spans)
            objects.merge(RowObjects(first, last));
        if (!InStep(objects))
            return std::to_string(Highlighted().size()) + " rows highlighted, " + std::to_string(Selected().size()) +
                   " notes selected, " + std::to_string(InGrid().size()) + " in the grid, " +
                   std::to_string(objects.size()) + " expected";
        return DrawnDifferently();
    });
}

// Typing into the list goes to the next row whose first cell (the
// timestamp, 1000000 + 1000 per row here) begins with what was typed: the
// same character again goes on to the next such row, a longer text narrows
// the search, and a character no row begins with changes nothing.
TEST_F(ListSelectionInputTest, TypingGoesToTheRowThatBeginsWithTheTypedText)
{
    ASSERT_EQ(List()->GetCellText(50, 0), "1050000");
    UserScript script;
    script.When("the list", [] { return true; }, [this] { return ClickRow(3, false); })
        .Key("row 3", [&] { return InStep(RowObjects(3, 3)); }, "1")
        .Key("row 4, the next beginning with 1", [&] { return InStep(RowObjects(4, 4)); }, "1")
        .Type("row 5", [&] { return InStep(RowObjects(5, 5)); }, "105", 30)
        .Key("row 50, the first beginning with 105", [&] { return InStep(RowObjects(50, 50)); }, "z");
    RunScript(script);
    // The z: still row 50, once the key has been handled.
    wxTheApp->Yield(true);
    EXPECT_TRUE(WaitFor([&] { return InStep(RowObjects(50, 50)); }));
    EXPECT_EQ(FocusedRow(), 50);
}

TEST_F(ListSelectionInputTest, DeleteAsksOnceNamingTheCountAndKeepsWhatItRemoves)
{
    UserScript select;
    select.When("the list", [] { return true; }, [this] { return ClickRow(2, false); })
        .When("row 2", [&] { return InStep(RowObjects(2, 2)); }, [this] { return ClickRow(4, true); });
    RunScript(select);
    ASSERT_TRUE(WaitFor([&] { return InStep(RowObjects(2, 4)); }));
    std::set<std::string> going;
    for (const bxObjectWithProperties* object : RowObjects(2, 4)) {
        std::string line;
        static_cast<const qvEntry*>(object)->AppendCsvLine(line);
        going.insert(line);
    }
    const std::string log = m_Folder.File("FixtureNotesLog.csv");
    const std::string removedFile = m_Folder.File("FixtureNotesLog.removed.csv");

    for (int answer : {wxID_NO, wxID_YES}) {
        wxString question;
        UserScript del;
        del.Key("the list with the keyboard", [this] { return HasFocus(List()); }, "Delete");
        wxTEST_DIALOG(RunScript(del); WaitFor([&] { return !question.empty(); }), AnswerRemoval(answer, &question));
        EXPECT_TRUE(question.StartsWith("Remove 3 notes from the log?")) << question;
        if (answer == wxID_NO) {
            EXPECT_EQ(g_Pool->GetCount(), 60u);
            EXPECT_TRUE(InStep(RowObjects(2, 4))) << "No changes nothing";
        }
    }
    EXPECT_TRUE(WaitFor([] { return g_Pool->GetCount() == 57u; }));
    EXPECT_EQ(List()->GetItemCount(), 57);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(InGrid().empty());
    // The log lost them, the file beside it has them, in the log's format.
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(log).find(*going.begin()) == std::string::npos; }));
    std::string kept = ReadBytes(removedFile);
    for (const std::string& line : going) {
        EXPECT_EQ(ReadBytes(log).find(line), std::string::npos);
        EXPECT_NE(kept.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 3);
}

class LargeListSelectionInputTest : public ListSelectionInputTest
{
protected:
    int Notes() const override { return 100000; }
    // The rows from first to last as the list has them, and their objects,
    // agree with expected (true for highlighted).
    void ExpectRows(long first, long last, const std::function<bool(long)>& expected) const
    {
        for (long row = first; row <= last; ++row) {
            EXPECT_EQ(List()->IsRowSelected(row), expected(row)) << "row " << row;
            EXPECT_EQ(List()->GetObject(row)->IsSelected(), expected(row)) << "note of row " << row;
        }
    }
    // The lamp notes, every even row, highlighted: Ctrl+A in the filtered
    // list, then the filter cleared.
    void HighlightEveryLampNote()
    {
        wxTextCtrl* filter = m_Frame->GetEntryPane()->GetFilterCombo()->GetTextCtrl();
        const int all = Notes();
        UserScript select;
        select.When("the filter field", [] { return true; }, [filter] { return ClickOn(filter); })
            .Type("the caret in the filter field", [filter] { return HasFocus(filter); }, "lamp", 30)
            .When("the lamp notes", [&] { return List()->GetItemCount() == all / 2; },
                  [this] { return ClickRow(1, false); })
            .Key("one lamp note", [&] { return static_cast<long>(List()->GetSelectedRowCount()) == 1; }, "ctrl+a")
            .When("every lamp note", [&] { return static_cast<long>(List()->GetSelectedRowCount()) == all / 2; },
                  [filter] { return ClickOn(filter); })
            .When("the filter field again", [filter] { return HasFocus(filter); },
                  std::vector<std::string>{"key", "--delay", "20", "ctrl+a", "BackSpace"});
        RunScript(select);
        ASSERT_TRUE(WaitFor([&] { return List()->GetItemCount() == all; }, 5000));
        ASSERT_EQ(static_cast<long>(List()->GetSelectedRowCount()), all / 2);
        ExpectRows(0, 20, IsLampRow);
    }
    static bool IsLampRow(long row) { return row % 2 == 0; }
    size_t SelectedNotes() const
    {
        size_t selected = 0;
        for (bxObjectWithProperties* object : g_Pool->GetObjects())
            selected += object->IsSelected();
        return selected;
    }
};

// Many rows highlighted but not all: the toolkit looks a row's highlight up
// in a list it searches from the start, so reading every row's highlight
// back after a click or a key took seconds here and minutes with a million
// notes.
TEST_F(LargeListSelectionInputTest, CtrlAndShiftClicksAmongManyHighlightedRowsAreAnsweredAtOnce)
{
    HighlightEveryLampNote();
    const int all = Notes();

    // Ctrl+click puts row 3 in; Ctrl+Shift+click adds rows 3 to 12.
    wxStopWatch clicks;
    UserScript toggles;
    toggles.When("the whole list", [] { return true; }, [this] { return ClickRowWith(3, "ctrl"); })
        .When("row 3 in", [&] { return List()->GetObject(3)->IsSelected(); }, [this] { return ClickRowWith(12, "ctrl+shift"); });
    RunScript(toggles);
    ASSERT_TRUE(WaitFor([&] { return List()->GetObject(11)->IsSelected(); }));
    // Whatever the clicks left to do is done by the time this comes back.
    wxTheApp->Yield(true);
    EXPECT_LT(clicks.Time(), 1500) << "ms for the two clicks";
    ExpectRows(0, 20, [&](long row) { return IsLampRow(row) || (row >= 3 && row <= 12); });
    EXPECT_EQ(static_cast<long>(List()->GetSelectedRowCount()), all / 2 + 5);
    EXPECT_EQ(SelectedNotes(), static_cast<size_t>(all / 2 + 5));
}

TEST_F(LargeListSelectionInputTest, KeysAmongManyHighlightedRowsAreAnsweredAtOnce)
{
    HighlightEveryLampNote();
    // From row 3, clicked with Ctrl: Ctrl+Shift+Down twice (rows 3 to 5
    // added), Ctrl+Down twice (the focus alone to row 7), Space (row 7 on),
    // and a letter no row begins with.
    const auto both = [this](long row, bool on) {
        return List()->IsRowSelected(row) == on && List()->GetObject(row)->IsSelected() == on;
    };
    wxStopWatch keys;
    UserScript script;
    script.When("the whole list", [] { return true; }, [this] { return ClickRowWith(3, "ctrl"); })
        .Key("row 3 in", [&] { return both(3, true); }, "ctrl+shift+Down")
        .Key("rows 3 to 4", [&] { return FocusedAt(4); }, "ctrl+shift+Down")
        .Key("rows 3 to 5", [&] { return FocusedAt(5) && both(5, true); }, "ctrl+Down")
        .Key("the focus on 6", [&] { return FocusedAt(6); }, "ctrl+Down")
        .Key("the focus on 7", [&] { return FocusedAt(7); }, "space")
        .Key("row 7 on", [&] { return both(7, true); }, "z");
    RunScript(script);
    wxTheApp->Yield(true);
    EXPECT_LT(keys.Time(), 2500) << "ms for a click and six keys, one by one";
    ExpectRows(0, 20, [](long row) { return IsLampRow(row) || row == 3 || row == 5 || row == 7; });
    EXPECT_EQ(FocusedRow(), 7);
    EXPECT_EQ(static_cast<long>(List()->GetSelectedRowCount()), Notes() / 2 + 3);
    EXPECT_EQ(SelectedNotes(), static_cast<size_t>(Notes() / 2 + 3));

    // A plain click on one of the highlighted rows leaves it alone.
    wxStopWatch click;
    UserScript hold;
    hold.When("the list", [] { return true; }, [this] { return HoldClickRow(6); });
    RunScript(hold);
    ASSERT_TRUE(WaitFor([&] { return static_cast<long>(List()->GetSelectedRowCount()) == 1 && SelectedNotes() == 1; }));
    wxTheApp->Yield(true);
    EXPECT_LT(click.Time(), 700) << "ms for a click held 200 ms";
    ExpectRows(0, 20, [](long row) { return row == 6; });
}

// The same gestures over 100,000 notes: every note of the range is
// compared, the rows by the list, the notes by themselves, and the grid.
TEST_F(LargeListSelectionInputTest, GesturesSelectByTheListsOwnRules)
{
    const long rowCount = List()->GetItemCount();
    ASSERT_EQ(rowCount, Notes());
    const std::vector<GestureStep> steps = Gestures(*this, rowCount, List()->GetCountPerPage());
    wxStopWatch watch;
    RunGestures(steps, [this](const Spans& spans) -> std::string {
        size_t expected = 0;
        for (const auto& [first, last] : spans)
            expected += static_cast<size_t>(last - first + 1);
        const std::string counts = std::to_string(List()->GetSelectedRowCount()) + " rows highlighted, " +
                                   std::to_string(g_PropertyGrid->GetObjects().size()) + " in the grid, " +
                                   std::to_string(expected) + " expected";
        if (List()->GetSelectedRowCount() != expected || g_PropertyGrid->GetObjects().size() != expected)
            return counts;
        for (const auto& [first, last] : spans)
            for (long row = first; row <= last; ++row)
                if (!List()->IsRowSelected(row) || !List()->GetObject(row)->IsSelected())
                    return "row " + std::to_string(row) + " or its note not selected; " + counts;
        const ObjectSet grid = InGrid();
        for (const auto& [first, last] : spans)
            for (long row = first; row <= last; ++row)
                if (!grid.count(List()->GetObject(row)))
                    return "the note of row " + std::to_string(row) + " not in the grid";
        if (SelectedNotes() != expected)
            return std::to_string(SelectedNotes()) + " notes selected; " + counts;
        return DrawnDifferently();
    });
    EXPECT_LT(watch.Time(), 20 * 1000) << "ms for " << steps.size() << " gestures";
}

} // namespace
