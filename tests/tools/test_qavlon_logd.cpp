/*
 * Tests the logger from outside, as a process of its own: notes go in through the sender program,
 * and the results are read from exit statuses, captured output and the log file. LoggerTest starts
 * a logger on a fresh log and waits until it has acknowledged a first note, so its tests can send
 * at once. The last test instead runs a qvNoteReceiver inside the test process and plays the
 * device with a plain socket. The logger listens on a fixed UDP port, so tests that start one
 * cannot run side by side on one computer.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <thread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "log/qvNoteReceiver.h"
#include "net/qvZelNET.h"

#include "tests/log/process_support.h"
#include "tests/test_support.h"

namespace {

// Runs a program and gives its exit status and what it wrote.
int RunCaptured(const std::vector<std::string>& arguments, std::string& errors)
{
    // The shell sees the program as $0 and its arguments as $@, and sends errors into the captured
    // output. With exec the program takes the shell's place, so the exit status is its own.
    std::vector<std::string> bothStreams = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
    bothStreams.insert(bothStreams.end(), arguments.begin(), arguments.end());
    int out = -1;
    const pid_t pid = Spawn(bothStreams, &out);
    // Read to the end before waiting: a program that fills the pipe would block and not exit.
    errors = ReadToEnd(out);
    return WaitExit(pid);
}

// Gives the sender's exit status, 0 once the note is acknowledged. Two calls with the same message
// and the same time send the same note; without a time the option is left out.
int SendNote(const std::string& message, const std::string& time = "")
{
    std::vector<std::string> arguments = {QV_ZELNET_NOTE, "--uid", "7A70-00000042", "--fixture", "42", "--user", "ann",
                                          "--wait-ms", "1500"};
    if (!time.empty())
        arguments.insert(arguments.end(), {"--time", time});
    arguments.push_back(message);
    return WaitExit(Spawn(arguments));
}

// The logger running on a log in a fresh folder; stopped with SIGTERM.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Log = m_Folder.File("FixtureNotesLog.csv");
        // Announces stay on this computer, wherever the tests run.
        m_Logger = Spawn({QV_LOGD, "--log", m_Log, "--quiet", "--announce-to", "127.0.0.1"});
        ASSERT_GT(m_Logger, 0);
        // Ready once it answers.
        ASSERT_EQ(SendNote("warm-up"), 0);
    }
    void TearDown() override
    {
        // Still running when the test did not call Stop or ended early at a failed ASSERT. The
        // check matters: kill with -1 would signal every process this user may signal.
        if (m_Logger > 0) {
            kill(m_Logger, SIGKILL);
            WaitExit(m_Logger);
        }
    }
    // Ends the logger the orderly way and gives its exit status. The process number is cleared
    // because it is free for reuse after the wait, and TearDown must not kill a stranger.
    int Stop()
    {
        kill(m_Logger, SIGTERM);
        const int status = WaitExit(m_Logger);
        m_Logger = -1;
        return status;
    }
    // Counts lines, so a text found twice in one line counts once. The file is read anew on each
    // call, also while the logger runs.
    size_t CountInLog(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : Lines(ReadBytes(m_Log)))
            count += line.find(text) != std::string::npos;
        return count;
    }

    TempFolder m_Folder;
    std::string m_Log;
    pid_t m_Logger = -1;
};

TEST_F(LoggerTest, NotesAreAcknowledgedOnDiskOnceAndTheLockIsGoneAfterSigterm)
{
    EXPECT_EQ(SendNote("lamp, flickers"), 0);
    EXPECT_EQ(SendNote("sent twice", "1765800000000"), 0);
    EXPECT_EQ(SendNote("sent twice", "1765800000000"), 0) << "a copy is acknowledged too";
    EXPECT_EQ(WaitExit(Spawn({QV_ZELNET_NOTE, "--count", "500", "--uid", "7A70-00000001", "burst"})), 0);
    // After "--" a message may start with "-".
    EXPECT_EQ(WaitExit(Spawn({QV_ZELNET_NOTE, "--uid", "7A70-00000002", "--", "-12 dB on channel 3"})), 0);
    EXPECT_EQ(CountInLog(",7A70-00000002,-12 dB on channel 3,"), 1u);
    // Acknowledged means on disk, before the logger stops.
    EXPECT_EQ(CountInLog(",7A70-00000042,\"lamp, flickers\",,42,ann"), 1u);
    EXPECT_EQ(CountInLog("sent twice"), 1u);
    EXPECT_EQ(CountInLog(",burst,"), 500u);
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(Lines(ReadBytes(m_Log))[0], "EPOCH Time,ISO Date,ISO Time,UID,Note,Showname,Fixture ID,Username");
    EXPECT_FALSE(std::filesystem::exists(m_Folder.File("FixtureNotesLog.lck")));
}

TEST_F(LoggerTest, ASecondReceiverOnThisComputerIsRefusedWithAMessage)
{
    std::string errors;
    // The fixture's logger already holds the port. The second one gets a log of its own, so the
    // refusal cannot come from the lock on the first log.
    EXPECT_EQ(RunCaptured({QV_LOGD, "--log", m_Folder.File("other.csv"), "--announce-to", "127.0.0.1"}, errors), 1);
    EXPECT_NE(errors.find("cannot listen on UDP 8225"), std::string::npos) << errors;
}

TEST_F(LoggerTest, NotesWaitWhileTheLogIsLockedAndArriveOnce)
{
    // The lock has the log's name with the ending .lck and names another computer as its holder.
    WriteBytes(m_Folder.File("FixtureNotesLog.lck"), "In use by:\nQavlon R!Q\nfoh-laptop\n311\nheld\n");
    // The fixed time makes both runs below send the same note, so the log can tell the second from
    // a new one.
    std::vector<std::string> resend = {QV_ZELNET_NOTE, "--uid", "7A70-00000042", "--time", "1765800000000",
                                       "--wait-ms", "300", "--retries", "3", "held back"};
    EXPECT_EQ(WaitExit(Spawn(resend)), 1) << "nothing is acknowledged while the log is locked";
    std::filesystem::remove(m_Folder.File("FixtureNotesLog.lck"));
    // Element 6 is the value after --wait-ms; an argument put in before it would shift the index.
    resend[6] = "1500";
    EXPECT_EQ(WaitExit(Spawn(resend)), 0);
    // The attempts of both runs together leave one line.
    EXPECT_EQ(CountInLog("held back"), 1u);
    EXPECT_EQ(Stop(), 0);
}

TEST(Logger, ALogThatCannotBeUsedIsReported)
{
    TempFolder folder;
    std::string errors;
    EXPECT_EQ(RunCaptured({QV_LOGD, "--log", folder.File("no/such/folder/log.csv"), "--announce-to", "127.0.0.1"},
                          errors),
              1);
    EXPECT_NE(errors.find("cannot use the log"), std::string::npos) << errors;
    // Wrong use gives 2, a log that cannot be used gives 1. RunCaptured replaces the text in
    // errors, so the next check sees this run's output alone.
    EXPECT_EQ(RunCaptured({QV_LOGD}, errors), 2);
    EXPECT_NE(errors.find("usage: qavlon-logd --log FILE"), std::string::npos) << errors;
}

// A receiver asked to log into a file that is no log (a picture chosen by
// mistake) takes no note into it and acknowledges none, also on the
// attempts it makes again later.
TEST(Logger, AReceiverNeverWritesToAFileThatIsNoLog)
{
    TempFolder folder;
    const std::string picture = folder.File("FixtureNotesLog.csv");
    // The length is given because the bytes contain NULs; without it the string would end after
    // the first 8 of the 16.
    const std::string pictureBytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    WriteBytes(picture, pictureBytes);
    qvUdpSocket socket;
    // Port 0 lets the system pick a free port, so the test does not need the logger's own;
    // GetBoundPort tells which it was.
    ASSERT_TRUE(socket.Bind({0x7F000001, 0}));
    qvNoteReceiver receiver(socket);
    receiver.SetAnnounceAddress(0x7F000001);
    EXPECT_FALSE(receiver.OpenLog(picture));
    EXPECT_NE(receiver.GetStatus().Trouble.find("is not a notes log"), std::string::npos)
        << receiver.GetStatus().Trouble;

    // A device on 127.0.0.1:8224, where acknowledgements go.
    const int device = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    const int on = 1;
    setsockopt(device, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(qvZELNET_REMOTE_PORT);
    ASSERT_EQ(bind(device, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    qvZelNETNote note;
    note.Uid = qvRdmUid(0x7A70, 1);
    note.Timestamp = "1765800000000";
    note.Message = "lamp";
    const std::vector<uint8_t> datagram = qvEncodeZelNETNote(note);
    // From here on address is where the notes go, the receiver's port. Up to the bind above it was
    // the device's own.
    address.sin_port = htons(socket.GetBoundPort());
    bool acknowledged = false;
    const auto start = std::chrono::steady_clock::now();
    // The note is sent again on each round for 2.5 seconds, as a device does that gets no answer,
    // which gives the receiver many chances to store or acknowledge it wrongly.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500)) {
        sendto(device, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
        receiver.Turn(100);
        uint8_t reply[qvZELNET_RECEIVE_BUFFER];
        // Takes in what has arrived so far; one acknowledgement, opcode 0x0031 | 0x8000 = 0x8031,
        // is enough to set the flag for good.
        while (recv(device, reply, sizeof reply, 0) > 0)
            acknowledged = acknowledged || qvZelNETOpcode(reply, sizeof reply) == (qvZELNET_OP_NOTE | 0x8000);
    }
    close(device);
    EXPECT_FALSE(acknowledged);
    // Compares the whole file, so a column header added to the picture would show as well as a
    // note.
    EXPECT_EQ(ReadBytes(picture), pictureBytes);
}

} // namespace
