// qavlon-logd: catches fixture notes from zelNET devices into a log file,
// without a screen. It binds UDP 8225 as the window program does, announces
// itself every second, writes every note durably before acknowledging it
// and shares the log with running window programs through the lock file.
//
//   qavlon-logd --log FILE [--bind ADDRESS] [--announce-to ADDRESS] [--quiet]
//               [--central SERVICE [--source NAME]]
//
// With --central every note of the log is also sent to the central store
// (a PostgreSQL service, or a connection string), on a thread of its own:
// notes are acknowledged once on disk, whether the store is reachable or
// not, and wait in the log while it is not.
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

#include <memory>
#include <unistd.h>

#include "central/qvCentralStore.h"
#include "central/qvCentralUploader.h"
#include "log/qvLockFile.h"
#include "log/qvLogBytes.h"
#include "log/qvNoteLine.h"
#include "log/qvNoteReceiver.h"
#include "qvVersion.h"

namespace {

// volatile sig_atomic_t is the type that a signal handler may set while the main flow reads it.
volatile std::sig_atomic_t g_Stop = 0;

// Only sets the flag, because little else is allowed in a signal handler; finishing the log is
// left to Stop, once RunUntil has returned.
void OnStopSignal(int)
{
    g_Stop = 1;
}

struct Options {
    std::string Log;
    std::string Bind = "0.0.0.0";
    std::string AnnounceTo = "255.255.255.255";
    std::string Central;
    std::string Source;
    bool Quiet = false;
};

const char* const UsageLine = "usage: qavlon-logd --log FILE [--bind ADDRESS] [--announce-to ADDRESS] [--quiet]\n"
                              "                   [--central SERVICE [--source NAME]]\n";

std::string HostName()
{
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "unknown";
}

std::unique_ptr<qvCentralUploader> StartUpload(const Options& options)
{
    if (options.Central.empty())
        return nullptr;
    const std::string log = qvRealFile(options.Log);
    qvCentralMarker marker = qvCentralMarker::Load(qvCentralMarker::PathFor(log));
    // The source is set once per log: a new name is kept in the marker.
    if (!options.Source.empty() && options.Source != marker.Source) {
        marker.Source = options.Source;
        if (!marker.Save(qvCentralMarker::PathFor(log)))
            std::fprintf(stderr, "qavlon-logd: the name %s could not be kept beside the log\n",
                         qvLockFile::Printable(options.Source).c_str());
    }
    const std::string source = options.Source.empty() ? qvCentralSourceOf(log) : options.Source;
    auto uploader = std::make_unique<qvCentralUploader>(options.Central, log, source, HostName());
    uploader->Start([](const std::string& line) {
        std::fprintf(stderr, "qavlon-logd: %s\n", qvLockFile::Printable(line).c_str());
    });
    return uploader;
}

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "qavlon-logd: %s\n%s", problem.c_str(), UsageLine);
    return 2;
}

void CatchStopSignals()
{
    // The empty braces zero the flags. Without SA_RESTART a blocking call can come back with EINTR
    // when a signal arrives, and the handler stays in place for a second signal.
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

    qvUdpSocket socket;
    qvNoteReceiver receiver(socket);
    if (!receiver.OpenLog(options.Log)) {
        std::fprintf(stderr, "qavlon-logd: cannot use the log %s: %s\n", options.Log.c_str(),
                     qvLockFile::Printable(receiver.GetStatus().Trouble).c_str());
        return 1;
    }
    if (!socket.Bind({bindAddress, qvZELNET_LOCAL_PORT})) {
        std::fprintf(stderr, "qavlon-logd: cannot listen on UDP %u of %s (%s): is another receiver running on this "
                             "computer?\n",
                     static_cast<unsigned>(qvZELNET_LOCAL_PORT), options.Bind.c_str(), socket.GetError().c_str());
        return 1;
    }
    CatchStopSignals();
    receiver.SetAnnounceAddress(announceAddress);
    receiver.SetOnTrouble([](const std::string& trouble) {
        std::fprintf(stderr, "qavlon-logd: notes are not being saved: %s\n", qvLockFile::Printable(trouble).c_str());
    });
    std::unique_ptr<qvCentralUploader> upload = StartUpload(options);
    // Notes on disk are sent at once, rather than at the uploader's next look.
    if (upload)
        receiver.SetOnWritten([&upload] { upload->Poke(); });
    receiver.SetOnNewNote([&options](const qvNoteFields& fields) {
        if (!options.Quiet) {
            std::printf("%s\n", qvLockFile::Printable(fields[qvNOTE_DATE] + " " + fields[qvNOTE_TIME] + " " +
                                                       fields[qvNOTE_UID] + " fixture " + fields[qvNOTE_FIXTURE] +
                                                       ", " + fields[qvNOTE_USER] + ": " + fields[qvNOTE_MESSAGE])
                                     .c_str());
            std::fflush(stdout);
        }
    });
    if (!options.Quiet)
        std::printf("qavlon-logd: logging to %s (%zu notes), listening on UDP %u of %s\n",
                    qvRealFile(options.Log).c_str(), receiver.GetStatus().NotesInLog,
                    static_cast<unsigned>(qvZELNET_LOCAL_PORT), options.Bind.c_str());
    std::fflush(stdout);

    receiver.RunUntil(g_Stop);
    const bool written = receiver.Stop(5000);
    if (upload)
        upload->Stop();
    const qvNoteReceiver::Status status = receiver.GetStatus();
    if (!options.Quiet)
        std::printf("qavlon-logd: %zu notes received, %zu resent copies left out, %zu not written\n",
                    status.Received, status.Resent, status.Waiting);
    if (!written) {
        std::fprintf(stderr, "qavlon-logd: %zu notes could not be written: %s\n", status.Waiting,
                     qvLockFile::Printable(status.Trouble).c_str());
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
        else if (arg == "--central")
            ok = value(options.Central);
        else if (arg == "--source")
            ok = value(options.Source);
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
    if (qvCentralStore::HasPassword(options.Central))
        return Usage("--central must not carry a password (every user of this computer can read a command line): "
                     "put it in ~/.pgpass or the service file");
    if (!options.Source.empty() && options.Central.empty())
        return Usage("--source names the log's notes in the central store: give --central too");
    return Run(options);
}
