#ifndef QV_DEBUG_H
#define QV_DEBUG_H

#include <cstdio>
#include <wx/crt.h>

// Debug texts go to standard output, unseen in normal use.
template <typename... Args>
void qvDebugPrint(const wxString& format, Args... args)
{
    wxPrintf(format, args...);
    std::fflush(stdout);
}

#endif
