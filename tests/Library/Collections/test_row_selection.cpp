/*
 * Checks bxRowSelection, which keeps selected rows as inclusive ranges together with a focus row
 * and an anchor row, -1 standing for none. Each test sets the row count first, then drives the
 * selection through clicks, key moves or changes to the rows themselves. Most results are compared
 * as one line of text from Describe, so a wrong range, focus or anchor shows up in the same
 * failure; the large-list test compares the ranges directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Library/Collections/bxRowSelection.h"

namespace {

using Ranges = std::vector<bxRowSelection::Range>;

// Ranges come first, separated by spaces, and a single row is written as a range too: rows 3 and 6
// give "3-3 6-6 focus 6 anchor 6". With nothing selected the text begins with the space before
// "focus", which expected texts have to include.
std::string Describe(const bxRowSelection& selection)
{
    std::string text;
    for (const bxRowSelection::Range& range : selection.Ranges())
        text += (text.empty() ? "" : " ") + std::to_string(range.first) + "-" + std::to_string(range.last);
    return text + " focus " + std::to_string(selection.Focus()) + " anchor " + std::to_string(selection.Anchor());
}

// Steps a user takes on a list of ten rows, each followed by what is
// selected, where the focus is and where Shift ranges grow from.
struct Gesture
{
    const char* name;
    // In Click and MoveTo the second argument is Ctrl and the third is Shift.
    std::function<void(bxRowSelection&)> steps;
    const char* expected;
};

TEST(RowSelection, GesturesFollowTheRulesOfFileManagers)
{
    // Shift keeps the anchor and replaces the selection with the range from it, while Ctrl+Shift
    // adds that range. A Ctrl+click moves the anchor even when it deselects its row; Ctrl+Down and
    // Space leave it alone.
    const std::vector<Gesture> gestures = {
        {"click", [](bxRowSelection& s) { s.Click(3, false, false); }, "3-3 focus 3 anchor 3"},
        {"click, click", [](bxRowSelection& s) { s.Click(3, false, false), s.Click(6, false, false); },
         "6-6 focus 6 anchor 6"},
        {"click, Ctrl+click", [](bxRowSelection& s) { s.Click(3, false, false), s.Click(6, true, false); },
         "3-3 6-6 focus 6 anchor 6"},
        {"Ctrl+click turns a row over",
         [](bxRowSelection& s) { s.Click(3, false, false), s.Click(4, true, false), s.Click(3, true, false); },
         "4-4 focus 3 anchor 3"},
        {"Ctrl+click joins neighbours",
         [](bxRowSelection& s) { s.Click(3, false, false), s.Click(5, true, false), s.Click(4, true, false); },
         "3-5 focus 4 anchor 4"},
        {"Shift+click down", [](bxRowSelection& s) { s.Click(2, false, false), s.Click(5, false, true); },
         "2-5 focus 5 anchor 2"},
        {"Shift+click up, then down again past the anchor",
         [](bxRowSelection& s) { s.Click(5, false, false), s.Click(1, false, true), s.Click(8, false, true); },
         "5-8 focus 8 anchor 5"},
        {"Shift+click replaces a Ctrl selection",
         [](bxRowSelection& s) { s.Click(9, false, false), s.Click(2, true, false), s.Click(4, false, true); },
         "2-4 focus 4 anchor 2"},
        {"Ctrl+Shift+click adds a range",
         [](bxRowSelection& s) { s.Click(9, false, false), s.Click(2, true, false), s.Click(4, true, true); },
         "2-4 9-9 focus 4 anchor 2"},
        {"Shift+click without an anchor", [](bxRowSelection& s) { s.Click(4, false, true); },
         "4-4 focus 4 anchor 4"},
        {"Ctrl+A", [](bxRowSelection& s) { s.Click(4, false, false), s.SelectAll(); }, "0-9 focus 4 anchor 4"},
        {"Ctrl+A, click", [](bxRowSelection& s) { s.SelectAll(), s.Click(7, false, false); },
         "7-7 focus 7 anchor 7"},
        {"Ctrl+A, Ctrl+click", [](bxRowSelection& s) { s.SelectAll(), s.Click(7, true, false); },
         "0-6 8-9 focus 7 anchor 7"},
        {"Down", [](bxRowSelection& s) { s.Click(4, false, false), s.MoveTo(5, false, false); },
         "5-5 focus 5 anchor 5"},
        {"Shift+Down, Shift+Down, Shift+Up",
         [](bxRowSelection& s) {
             // The range is drawn anew from anchor 4 at each step, so it goes 4-5, 4-6 and shrinks
             // back to 4-5.
             s.Click(4, false, false), s.MoveTo(5, false, true), s.MoveTo(6, false, true), s.MoveTo(5, false, true);
         },
         "4-5 focus 5 anchor 4"},
        {"Shift+Down after Ctrl+A leaves the anchor's range",
         [](bxRowSelection& s) { s.Click(4, false, false), s.SelectAll(), s.MoveTo(5, false, true); },
         "4-5 focus 5 anchor 4"},
        {"Ctrl+Down moves the focus only",
         [](bxRowSelection& s) { s.Click(4, false, false), s.MoveTo(5, true, false), s.MoveTo(6, true, false); },
         "4-4 focus 6 anchor 4"},
        {"Ctrl+Down, Space", [](bxRowSelection& s) { s.Click(4, false, false), s.MoveTo(6, true, false), s.ToggleFocused(); },
         "4-4 6-6 focus 6 anchor 4"},
        {"Ctrl+Shift+End adds to the end",
         [](bxRowSelection& s) { s.Click(1, false, false), s.Click(4, true, false), s.MoveTo(9, true, true); },
         "1-1 4-9 focus 9 anchor 4"},
        {"a plain click off the rows", [](bxRowSelection& s) { s.SelectAll(), s.ClickOffRows(false, false); },
         " focus -1 anchor -1"},
        {"a Ctrl+click off the rows", [](bxRowSelection& s) { s.SelectAll(), s.ClickOffRows(true, false); },
         "0-9 focus -1 anchor -1"},
    };
    for (const Gesture& gesture : gestures) {
        // A new selection for each gesture keeps focus and anchor from leaking into the next one.
        bxRowSelection selection;
        selection.SetRowCount(10);
        gesture.steps(selection);
        EXPECT_EQ(Describe(selection), gesture.expected) << gesture.name;
        // Counting row by row checks that IsSelected and SelectedCount agree with each other,
        // which the text from Describe does not cover.
        size_t counted = 0;
        for (size_t row = 0; row < 10; ++row)
            counted += selection.IsSelected(row);
        EXPECT_EQ(selection.SelectedCount(), counted) << gesture.name;
    }
}

TEST(RowSelection, SelectionStaysWithItsRowsWhenRowsComeAndGo)
{
    bxRowSelection selection;
    selection.SetRowCount(10);
    selection.Click(2, false, false);
    selection.Click(5, false, true); // 2-5, focus 5
    selection.InsertRows(4, 2);      // two rows inside the range: not selected
    EXPECT_EQ(Describe(selection), "2-3 6-7 focus 7 anchor 2");
    selection.InsertRows(0, 1);
    EXPECT_EQ(Describe(selection), "3-4 7-8 focus 8 anchor 3");
    selection.RemoveRow(5); // an unselected row between: the ranges join
    selection.RemoveRow(5);
    EXPECT_EQ(Describe(selection), "3-6 focus 6 anchor 3");
    // Focus moves up with its row from 6 to 5, but the anchor has no row left to follow and
    // becomes -1.
    selection.RemoveRow(3); // the anchor's row goes
    EXPECT_EQ(Describe(selection), "3-5 focus 5 anchor -1");
    EXPECT_EQ(selection.SelectedCount(), 3u);
    // 10 rows, plus 2 and 1 inserted, minus 3 removed.
    EXPECT_EQ(selection.RowCount(), 10u);
    // Only rows 0 to 3 remain: 3-5 is cut to 3-3, and the focus falls back from 5 to the last row.
    selection.SetRowCount(4);
    EXPECT_EQ(Describe(selection), "3-3 focus 3 anchor -1");
}

TEST(RowSelection, ReorderCarriesSelectionFocusAndAnchorToTheNewPlaces)
{
    bxRowSelection selection;
    selection.SetRowCount(6);
    selection.Click(1, false, false);
    selection.Click(2, false, true); // 1-2, anchor 1, focus 2
    // Reversed: the row previously at 5 is now at 0, and so on.
    selection.Reorder(std::vector<uint32_t>{5, 4, 3, 2, 1, 0});
    EXPECT_EQ(Describe(selection), "3-4 focus 3 anchor 4");
    selection.SelectAll();
    selection.Reorder(std::vector<uint32_t>{1, 0, 2, 3, 5, 4});
    EXPECT_TRUE(selection.AllSelected());
}

TEST(RowSelection, ManyRowsCostRangesNotRows)
{
    bxRowSelection selection;
    selection.SetRowCount(1000000);
    selection.SelectAll();
    EXPECT_EQ(selection.Ranges().size(), 1u);
    selection.Click(500000, true, false);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(selection.Ranges(), (Ranges{{0, 499999}, {500001, 999999}}));
    EXPECT_EQ(selection.SelectedCount(), 999999u);
    // The Ctrl+click deselected row 500000 but left the anchor there, so the Shift range starts
    // with that row and drops 0-499999.
    selection.MoveTo(999999, false, true);
    EXPECT_EQ(selection.Ranges(), (Ranges{{500000, 999999}}));
    // Single row numbers are joined into ranges where they are consecutive.
    selection.Assign({1, 2, 3, 7, 8, 999999});
    EXPECT_EQ(selection.Ranges(), (Ranges{{1, 3}, {7, 8}, {999999, 999999}}));
}

} // namespace
