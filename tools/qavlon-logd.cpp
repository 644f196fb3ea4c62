// qavlon-logd: catches fixture notes from zelNET devices into a log file,
// without a screen. It binds UDP 8225 as the window program does, announces
// itself every second, writes every note durably before acknowledging it
// and shares the log with running window programs through the lock file.
//
//   qavlon-logd --log FILE [--bind ADDRESS] [--announce-to ADDRESS] [--quiet]
//
// Exit status: 0 after SIGTERM or SIGINT with every note written; 1 when the
// port or the log cannot be used, or notes could not be written at the end;
// 2 on a usage error.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>

#include "log/qvLogAppender.h"
#include "log/qvNoteLine.h"
#include "net/qvUdpSocket.h"
#include "net/qvZelNETIntake.h"
#include "qvVersion.h"

namespace {

volatile std::sig_atomic_t g_Stop = 0;

void OnStopSignal(int)
{
    g_Stop = 1;
}

struct Options {
    std::string Log;
    std::string Bind = "0.0.0.0";
    std::string AnnounceTo = "255.255.255.255";
    bool Quiet = false;
};

// The log as the note sink: each new note is queued, a resent one is
// counted and left out.
class LogSink : public qvZelNETNoteSink
{
public:
    LogSink(qvLogAppender& log, bool quiet) : m_Log(log), m_Quiet(quiet) {}

    void AddNoteFromDatagram(const qvZelNETNote& note) override
    {
        qvNoteFields fields;
        qvSetNoteMoment(fields, qvSecondsOfMilliseconds(note.Timestamp));
        fields[qvNOTE_UID] = note.Uid.ToString();
        fields[qvNOTE_MESSAGE] = note.Message;
        fields[qvNOTE_SHOW] = note.Show;
        fields[qvNOTE_FIXTURE] = std::to_string(note.FixtureId);
        fields[qvNOTE_USER] = note.User;
        ++Received;
        if (!m_Log.Add(fields)) {
            ++Resent;
            return;
        }
        if (!m_Quiet)
            std::printf("%s %s %s fixture %s, %s: %s\n", fields[qvNOTE_DATE].c_str(), fields[qvNOTE_TIME].c_str(),
                        fields[qvNOTE_UID].c_str(), fields[qvNOTE_FIXTURE].c_str(), fields[qvNOTE_USER].c_str(),
                        fields[qvNOTE_MESSAGE].c_str());
    }
    bool MakeNotesDurable() override
    {
        const bool durable = m_Log.Flush(200);
        if (!durable && m_Log.GetTrouble() != m_LastTrouble)
            std::fprintf(stderr, "qavlon-logd: notes are not being saved: %s\n", m_Log.GetTrouble().c_str());
        m_LastTrouble = durable ? std::string() : m_Log.GetTrouble();
        if (!m_Quiet)
            std::fflush(stdout);
        return durable;
    }

    size_t Received = 0;
    size_t Resent = 0;

private:
    qvLogAppender& m_Log;
    bool m_Quiet;
    std::string m_LastTrouble;
};

const char* const UsageLine = "usage: qavlon-logd --log FILE [--bind ADDRESS] [--announce-to ADDRESS] [--quiet]\n";

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "qavlon-logd: %s\n%s", problem.c_str(), UsageLine);
    return 2;
}

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int Run(const Options& options)
{
    uint32_t bindAddress = 0, announceAddress = 0;
    if (!qvParseDottedIPv4(options.Bind, bindAddress))
        return Usage("--bind wants an IPv4 address, not " + options.Bind);
    if (!qvParseDottedIPv4(options.AnnounceTo, announceAddress))
        return Usage("--announce-to wants an IPv4 address, not " + options.AnnounceTo);

    qvLogAppender log(options.Log);
    if (!log.Open()) {
        std::fprintf(stderr, "qavlon-logd: cannot use the log %s: %s\n", options.Log.c_str(), log.GetTrouble().c_str());
        return 1;
    }
    qvUdpSocket socket;
    if (!socket.Bind({bindAddress, qvZELNET_LOCAL_PORT})) {
        std::fprintf(stderr, "qavlon-logd: cannot listen on UDP %u of %s (%s): is another receiver running on this "
                             "computer?\n",
                     static_cast<unsigned>(qvZELNET_LOCAL_PORT), options.Bind.c_str(), socket.GetError().c_str());
        return 1;
    }
    CatchStopSignals();
    LogSink sink(log, options.Quiet);
    qvZelNETIntake intake(socket, sink);
    if (!options.Quiet)
        std::printf("qavlon-logd: logging to %s (%zu notes), listening on UDP %u of %s\n", log.GetPath().c_str(),
                    log.NotesInFile(), static_cast<unsigned>(qvZELNET_LOCAL_PORT), options.Bind.c_str());
    std::fflush(stdout);

    auto nextAnnounce = std::chrono::steady_clock::now();
    while (!g_Stop) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextAnnounce) {
            intake.SendAnnounce(announceAddress);
            // Notes a full disk or a held lock kept back are written as
            // soon as they can be.
            sink.MakeNotesDurable();
            nextAnnounce = now + std::chrono::seconds(1);
        }
        const int waitMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(nextAnnounce - now).count());
        pollfd input{socket.GetDescriptor(), POLLIN, 0};
        if (poll(&input, 1, waitMs > 0 ? waitMs : 0) > 0)
            intake.ReadBatch();
    }
    const bool written = log.Flush(5000);
    if (!options.Quiet)
        std::printf("qavlon-logd: %zu notes received, %zu resent copies left out, %zu not written\n", sink.Received,
                    sink.Resent, log.Waiting());
    if (!written) {
        std::fprintf(stderr, "qavlon-logd: %zu notes could not be written: %s\n", log.Waiting(),
                     log.GetTrouble().c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--log")
            ok = value(options.Log);
        else if (arg == "--bind")
            ok = value(options.Bind);
        else if (arg == "--announce-to")
            ok = value(options.AnnounceTo);
        else if (arg == "--quiet")
            options.Quiet = true;
        else if (arg == "--help" || arg == "-h") {
            std::fputs(UsageLine, stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("qavlon-logd " QV_VERSION);
            return 0;
        } else
            return Usage("unknown argument " + arg);
        if (!ok)
            return Usage(arg + " needs a value");
    }
    if (options.Log.empty())
        return Usage("--log FILE is required");
    return Run(options);
}
