// zelnet-note: sends a fixture note to a Qavlon R!Q workstation over zelNET
// and waits for its acknowledgement, or listens for announces.
//
//   zelnet-note [--host H] [--uid 7A70-FFFFFF00] [--fixture N] [--time MS]
//               [--show S] [--user U] [--count N] [--wait-ms MS] MESSAGE
//   zelnet-note --listen [--seconds N]
//   zelnet-note --help | --version
//
// Exit status 0 when every note was acknowledged, 1 when some were not, 2
// on a usage or socket error.
#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "net/qvZelNET.h"
#include "qvVersion.h"

namespace {

// Retries counts the sends after the first one. An empty Time stands for the current time, and
// Seconds matters only together with Listen.
struct Options {
    std::string Host = "127.0.0.1";
    std::string Uid = "0000-00000000";
    unsigned Fixture = 0;
    std::string Time;
    std::string Show;
    std::string User;
    std::string Message;
    long Count = 1;
    int WaitMs = 1000;
    int Retries = 3;
    bool Listen = false;
    int Seconds = 5;
};

// Returns a UDP socket bound to port, given in host byte order, on all local addresses, or -1. The
// caller closes it; after a failed bind it is closed here.
int OpenSocket(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    // Has to come before bind, as the option counts only while the address is being bound.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Wall-clock milliseconds since 1970, used as the default timestamp of a note and as the clock for
// the waits.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int Listen(const Options& options)
{
    const int fd = OpenSocket(qvZELNET_REMOTE_PORT);
    if (fd < 0) {
        std::perror("zelnet-note: cannot listen on UDP 8224");
        return 2;
    }
    const long long end = NowMs() + options.Seconds * 1000LL;
    uint8_t buffer[qvZELNET_RECEIVE_BUFFER];
    while (NowMs() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(end - NowMs())) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        // n is checked before the cast, since -1 from a failed read would become a huge length.
        // Packets with another opcode are passed over without a line.
        if (n > 0 && qvZelNETOpcode(buffer, static_cast<size_t>(n)) == qvZELNET_OP_ANNOUNCE)
            std::printf("announce from %s\n", qvFormatIPv4(ntohl(from.sin_addr.s_addr)).c_str());
        std::fflush(stdout);
    }
    close(fd);
    return 0;
}

// Encodes all notes before the first one is sent, so encoding is not part of the measured time.
// The loop then has three steps: fill the window, read at most one reply, resend what is overdue.
// The result is the exit status.
int Send(const Options& options)
{
    qvZelNETNote note;
    const auto uid = qvRdmUid::Parse(options.Uid);
    if (!uid) {
        std::fprintf(stderr, "zelnet-note: a UID has 12 hexadecimal digits, such as 7A70-FFFFFF00 or 7a70:ffffff00\n");
        return 2;
    }
    note.Uid = *uid;
    // The cast keeps the low 16 bits, so 65537 goes out as 1. With several notes the number is
    // replaced below.
    note.FixtureId = static_cast<uint16_t>(options.Fixture);
    note.Timestamp = options.Time.empty() ? std::to_string(NowMs()) : options.Time;
    note.Message = options.Message;
    note.Show = options.Show;
    note.User = options.User;
    // The same socket sends the notes and receives the replies, so it is bound to the port on
    // which acknowledgements come in.
    const int fd = OpenSocket(qvZELNET_REMOTE_PORT);
    if (fd < 0) {
        std::perror("zelnet-note: cannot listen on UDP 8224 for the acknowledgement");
        return 2;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(qvZELNET_LOCAL_PORT);
    // inet_pton takes dotted addresses only; a host name is refused and not looked up.
    if (inet_pton(AF_INET, options.Host.c_str(), &target.sin_addr) != 1) {
        std::fprintf(stderr, "zelnet-note: %s is no IPv4 address\n", options.Host.c_str());
        close(fd);
        return 2;
    }
    // Each note carries its number in the fixture ID's place when several
    // go; past 65,536 notes the time moves on a second (the log keeps
    // seconds), so that no two notes are the same note sent twice.
    std::vector<std::vector<uint8_t>> datagrams;
    // Text that does not begin with a number gives 0. The value is used only past 65,536 notes;
    // earlier ones carry the time exactly as given.
    const long long firstTime = std::strtoll(note.Timestamp.c_str(), nullptr, 10);
    constexpr long FixtureIds = 65536;
    for (long i = 0; i < options.Count; ++i) {
        if (options.Count > 1) {
            // For i = 70000 the fixture ID is 70000 - 65536 = 4464, and as 70000 / 65536 is 1 in
            // whole numbers, the time is firstTime + 1000.
            note.FixtureId = static_cast<uint16_t>(i % FixtureIds);
            if (i >= FixtureIds)
                note.Timestamp = std::to_string(firstTime + i / FixtureIds * 1000);
        }
        datagrams.push_back(qvEncodeZelNETNote(note));
    }
    // At most Window notes are waiting for their acknowledgement at a time,
    // as a device keeps one; a note unanswered within the wait is sent again.
    constexpr size_t Window = 64;
    std::vector<bool> acknowledged(datagrams.size(), false);
    std::vector<int> attempts(datagrams.size(), 0);
    std::vector<long long> sentAt(datagrams.size(), 0);
    // remaining counts the notes without an acknowledgement, sent or not; outstanding counts those
    // sent and still unanswered, and stays at Window or below.
    long remaining = options.Count;
    size_t next = 0;
    size_t outstanding = 0;
    bool gaveUp = false;
    const auto start = std::chrono::steady_clock::now();
    // Resends pass through here too, so outstanding is counted by the caller and not here. A
    // failed sendto counts as an attempt, just like a datagram lost on the way.
    auto send = [&](size_t i) {
        sendto(fd, datagrams[i].data(), datagrams[i].size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
        sentAt[i] = NowMs();
        ++attempts[i];
    };
    uint8_t buffer[qvZELNET_RECEIVE_BUFFER];
    while (remaining > 0 && !gaveUp) {
        while (outstanding < Window && next < datagrams.size()) {
            send(next++);
            ++outstanding;
        }
        pollfd p{fd, POLLIN, 0};
        // The short timeout brings the loop to the resend check even when no reply comes.
        if (poll(&p, 1, 50) > 0) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            // The size is cast to the signed type so that -1 from recv counts as too short and not
            // as a huge number.
            if (n >= static_cast<ssize_t>(qvZELNET_NOTE_SIZE) &&
                qvZelNETOpcode(buffer, static_cast<size_t>(n)) == (qvZELNET_OP_NOTE | qvZELNET_ACK_FLAG)) {
                for (size_t i = next > Window * 4 ? next - Window * 4 : 0; i < next; ++i) {
                    // The first ten bytes are left out of the comparison, which covers the 383
                    // after them. Notes already acknowledged are passed over, so a second reply to
                    // a resent note is not counted twice.
                    if (acknowledged[i] || std::memcmp(buffer + 10, datagrams[i].data() + 10, 383) != 0)
                        continue;
                    acknowledged[i] = true;
                    --remaining;
                    // Frees a place that the next round can fill with a new note.
                    --outstanding;
                    break;
                }
            }
        }
        const long long now = NowMs();
        for (size_t i = next > Window * 4 ? next - Window * 4 : 0; i < next; ++i) {
            if (acknowledged[i] || now - sentAt[i] < options.WaitMs)
                continue;
            // With 3 retries a note goes out 4 times: attempts is 1 after the first send, and this
            // test holds once it is 4. One such note ends the run, and notes never sent count as
            // unacknowledged.
            if (attempts[i] > options.Retries) {
                gaveUp = true;
                break;
            }
            send(i);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(fd);
    if (options.Count > 1)
        std::printf("%ld of %ld notes acknowledged in %.3f s (%.0f notes/s)\n", options.Count - remaining,
                    options.Count, seconds, (options.Count - remaining) / seconds);
    else
        std::printf(remaining == 0 ? "acknowledged\n" : "no acknowledgement\n");
    return remaining == 0 ? 0 : 1;
}

const char* const Usage =
    "usage: zelnet-note [--host H] [--uid 7A70-FFFFFF00] [--fixture N] [--time MS]\n"
    "                   [--show S] [--user U] [--count N] [--wait-ms MS] [--retries N] [--] MESSAGE\n"
    "       zelnet-note --listen [--seconds N]\n"
    "Sends a fixture note over zelNET to UDP 8225 of H (default 127.0.0.1) and waits for\n"
    "its acknowledgement; or listens on UDP 8224 for announces.\n"
    "Exit status: 0 all acknowledged, 1 some not, 2 usage or socket error.\n";

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Ends the program itself when the value is missing, so the callers need no check. The
        // returned string lives until the end of the statement, long enough for c_str().
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zelnet-note: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--host") options.Host = value();
        else if (arg == "--uid") options.Uid = value();
        else if (arg == "--fixture") options.Fixture = static_cast<unsigned>(std::strtoul(value().c_str(), nullptr, 10));
        else if (arg == "--time") options.Time = value();
        else if (arg == "--show") options.Show = value();
        else if (arg == "--user") options.User = value();
        else if (arg == "--count") options.Count = std::strtol(value().c_str(), nullptr, 10);
        else if (arg == "--wait-ms") options.WaitMs = std::atoi(value().c_str());
        else if (arg == "--retries") options.Retries = std::atoi(value().c_str());
        else if (arg == "--listen") options.Listen = true;
        else if (arg == "--") {
            // What follows is the message, even when it starts with "-".
            for (++i; i < argc; ++i)
                options.Message = argv[i];
        }
        else if (arg == "--seconds") options.Seconds = std::atoi(value().c_str());
        else if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("zelnet-note " QV_VERSION);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "zelnet-note: unknown option %s\n%s", arg.c_str(), Usage);
            return 2;
        } else options.Message = arg;
    }
    // Text that is no number is read as 0, as in "--count abc". With 0 notes Send would skip its
    // loop and report an acknowledgement without having sent anything.
    if (options.Count < 1)
        options.Count = 1;
    return options.Listen ? Listen(options) : Send(options);
}
