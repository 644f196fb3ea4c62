/*
 * Reads from the start of a message whether a note opens a fault, closes it or leaves it alone,
 * and works out the state that follows. A caller feeds the mark of a message into the state step
 * and keeps the result, since nothing is stored here.
 */
#include "log/qvFaultState.h"

#include <cctype>

const char* const qvFIXED_WORD = "Fixed:";

namespace {

void SkipSpaces(std::string_view& text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
}

// Takes word off the front of text, in any case; false when it is not there.
bool TakeWord(std::string_view& text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    // The casts matter because tolower is undefined for negative values, which the bytes of UTF-8
    // letters can be where char is signed.
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    text.remove_prefix(word.size());
    return true;
}

// The words, then optional spaces and a colon.
bool StartsWithMarker(std::string_view text, std::initializer_list<std::string_view> words)
{
    // text is a copy of the view, so a failed try leaves the caller's message whole for the next
    // marker.
    SkipSpaces(text);
    for (std::string_view word : words) {
        if (!TakeWord(text, word))
            return false;
        SkipSpaces(text);
    }
    // "Fixed it: new lamp" fails here, because "it" stands where the colon must be; the note then
    // opens a fault.
    return !text.empty() && text.front() == ':';
}

} // namespace

qvFaultMark qvFaultMarkOf(std::string_view message)
{
    if (StartsWithMarker(message, {"fixed"}) || StartsWithMarker(message, {"replaced"}) ||
        StartsWithMarker(message, {"checked", "ok"}))
        return qvFaultMark::Closes;
    if (StartsWithMarker(message, {"info"}))
        return qvFaultMark::None;
    // A message of nothing but spaces and tabs says nothing about a fault.
    std::string_view rest = message;
    SkipSpaces(rest);
    return rest.empty() ? qvFaultMark::None : qvFaultMark::Opens;
}

const char* qvFaultStateText(qvFaultState state)
{
    switch (state) {
    case qvFaultState::Open:
        return "open";
    case qvFaultState::Fixed:
        return "fixed";
    case qvFaultState::NoFault:
        break;
    }
    return "no fault";
}

qvFaultState qvFaultStateAfter(qvFaultState state, qvFaultMark mark)
{
    switch (mark) {
    case qvFaultMark::Opens:
        return qvFaultState::Open;
    case qvFaultMark::Closes:
        return qvFaultState::Fixed;
    case qvFaultMark::None:
        break;
    }
    return state;
}
