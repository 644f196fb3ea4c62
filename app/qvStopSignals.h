#ifndef QV_STOP_SIGNALS_H
#define QV_STOP_SIGNALS_H

#include <functional>

// SIGTERM and SIGINT (a shutdown, Ctrl+C in the terminal) end the program
// the way closing its window does: what waits is written, the lock is let
// go and the exit status is 0, whatever the window is doing. The signal
// handler only wakes a thread, which asks the window's thread to stop; work
// that runs long asks StopRequested() now and then and gives up.
class qvStopSignals
{
public:
    // onStop runs on the window's thread, once, when a signal came.
    static void Catch(std::function<void()> onStop);
    static bool StopRequested();
    // Ends every dialog shown modally and closes every window: what
    // onStop usually does.
    static void CloseEveryWindow();
};

#endif
