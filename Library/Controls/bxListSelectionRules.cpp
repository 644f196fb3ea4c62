#include "Library/Controls/bxListSelectionRules.h"

#include <algorithm>
#include <wx/defs.h>

namespace {

bxRowSpan Between(long a, long b) { return {std::min(a, b), std::max(a, b)}; }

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

bxHighlightChange bxExtendSelection(long anchor, long from, long to)
{
    bxHighlightChange change;
    // Moving away from the anchor, on its side: the span grows to `to`.
    if ((to < from && from <= anchor) || (to > from && from >= anchor)) {
        change.on = Between(anchor, to);
    }
    // Moving back towards the anchor: the rows left behind go, `to` stays.
    else if ((from < to && to <= anchor) || (from > to && to >= anchor)) {
        change.off = Between(from, to < from ? to + 1 : to - 1);
    }
    // Across the anchor: the old side goes (the anchor stays), the new side
    // comes.
    else if ((from < anchor && anchor < to) || (to < anchor && anchor < from)) {
        change.off = Between(from, from < anchor ? anchor - 1 : anchor + 1);
        change.on = Between(anchor, to);
    }
    return change;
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
