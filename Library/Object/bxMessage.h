#ifndef BX_MESSAGE_H
#define BX_MESSAGE_H

#include <functional>
#include <wx/string.h>

// Message boxes of the library go through here, so that tests can answer
// them instead of a person.
using bxMessageHandler = std::function<void(const wxString& text, const wxString& caption)>;
void bxSetMessageHandler(bxMessageHandler handler);
// Shows text in a modal box with an OK button (or hands it to the handler).
void bxShowMessage(const wxString& text, const wxString& caption);

#endif
