#include "log/qvFaultState.h"
#include "log/qvText.h"

const char* const qvFIXED_WORD = "Fixed:";

namespace {

void SkipSpaces(std::string_view& text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
}

// The marker words are ASCII: no locale is asked, a million times over.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Takes word (lower case) off the front of text, in any case; false when
// it is not there.
bool TakeWord(std::string_view& text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (AsciiLower(text[i]) != word[i])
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
    std::string_view rest = message;
    SkipSpaces(rest);
    if (rest.empty())
        return qvFaultMark::None;
    // Most notes start with no marker word at all.
    const char first = AsciiLower(rest.front());
    if (first != 'f' && first != 'r' && first != 'c' && first != 'i')
        return qvFaultMark::Opens;
    if (StartsWithMarker(message, {"fixed"}) || StartsWithMarker(message, {"replaced"}) ||
        StartsWithMarker(message, {"checked", "ok"}))
        return qvFaultMark::Closes;
    if (StartsWithMarker(message, {"info"}))
        return qvFaultMark::None;
    return qvFaultMark::Opens;
}

const char* qvFaultStateText(qvFaultState state)
{
    switch (state) {
    // Kept in English (a filter names them so); shown translated.
    case qvFaultState::Open:
        return QV_NOOP("open");
    case qvFaultState::Fixed:
        return QV_NOOP("fixed");
    case qvFaultState::NoFault:
        break;
    }
    return QV_NOOP("no fault");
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
