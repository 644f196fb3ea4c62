/*
 * Decides which keys move the focus in a list and which row they lead to, with plain functions
 * that keep no state. The key code is first folded from the keypad's set into the ordinary one, so
 * the switches that follow name one set only.
 */
#include "Library/Controls/bxListSelectionRules.h"

#include <algorithm>
#include <wx/defs.h>

namespace {

// The keypad's keys come to the list as the others (GTK reports them apart
// only when they go down).
int WithoutKeypad(int keyCode)
{
    switch (keyCode) {
    case WXK_NUMPAD_UP:
        return WXK_UP;
    case WXK_NUMPAD_DOWN:
        return WXK_DOWN;
    case WXK_NUMPAD_PAGEUP:
        return WXK_PAGEUP;
    case WXK_NUMPAD_PAGEDOWN:
        return WXK_PAGEDOWN;
    case WXK_NUMPAD_HOME:
        return WXK_HOME;
    case WXK_NUMPAD_END:
        return WXK_END;
    default:
        return keyCode;
    }
}

} // namespace

bool bxIsEndKey(int keyCode)
{
    return WithoutKeypad(keyCode) == WXK_END;
}

bool bxIsRowMoveKey(int keyCode)
{
    switch (WithoutKeypad(keyCode)) {
    case WXK_UP:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_HOME:
    case WXK_END:
        return true;
    default:
        return false;
    }
}

long bxRowAfterKey(int keyCode, long current, long count, int pageRows)
{
    if (current < 0 || count <= 0)
        return -1;
    // A page step is one row less than pageRows: from row 5 with 10 rows in view, Page Down leads
    // to row 14, or to count - 1 if that is nearer. At either end a page key gives the current
    // row, not -1.
    const long pageStep = std::max(pageRows - 1, 0);
    switch (WithoutKeypad(keyCode)) {
    case WXK_UP:
        return current > 0 ? current - 1 : -1;
    case WXK_DOWN:
        return current < count - 1 ? current + 1 : -1;
    case WXK_PAGEUP:
        return std::max(current - pageStep, 0L);
    case WXK_PAGEDOWN:
        return std::min(current + pageStep, count - 1);
    case WXK_HOME:
        return 0;
    case WXK_END:
        return count - 1;
    default:
        return -1;
    }
}
