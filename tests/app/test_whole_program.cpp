// The program as a user starts it, its window driven through the X server.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <wx/utils.h>

#include "tests/gui_support.h"
#include "tests/log/process_support.h"
#include "tests/test_support.h"

namespace {

// The processor time a process has used so far, in milliseconds.
long ProcessorMs(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // After the program's name in parentheses come the state (field 3) and
    // further fields; user and system time are fields 14 and 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14)
            ticks += std::stol(field);
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

std::string Xdotool(const std::string& arguments)
{
    std::string output;
    if (FILE* pipe = popen(("xdotool " + arguments + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

// Quiet: under 20 ms of processor time in half a second.
bool BecomesQuiet(pid_t pid, long timeoutMs)
{
    wxStopWatch watch;
    long last = ProcessorMs(pid);
    while (watch.Time() < timeoutMs) {
        wxMilliSleep(500);
        const long now = ProcessorMs(pid);
        if (now - last < 20)
            return true;
        last = now;
    }
    return false;
}

class WholeProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string log;
        for (int i = 0; i < 60; ++i)
            log += std::to_string(1000 + i) + "000,d,t,7A70-000000" + std::to_string(10 + i) +
                   ",a note long enough to be cut short in its column of the list,s,1,u\n";
        WriteBytes(m_Folder.File("FixtureNotesLog.csv"), log);
        SetLastFile(m_Folder.File("FixtureNotesLog.csv"));
        m_Program = Spawn({QV_PROGRAM});
        ASSERT_GT(m_Program, 0);
        ASSERT_TRUE(WaitFor([this] { return !(m_Window = Xdotool("search --onlyvisible --name '^Qavlon R!Q$'")).empty(); },
                            15000));
        ASSERT_TRUE(BecomesQuiet(m_Program, 15000));
    }
    void TearDown() override
    {
        if (m_Program > 0) {
            kill(m_Program, SIGTERM);
            WaitExit(m_Program);
        }
        SetLastFile(wxString());
    }

    TempFolder m_Folder;
    pid_t m_Program = -1;
    std::string m_Window;
};

// Every move of the pointer over the list used to set off a second of
// drawing it again and again (the toolkit's scroll bars fading in and out).
TEST_F(WholeProgramTest, MovingThePointerOverTheListDrawsItOnce)
{
    const long before = ProcessorMs(m_Program);
    for (int step = 0; step < 5; ++step) {
        Xdotool("mousemove --window " + m_Window + " " + std::to_string(300 + 20 * step) + " " +
                std::to_string(250 + 23 * step));
        wxMilliSleep(100);
    }
    wxMilliSleep(1500);
    EXPECT_LT(ProcessorMs(m_Program) - before, 250) << "ms of processor time for five moves over the list";
}

// The exit status, or -1 when the process has not ended within timeoutMs.
int ExitWithin(pid_t pid, long timeoutMs)
{
    wxStopWatch watch;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (watch.Time() > timeoutMs)
            return -1;
        wxMilliSleep(20);
    }
    // Ended by a signal: 128 and its number, as a shell says it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A shutdown or Ctrl+C in the terminal ends the program as closing its
// window does, also while it shows a dialog: exit status 0, the lock gone,
// the notes it acknowledged in the log.
TEST_F(WholeProgramTest, SigtermEndsItCleanlyWhateverItShows)
{
    const std::string send = QV_ZELNET_NOTE;
    ASSERT_EQ(std::system((send + " --uid 7A70-00000042 --wait-ms 1000 --retries 5 \"before the signal\" > /dev/null")
                              .c_str()),
              0);
    // The Manual Entry wizard, a dialog shown modally. The keys go where the
    // focus is: the window is given it first (again, should another window
    // of the desktop have taken it meanwhile).
    const auto wizardShown = [] { return !Xdotool("search --onlyvisible --name '^Create new entry$'").empty(); };
    for (int attempt = 0; attempt < 3 && !wizardShown(); ++attempt) {
        Xdotool("windowactivate --sync " + m_Window);
        Xdotool("windowfocus --sync " + m_Window);
        Xdotool("key ctrl+m");
        WaitFor(wizardShown, 2000);
    }
    EXPECT_TRUE(wizardShown());
    kill(m_Program, SIGTERM);
    EXPECT_EQ(ExitWithin(m_Program, 10000), 0);
    m_Program = -1;
    EXPECT_FALSE(std::filesystem::exists(m_Folder.File("FixtureNotesLog.lck")));
    EXPECT_NE(ReadBytes(m_Folder.File("FixtureNotesLog.csv")).find("before the signal"), std::string::npos);
}

} // namespace
