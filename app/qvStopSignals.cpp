#include "app/qvStopSignals.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace {

std::atomic<bool> g_StopRequested{false};
constexpr int LookAgainMs = 50;
int g_WakePipe[2] = {-1, -1};

void OnStopSignal(int)
{
    g_StopRequested = true;
    const char byte = 1;
    // Nothing to do if the pipe is full: a wake-up is on its way already.
    if (write(g_WakePipe[1], &byte, 1) < 0) {
    }
}

} // namespace

void qvStopSignals::Catch(std::function<void()> onStop)
{
    if (g_WakePipe[0] >= 0 || pipe2(g_WakePipe, O_CLOEXEC) != 0)
        return;
    std::thread([onStop = std::move(onStop)] {
        char byte = 0;
        while (read(g_WakePipe[0], &byte, 1) < 0) {
        }
        if (wxTheApp) {
            wxTheApp->CallAfter(onStop);
            wxWakeUpIdle();
        }
    }).detach();
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool qvStopSignals::StopRequested()
{
    return g_StopRequested;
}

void qvStopSignals::CloseEveryWindow()
{
    // A modal dialog runs a loop of its own, inside the code that showed it:
    // it is ended first (as Cancel would), and the windows close once that
    // code has gone on and every such loop has returned.
    bool modal = false;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
            modal = true;
        }
    // Windows deleted from inside a nested loop would be gone under the code
    // that runs it.
    const bool nested = wxEventLoopBase::GetActive() != wxTheApp->GetMainLoop();
    if (modal || nested) {
        // Looked at again once the loops had their turn (a call queued from
        // here would run at once, inside the same loop, for ever).
        static wxTimer again;
        again.Bind(wxEVT_TIMER, [](wxTimerEvent&) { CloseEveryWindow(); });
        again.StartOnce(LookAgainMs);
        return;
    }
    for (wxWindow* window : wxTopLevelWindows)
        if (!dynamic_cast<wxDialog*>(window))
            window->Close(true);
}
