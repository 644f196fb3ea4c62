#ifndef QV_TESTS_GUI_SUPPORT_H
#define QV_TESTS_GUI_SUPPORT_H

#include <functional>
#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

// Runs the event loop until condition holds or timeoutMs passes; returns
// whether it holds.
inline bool WaitFor(const std::function<bool()>& condition, long timeoutMs = 3000)
{
    wxStopWatch watch;
    while (!condition()) {
        if (watch.Time() > timeoutMs)
            return false;
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return true;
}

// Dispatches whatever is pending without waiting for anything.
inline void Pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

#endif
