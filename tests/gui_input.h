#ifndef QV_TESTS_GUI_INPUT_H
#define QV_TESTS_GUI_INPUT_H

// Real input for GUI tests: keys go through the X server (xdotool, XTEST),
// at the pace a person or a scanner types, to whatever window has the
// focus, as the window manager gives it.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <wx/dialog.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "tests/gui_support.h"

extern char** environ;

// One xdotool run in the background.
class XdoRun
{
public:
    explicit XdoRun(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_Pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
            m_Pid = 0;
    }
    ~XdoRun()
    {
        if (m_Pid > 0 && !IsFinished()) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    XdoRun(const XdoRun&) = delete;
    XdoRun& operator=(const XdoRun&) = delete;

    bool IsFinished()
    {
        if (m_Pid <= 0 || m_Reaped)
            return true;
        m_Reaped = waitpid(m_Pid, nullptr, WNOHANG) == m_Pid;
        return m_Reaped;
    }

private:
    pid_t m_Pid = 0;
    bool m_Reaped = false;
};

// What a user does, as steps: each waits for its condition (a window shown,
// the caret in a field), then types. The steps run from a timer, so they go
// on inside modal dialogs as well; a step starts only after the keys of the
// one before have all been sent.
class UserScript : public wxTimer
{
public:
    // xdoArgs is asked when the step is ready (a window's place on screen
    // is known only then).
    UserScript& When(std::string what, std::function<bool()> ready,
                     std::function<std::vector<std::string>()> xdoArgs)
    {
        m_Steps.push_back({std::move(what), std::move(ready), std::move(xdoArgs)});
        return *this;
    }
    UserScript& When(std::string what, std::function<bool()> ready, std::vector<std::string> xdoArgs)
    {
        return When(std::move(what), std::move(ready), [xdoArgs] { return xdoArgs; });
    }
    // Types text with delayMs between the keys.
    UserScript& Type(std::string what, std::function<bool()> ready, const std::string& text, int delayMs)
    {
        return When(std::move(what), std::move(ready),
                    {"type", "--delay", std::to_string(delayMs), "--", text});
    }
    UserScript& Key(std::string what, std::function<bool()> ready, const std::string& keys)
    {
        return When(std::move(what), std::move(ready), {"key", "--delay", "20", keys});
    }

    // Runs the steps; after timeoutMs the script gives up and closes any
    // modal dialog it was typing into, so that a failing test ends.
    void Begin(long timeoutMs = 15000)
    {
        m_Watch.Start();
        m_TimeoutMs = timeoutMs;
        StartOnce(LookEveryMs);
    }
    bool IsDone() const
    {
        return (m_Next == m_Steps.size() && !m_Running && !wxWindow::GetCapture()) || m_TimedOut;
    }
    bool TimedOut() const { return m_TimedOut; }
    // The step that has not happened yet, for a failure message.
    std::string Waiting() const
    {
        if (m_Running)
            return "the keys after " + m_Steps[m_Next - 1].What;
        return m_Next < m_Steps.size() ? m_Steps[m_Next].What : std::string("nothing");
    }

    // The next look is timed from the end of this one. A repeating timer
    // whose look (a condition over 100,000 rows) takes longer than its
    // interval is always due, and the toolkit, which draws at a lower
    // priority than timers, would never draw the window the condition is
    // waiting to see drawn.
    void Notify() override
    {
        if (LookOnce())
            StartOnce(LookEveryMs);
    }

private:
    static constexpr int LookEveryMs = 10;

    // Sends the next step's input once its condition holds; false when the
    // script is over.
    bool LookOnce()
    {
        if (m_Watch.Time() > m_TimeoutMs) {
            GiveUp();
            return false;
        }
        if (m_Running) {
            if (!m_Running->IsFinished())
                return true;
            m_Running.reset();
        }
        if (m_Next == m_Steps.size())
            return false;
        // A click is over only when its window has let go of the mouse.
        if (wxWindow::GetCapture())
            return true;
        Step& step = m_Steps[m_Next];
        if (!step.Ready())
            return true;
        ++m_Next;
        m_Running = std::make_unique<XdoRun>(step.XdoArgs());
        return true;
    }

    void GiveUp()
    {
        m_TimedOut = true;
        Stop();
        m_Running.reset();
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
    }

    struct Step {
        std::string What;
        std::function<bool()> Ready;
        std::function<std::vector<std::string>()> XdoArgs;
    };
    std::vector<Step> m_Steps;
    size_t m_Next = 0;
    wxStopWatch m_Watch;
    long m_TimeoutMs = 0;
    bool m_TimedOut = false;
    std::unique_ptr<XdoRun> m_Running;
};

// Runs the user's steps to their end, and fails the test at hand when they
// got stuck (naming the step).
inline void RunScript(UserScript& script, long timeoutMs = 15000)
{
    script.Begin(timeoutMs);
    WaitFor([&] { return script.IsDone(); }, timeoutMs + 5000);
    EXPECT_FALSE(script.TimedOut()) << "waiting for: " << script.Waiting();
    script.Stop();
}

// Moves the pointer to the middle of window and clicks it.
inline std::vector<std::string> ClickOn(wxWindow* window)
{
    const wxRect r = window->GetScreenRect();
    return {"mousemove", "--sync", std::to_string(r.x + r.width / 2), std::to_string(r.y + r.height / 2),
            "click", "1"};
}

// The shown top-level window of type T, or null.
template <typename T> T* FindShownWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && found->IsShown())
            return found;
    return nullptr;
}

// Whether window has the keyboard focus, as the window manager gave it.
inline bool HasFocus(const wxWindow* window)
{
    if (!window || wxWindow::FindFocus() != window)
        return false;
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(const_cast<wxWindow*>(window)));
    return top && top->IsActive();
}

#endif
