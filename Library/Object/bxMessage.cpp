/*
 * Keeps one replaceable message handler, made on first use; messages go to it, or to a
 * wxMessageBox while it is empty.
 */
#include "Library/Object/bxMessage.h"

#include <wx/msgdlg.h>

namespace {

bxMessageHandler& Handler()
{
    static bxMessageHandler handler;
    return handler;
}

} // namespace

void bxSetMessageHandler(bxMessageHandler handler)
{
    Handler() = std::move(handler);
}

void bxShowMessage(const wxString& text, const wxString& caption)
{
    if (Handler())
        Handler()(text, caption);
    else
        wxMessageBox(text, caption, wxOK | wxCENTRE);
}
