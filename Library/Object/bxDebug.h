#ifndef BX_DEBUG_H
#define BX_DEBUG_H

#include <cstdio>
#include <wx/crt.h>

// Debug texts go to standard output, unseen in normal use.
template <typename... Args>
void bxDebugPrint(const wxString& format, Args... args)
{
    wxPrintf(format, args...);
    std::fflush(stdout);
}

#endif
