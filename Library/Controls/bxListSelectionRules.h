#ifndef BX_LIST_SELECTION_RULES_H
#define BX_LIST_SELECTION_RULES_H

// How the toolkit's own list (the generic one of wxWidgets 3.2, which GTK
// uses) changes its highlighted rows for a navigation key and for a
// Shift+click, worked out beforehand. The list's objects follow from this
// instead of reading every row's highlight back: the toolkit looks a row up
// in a list of highlighted rows it searches from the start, so with many
// rows highlighted but not all, reading them all back takes minutes.

// Rows first to last; empty when last < first.
struct bxRowSpan
{
    long first = 0;
    long last = -1;
    bool Empty() const { return last < first; }
};

struct bxHighlightChange
{
    bxRowSpan on;
    bxRowSpan off;
};

// Shift with a move of the focus from row `from` to row `to`: the rows from
// the anchor to `from` become the rows from the anchor to `to`. Rows outside
// both stay as they are.
bxHighlightChange bxExtendSelection(long anchor, long from, long to);

// Up, Down, Page Up, Page Down, Home and End, on the keypad too (the keys
// that move the focus in a report list).
bool bxIsRowMoveKey(int keyCode);

// The row such a key moves the focus to, from row current of count rows
// with pageRows rows in view; -1 when the toolkit does nothing with it (Up
// on the first row, Down on the last).
long bxRowAfterKey(int keyCode, long current, long count, int pageRows);

#endif
