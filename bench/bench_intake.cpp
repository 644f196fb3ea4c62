// The window's intake as devices see it: the real main window on a log,
// notes sent over loopback by a device thread that resends what is not
// acknowledged within a second. Run inside a private network namespace
// under Xvfb (bench/intake.sh does both).
//
//   bench_intake blocked LOG        the event loop blocked for 10 s while a
//                                   note arrives every 0.25 s: the slowest
//                                   acknowledgement
//   bench_intake burst LOG N        N notes as fast as they are
//                                   acknowledged: notes per second, the
//                                   time until the list shows them all, the
//                                   longest turn of the event loop
//   bench_intake steady LOG RATE S  RATE notes a second for S seconds: the
//                                   longest turn of the event loop
//   bench_intake logger LOG N       N notes to qavlon-logd (LOGD) instead,
//                                   as fast as they are acknowledged
//
// The longest turn is measured by a 20 ms timer: the longest time between
// two of its ticks, less 20 ms.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/config.h>
#include <wx/timer.h>

#include "Library/Controls/bxFilterList.h"
#include "Library/Collections/bxPool.h"
#include "app/qvConfig.h"
#include "app/qvGlobals.h"
#include "app/qvMainFrame.h"
#include "bench/bench_support.h"
#include "net/qvZelNET.h"

extern char** environ;

namespace {

// The figures go out on a stream of their own: the toolkit's debug texts
// turn stdout into a wide stream, on which printf writes nothing.
FILE* g_Out = stdout;

// A device on 127.0.0.1:8224 that sends notes to port 8225 and counts
// their acknowledgements.
class Device
{
public:
    struct Result {
        size_t Acknowledged = 0;
        size_t Resent = 0;
        double Seconds = 0;
        double SlowestAcknowledgement = 0;
    };

    Device()
    {
        m_Fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const int on = 1;
        setsockopt(m_Fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(qvZELNET_REMOTE_PORT);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            std::perror("bench_intake: bind 8224");
    }
    ~Device() { close(m_Fd); }

    // count notes tagged tag; rate notes a second at most (0: as many as
    // are acknowledged, with up to window unanswered at a time).
    Result Send(int count, const std::string& tag, double rate, size_t window = 256)
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        std::map<int, Clock::time_point> firstSent, lastSent;
        Result result;
        int next = 0;
        while (static_cast<int>(result.Acknowledged) < count) {
            const auto now = Clock::now();
            const bool due = rate <= 0 || next < static_cast<int>(std::chrono::duration<double>(now - start).count() * rate);
            if (next < count && due && lastSent.size() < window) {
                SendNote(tag, next);
                firstSent[next] = lastSent[next] = now;
                ++next;
                continue;
            }
            for (auto& [i, sent] : lastSent)
                if (now - sent > std::chrono::seconds(1)) {
                    SendNote(tag, i);
                    sent = now;
                    ++result.Resent;
                }
            pollfd input{m_Fd, POLLIN, 0};
            poll(&input, 1, 2);
            uint8_t buffer[qvZELNET_RECEIVE_BUFFER];
            for (ssize_t n; (n = recv(m_Fd, buffer, sizeof buffer, 0)) > 0;) {
                const int i = AcknowledgedNote(buffer, static_cast<size_t>(n), tag);
                const auto waiting = lastSent.find(i);
                if (waiting == lastSent.end())
                    continue;
                const double latency = std::chrono::duration<double>(Clock::now() - firstSent[i]).count();
                result.SlowestAcknowledgement = std::max(result.SlowestAcknowledgement, latency);
                lastSent.erase(waiting);
                ++result.Acknowledged;
            }
            if (std::chrono::duration<double>(Clock::now() - start).count() > 600)
                break;
        }
        result.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return result;
    }

private:
    void SendNote(const std::string& tag, int i)
    {
        qvZelNETNote note;
        note.Uid = qvRdmUid(0x7A70, static_cast<uint32_t>(i % 20));
        note.FixtureId = static_cast<uint16_t>(i % 500);
        note.Timestamp = std::to_string(m_StartMs + i);
        note.Message = tag + " " + std::to_string(i);
        note.User = "bench";
        const std::vector<uint8_t> bytes = qvEncodeZelNETNote(note);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(qvZELNET_LOCAL_PORT);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    static int AcknowledgedNote(const uint8_t* data, size_t length, const std::string& tag)
    {
        std::vector<uint8_t> note(data, data + length);
        if (note.size() < 9)
            return -1;
        note[8] &= 0x7F; // back to the note it answers
        qvZelNETNote decoded;
        if (!qvDecodeZelNETNote(note.data(), note.size(), decoded) || decoded.Message.rfind(tag + " ", 0) != 0)
            return -1;
        return std::atoi(decoded.Message.c_str() + tag.size() + 1);
    }

    int m_Fd = -1;
    // Notes are stamped from now on, as a device stamps them.
    const long long m_StartMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
};

// The longest gap between two ticks of a 20 ms timer, less 20 ms.
class TurnWatch : public wxTimer
{
public:
    TurnWatch() { Start(TickMs); }
    void Notify() override
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_Started)
            m_Longest = std::max(m_Longest, std::chrono::duration<double>(now - m_Last).count() - TickMs / 1000.0);
        m_Started = true;
        m_Last = now;
    }
    void Reset() { m_Longest = 0; m_Started = false; }
    double Longest() const { return m_Longest; }

private:
    static constexpr int TickMs = 20;
    std::chrono::steady_clock::time_point m_Last;
    double m_Longest = 0;
    bool m_Started = false;
};

int RunLoggerBurst(const std::string& log, int count)
{
    const std::string logd = LOGD;
    std::vector<char*> argv = {const_cast<char*>(logd.c_str()), const_cast<char*>("--log"),
                               const_cast<char*>(log.c_str()), const_cast<char*>("--quiet"),
                               const_cast<char*>("--announce-to"), const_cast<char*>("127.0.0.1"), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return 1;
    Device device;
    device.Send(1, "warm-up", 0); // answers once the log is read
    const Device::Result burst = device.Send(count, "logger-burst", 0);
    std::fprintf(g_Out, "logger: %zu notes acknowledged in %.2f s: %.0f notes/s (%zu resent)\n", burst.Acknowledged,
                burst.Seconds, burst.Acknowledged / burst.Seconds, burst.Resent);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 0;
}

class BenchApp : public wxApp
{
public:
    bool OnInit() override
    {
        std::vector<std::string> args(argv.GetArguments().begin(), argv.GetArguments().end());
        if (args.size() < 3) {
            std::fprintf(stderr, "usage: bench_intake blocked|burst|steady|logger LOG [N|RATE SECONDS]\n");
            return false;
        }
        m_Mode = args[1];
        m_Log = args[2];
        m_Count = args.size() > 3 ? std::atoi(args[3].c_str()) : 100000;
        m_Seconds = args.size() > 4 ? std::atoi(args[4].c_str()) : 10;
        if (m_Mode == "logger") {
            m_Result = RunLoggerBurst(m_Log, m_Count);
            return false;
        }
        std::unique_ptr<wxConfigBase> config(qvCreateConfigStore());
        config->Write(qvCONFIG_LAST_FILE, wxString::FromUTF8(m_Log.c_str()));
        config->Flush();
        m_Frame = new qvMainFrame();
        m_Frame->Show(true);
        m_Watch = std::make_unique<TurnWatch>();
        m_Device = std::thread([this] { DriveDevice(); });
        return true;
    }
    int OnExit() override
    {
        if (m_Device.joinable())
            m_Device.join();
        m_Watch.reset();
        return m_Result;
    }
    int OnRun() override
    {
        const int loop = wxApp::OnRun();
        return m_Result ? m_Result : loop;
    }

private:
    // Runs on the device thread; asks the window's thread for what it needs.
    template <typename T> T OnWindowThread(std::function<T()> ask)
    {
        std::promise<T> answer;
        CallAfter([&] { answer.set_value(ask()); });
        return answer.get_future().get();
    }
    size_t RowsShown() { return OnWindowThread<size_t>([this] { return static_cast<size_t>(m_Frame->GetEntryPane()->GetList()->GetItemCount()); }); }

    void DriveDevice()
    {
        Device device;
        device.Send(1, "warm-up", 0);
        // Until the log is in the list.
        while (OnWindowThread<bool>([this] { return m_Frame->GetLog().GetPath().empty() || g_Pool->GetCount() == 0; }))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const size_t before = OnWindowThread<size_t>([] { return g_Pool->GetCount(); });
        OnWindowThread<bool>([this] {
            m_Watch->Reset();
            return true;
        });
        if (m_Mode == "blocked") {
            CallAfter([] { std::this_thread::sleep_for(std::chrono::seconds(10)); });
            const Device::Result result = device.Send(36, "blocked", 4);
            std::fprintf(g_Out, "event loop blocked for 10 s: %zu notes acknowledged, the slowest after %.3f s (target < 1 "
                        "s), %zu resent\n",
                        result.Acknowledged, result.SlowestAcknowledgement, result.Resent);
        } else if (m_Mode == "burst") {
            const Device::Result result = device.Send(m_Count, "window-burst", 0);
            const auto end = std::chrono::steady_clock::now();
            std::fprintf(g_Out, "window: %zu notes acknowledged in %.2f s: %.0f notes/s (%zu resent)\n", result.Acknowledged,
                        result.Seconds, result.Acknowledged / result.Seconds, result.Resent);
            while (RowsShown() < before + static_cast<size_t>(m_Count) && SecondsSince(end) < 60)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::fprintf(g_Out, "the list shows them all %.2f s after the last acknowledgement (target < 5 s)\n",
                        SecondsSince(end));
        } else {
            const Device::Result result = device.Send(m_Count * m_Seconds, "steady", m_Count);
            std::fprintf(g_Out, "%d notes/s for %.1f s on a log of %zu notes: %zu acknowledged, the slowest after %.3f s\n",
                        m_Count, result.Seconds, before, result.Acknowledged, result.SlowestAcknowledgement);
        }
        const double longest = OnWindowThread<double>([this] { return m_Watch->Longest(); });
        std::fprintf(g_Out, "the longest turn of the event loop: %.0f ms (target < 200 ms%s)\n", longest * 1000,
                    m_Mode == "blocked" ? ", the blocked one aside" : "");
        CallAfter([this] { m_Frame->Close(true); });
    }

    std::string m_Mode, m_Log;
    int m_Count = 0, m_Seconds = 0;
    int m_Result = 0;
    qvMainFrame* m_Frame = nullptr;
    std::unique_ptr<TurnWatch> m_Watch;
    std::thread m_Device;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    g_Out = fdopen(dup(1), "w");
    std::setvbuf(g_Out, nullptr, _IOLBF, 0);
    return wxEntry(argc, argv);
}
