#ifndef BX_LIST_SELECTION_RULES_H
#define BX_LIST_SELECTION_RULES_H

// The keys that move the focus in a report list, and where they move it.

// Up, Down, Page Up, Page Down, Home and End, on the keypad too.
bool bxIsRowMoveKey(int keyCode);
bool bxIsEndKey(int keyCode);

// The row such a key moves the focus to, from row current of count rows
// with pageRows rows in view; -1 when it leads nowhere (Up on the first
// row, Down on the last).
long bxRowAfterKey(int keyCode, long current, long count, int pageRows);

#endif
