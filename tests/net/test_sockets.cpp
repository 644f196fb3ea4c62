#include <gtest/gtest.h>

#include <thread>

#include <algorithm>
#include <map>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "Library/Controls/bxFilterList.h"
#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"
#include "app/qvGlobals.h"
#include "app/qvMainFrame.h"
#include "log/qvLogFile.h"
#include "net/qvZelNET.h"
#include "net/qvZelNETSocket.h"
#include "tests/gui_input.h"
#include "tests/gui_support.h"
#include "tests/log/process_support.h"
#include "tests/test_support.h"

namespace {

// A plain UDP socket on 127.0.0.1, the test's side of the conversation.
class LoopbackPeer
{
public:
    explicit LoopbackPeer(uint16_t port = 0)
    {
        m_Fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const int on = 1;
        setsockopt(m_Fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_Bound = bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LoopbackPeer() { close(m_Fd); }
    bool IsBound() const { return m_Bound; }
    uint16_t Port() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    void SendTo(uint16_t port, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    bool Receive(std::vector<uint8_t>& bytes) const
    {
        bytes.resize(2048);
        const ssize_t n = recv(m_Fd, bytes.data(), bytes.size(), 0);
        if (n < 0)
            return false;
        bytes.resize(static_cast<size_t>(n));
        return true;
    }

private:
    int m_Fd = -1;
    bool m_Bound = false;
};

TEST(BaseSocket, SendsAndReceivesOnLoopback)
{
    qvBaseSocket closed(nullptr, 1);
    const char text[] = "x";
    EXPECT_FALSE(closed.SendTo(text, 1, "127.0.0.1"));
    EXPECT_TRUE(closed.SendToList(text, 1, wxArrayString()));

    // Remote port 0: datagrams go to the local port, here to itself.
    qvBaseSocket socket(nullptr, 1);
    ASSERT_TRUE(socket.Open(0, 0, true));
    const uint16_t port = socket.GetBoundPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(socket.GetRemotePort(), 0) << "the requested port was 0 too";

    LoopbackPeer peer;
    peer.SendTo(port, {1, 2, 3});
    uint8_t buffer[16];
    uint32_t sender = 0;
    uint32_t length = 0;
    ASSERT_TRUE(WaitFor([&] { return (length = socket.ReceiveFrom(buffer, sizeof buffer, &sender)) > 0; }));
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(sender, (127u << 24) | 1u);
    EXPECT_EQ(socket.ReceiveFrom(buffer, sizeof buffer, &sender), 0u) << "nothing more is waiting";
}

// The running program with a log in a fresh folder, talking to a peer that
// listens where acknowledgements go.
class NetworkNotes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_LogPath = m_Folder.File("FixtureNotesLog.csv");
        WriteBytes(m_LogPath, "");
        SetLastFile(m_LogPath);
        m_Frame = new qvMainFrame();
        m_Frame->Show(true);
        Pump();
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        WaitFor([] { return g_MainFrame == nullptr; });
    }
    TempFolder m_Folder;
    std::string m_LogPath;
    qvMainFrame* m_Frame = nullptr;
    LoopbackPeer m_Device{qvZELNET_REMOTE_PORT};
};

qvZelNETNote SampleNote()
{
    qvZelNETNote note;
    note.Uid = qvRdmUid(0x7FF7, 0x3A2B1C0D);
    note.FixtureId = 17;
    note.Timestamp = "1623844800123";
    note.Message = "gobo wheel stuck, noisy";
    note.Show = "Summer Tour";
    note.User = "ann";
    return note;
}

TEST_F(NetworkNotes, ASecondReceiverOnThisComputerIsRefusedThePort)
{
    ASSERT_TRUE(m_Frame->IsListening());
    // Without address reuse a second receiver fails instead of silently
    // taking the notes away from the first.
    qvZelNETSocket second(nullptr, 1);
    EXPECT_FALSE(second.Start());
}

TEST_F(NetworkNotes, ANoteIsLoggedThenAcknowledged)
{
    ASSERT_TRUE(m_Frame->IsListening());
    ASSERT_TRUE(m_Device.IsBound());
    const std::vector<uint8_t> datagram = qvEncodeZelNETNote(SampleNote());
    m_Device.SendTo(qvZELNET_LOCAL_PORT, datagram);
    std::vector<uint8_t> ack;
    ASSERT_TRUE(WaitFor([&] { return m_Device.Receive(ack); }, 1000));
    std::vector<uint8_t> expected = datagram;
    expected[8] |= 0x80;
    EXPECT_EQ(ack, expected);
    // On disk before the acknowledgement left.
    EXPECT_EQ(ReadBytes(m_LogPath).substr(0, 13), "1623844800000");
    EXPECT_NE(ReadBytes(m_LogPath).find(",7FF7-3A2B1C0D,\"gobo wheel stuck, noisy\",Summer Tour,17,ann\n"),
              std::string::npos)
        << ReadBytes(m_LogPath);
    // The window reads it from the log once it gets to it.
    EXPECT_TRUE(WaitFor([] { return g_Pool->GetCount() == 1u; }, 1000));
}

// Notes are received, written and acknowledged on a thread of their own:
// a window whose event loop is busy (a print preview, a sort of a million
// rows) still acknowledges every note within a second, and lists them once
// it gets back to its loop.
TEST_F(NetworkNotes, AcknowledgementsDoNotWaitForABusyWindow)
{
    ASSERT_TRUE(m_Frame->IsListening());
    const int count = 8;
    std::vector<double> latencies;
    std::thread device([&] {
        for (int i = 0; i < count; ++i) {
            qvZelNETNote note = SampleNote();
            note.FixtureId = static_cast<uint16_t>(i);
            const auto sent = std::chrono::steady_clock::now();
            m_Device.SendTo(qvZELNET_LOCAL_PORT, qvEncodeZelNETNote(note));
            std::vector<uint8_t> ack;
            double latency = -1;
            while (std::chrono::steady_clock::now() - sent < std::chrono::seconds(3)) {
                if (m_Device.Receive(ack)) {
                    latency = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            latencies.push_back(latency);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    // The event loop does not run meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    device.join();
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(latencies[i], 0) << "note " << i << " was never acknowledged";
        EXPECT_LT(latencies[i], 1.0) << "note " << i;
    }
    EXPECT_TRUE(WaitFor([&] { return g_Pool->GetCount() == static_cast<size_t>(count); }, 2000));
}

TEST_F(NetworkNotes, OtherOpcodesAndShortNotesGiveNothing)
{
    m_Device.SendTo(qvZELNET_LOCAL_PORT, qvEncodeZelNETNote(SampleNote(), 0x8031));
    const auto announce = qvEncodeZelNETAnnounce();
    m_Device.SendTo(qvZELNET_LOCAL_PORT, std::vector<uint8_t>(announce.begin(), announce.end()));
    std::vector<uint8_t> shortNote = qvEncodeZelNETNote(SampleNote());
    shortNote.resize(200);
    m_Device.SendTo(qvZELNET_LOCAL_PORT, shortNote);
    std::vector<uint8_t> reply;
    EXPECT_FALSE(WaitFor([&] { return m_Device.Receive(reply); }, 500));
    EXPECT_EQ(g_Pool->GetCount(), 0u);
    EXPECT_EQ(ReadBytes(m_LogPath), "");
}

TEST_F(NetworkNotes, ABurstIsTakenInWhole)
{
    // As many as the system's default receive queue holds on loopback.
    const int count = 80;
    for (int i = 0; i < count; ++i) {
        qvZelNETNote note = SampleNote();
        note.FixtureId = static_cast<uint16_t>(i);
        m_Device.SendTo(qvZELNET_LOCAL_PORT, qvEncodeZelNETNote(note));
    }
    int acks = 0;
    std::vector<uint8_t> ack;
    EXPECT_TRUE(WaitFor([&] {
        while (m_Device.Receive(ack))
            ++acks;
        return acks == count;
    }, 5000)) << acks << " acknowledgements";
    EXPECT_TRUE(WaitFor([&] { return g_Pool->GetCount() == static_cast<size_t>(count); }, 2000));
}

// While another copy holds the lock the device resends every second; the
// note is stored once and acknowledged once the lock is free.
TEST_F(NetworkNotes, ANoteResentWhileTheLogIsLockedIsStoredOnce)
{
    const std::string lock = m_Folder.File("FixtureNotesLog.lck");
    WriteBytes(lock, "In use by:\nQavlon R!Q\nfoh-laptop\n99\nheld\n");
    const std::vector<uint8_t> datagram = qvEncodeZelNETNote(SampleNote());
    std::vector<uint8_t> ack;
    for (int resend = 0; resend < 4; ++resend) {
        m_Device.SendTo(qvZELNET_LOCAL_PORT, datagram);
        EXPECT_FALSE(WaitFor([&] { return m_Device.Receive(ack); }, 300)) << "nothing is on disk yet";
    }
    // Not in the log yet: its device still holds it and sends it again.
    EXPECT_EQ(g_Pool->GetCount(), 0u);
    EXPECT_NE(m_Frame->GetStatusBar()->GetStatusText(0).Find("foh-laptop"), wxNOT_FOUND)
        << m_Frame->GetStatusBar()->GetStatusText(0);
    std::filesystem::remove(lock);
    m_Device.SendTo(qvZELNET_LOCAL_PORT, datagram);
    ASSERT_TRUE(WaitFor([&] { return m_Device.Receive(ack); }, 1000));
    const std::string file = ReadBytes(m_LogPath);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1) << file;
    EXPECT_TRUE(WaitFor([] { return g_Pool->GetCount() == 1u; }, 1000));
}

// A logger without a screen catches the notes; a window program on the
// same log (its port taken by the logger) sees them within two seconds.
TEST(LoggerAndWindow, ShareOneLog)
{
    TempFolder folder;
    const std::string log = folder.File("FixtureNotesLog.csv");
    const std::string send = QV_ZELNET_NOTE;
    const pid_t logger = Spawn({QV_LOGD, "--log", log, "--quiet", "--announce-to", "127.0.0.1"});
    ASSERT_GT(logger, 0);
    ASSERT_EQ(std::system((send + " --wait-ms 1000 --retries 10 warm-up > /dev/null").c_str()), 0);

    SetLastFile(log);
    auto* frame = new qvMainFrame();
    frame->Show(true);
    Pump();
    EXPECT_FALSE(frame->IsListening()) << "the logger holds the port";
    const size_t before = g_Pool->GetCount();
    ASSERT_EQ(std::system((send + " --uid 7A70-00000042 \"from the dimmer room\" > /dev/null").c_str()), 0);
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitFor([&] { return g_Pool->GetCount() == before + 1; }, 2000));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(2100));
    frame->Destroy();
    WaitFor([] { return g_MainFrame == nullptr; });
    kill(logger, SIGTERM);
    int status = 0;
    waitpid(logger, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A burst into the logger while the window, on the same log, removes notes
// now and then: every note the logger acknowledged is in the log once, the
// removed ones are not (they are in the removed-notes file), and the
// window ends up showing what the log holds.
TEST(LoggerAndWindow, ABurstIntoTheLoggerAndRemovalsInTheWindowLoseNothing)
{
    TempFolder folder;
    const std::string log = folder.File("FixtureNotesLog.csv");
    std::string before;
    for (int i = 0; i < 200; ++i)
        before += std::to_string(1600000000000 + i * 1000) + ",2020-09-13,12:26:40,7A70-00000001,old " +
                  std::to_string(i) + ",Tour,1,tech\n";
    WriteBytes(log, before);
    const pid_t logger = Spawn({QV_LOGD, "--log", log, "--quiet", "--announce-to", "127.0.0.1"});
    ASSERT_GT(logger, 0);
    const std::string send = QV_ZELNET_NOTE;
    ASSERT_EQ(std::system((send + " --wait-ms 1000 --retries 10 warm-up > /dev/null").c_str()), 0);

    SetLastFile(log);
    auto* frame = new qvMainFrame();
    frame->Show(true);
    ASSERT_TRUE(WaitFor([] { return g_Pool->GetCount() >= 201; }, 5000));
    const int burst = 60000;
    const pid_t sender = Spawn({QV_ZELNET_NOTE, "--count", std::to_string(burst), "--wait-ms", "2000", "--retries",
                                "20", "--uid", "7A70-00000077", "burst"});
    ASSERT_GT(sender, 0);
    bxBaseListPropertyGrid* list = frame->GetEntryPane()->GetList();
    for (int removal = 0; removal < 5; ++removal) {
        WaitFor([] { return false; }, 100);
        const std::string victim = "old " + std::to_string(removal * 10);
        long row = -1;
        for (long r = 0; r < list->GetItemCount() && row < 0; ++r)
            if (static_cast<qvEntry*>(list->GetObject(r))->Message().GetUtf8() == victim)
                row = r;
        ASSERT_GE(row, 0) << victim;
        list->ClickRow(row, false, false);
        Pump();
        wxTEST_DIALOG(EXPECT_EQ(frame->GetEntryPane()->RemoveSelectedObjects(), 1u),
                      wxExpectModal<wxMessageDialog>(wxID_YES));
    }
    EXPECT_EQ(WaitExit(sender), 0) << "every note of the burst acknowledged";
    const size_t expected = 200 - 5 + 1 + burst;
    EXPECT_TRUE(WaitFor([&] { return g_Pool->GetCount() == expected; }, 10000)) << g_Pool->GetCount();
    frame->Destroy();
    WaitFor([] { return g_MainFrame == nullptr; });
    kill(logger, SIGTERM);
    EXPECT_EQ(WaitExit(logger), 0);

    std::map<std::string, int> counts;
    for (const std::string& line : Lines(ReadBytes(log)))
        if (line.rfind("EPOCH", 0) != 0)
            ++counts[line];
    size_t burstNotes = 0, oldNotes = 0;
    for (const auto& [line, count] : counts) {
        EXPECT_EQ(count, 1) << line;
        burstNotes += line.find(",burst,") != std::string::npos;
        oldNotes += line.find(",old ") != std::string::npos;
    }
    EXPECT_EQ(burstNotes, static_cast<size_t>(burst));
    EXPECT_EQ(oldNotes, 195u);
    const std::string removed = ReadBytes(folder.File("FixtureNotesLog.removed.csv"));
    for (int removal = 0; removal < 5; ++removal) {
        const std::string victim = ",old " + std::to_string(removal * 10) + ",";
        EXPECT_NE(removed.find(victim), std::string::npos) << victim;
        EXPECT_EQ(ReadBytes(log).find(victim), std::string::npos) << victim;
    }
}

// The lines of a log of count notes, one second apart, over 5,000 fixtures.
std::string LogOfNotes(size_t count)
{
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += std::to_string(1600000000000 + i * 1000) + ",2020-09-13,12:26:40,7A70-" +
                 std::to_string(10000000 + i % 5000) + ",note " + std::to_string(i) + ",Tour,1,tech\n";
    return bytes;
}

// The window as a user starts it with log as its last file, holding bytes;
// the log is read only when asked.
qvMainFrame* ShowWindowOverLog(const std::string& log, const std::string& bytes)
{
    WriteBytes(log, bytes);
    SetLastFile(log);
    auto* frame = new qvMainFrame(wxString(), qvMainFrame::LoadAfterShown);
    frame->Show(true);
    return frame;
}

// A large log read once the window shows: a note that arrives meanwhile is
// stored once and acknowledged once it is on disk; quitting right after
// the reading keeps it.
TEST(StartUpLoad, ANoteArrivingWhileALargeLogIsReadIsWrittenAndAcknowledgedOnce)
{
    TempFolder folder;
    const std::string log = folder.File("FixtureNotesLog.csv");
    constexpr size_t Notes = 200000;
    const std::string bytes = LogOfNotes(Notes);
    qvMainFrame* frame = ShowWindowOverLog(log, bytes);
    Pump();
    EXPECT_EQ(g_Pool->GetCount(), 0u) << "nothing is read before the window shows";

    // The note is on its way before the reading starts and is sent again
    // until it is acknowledged.
    const pid_t sender = Spawn({QV_ZELNET_NOTE, "--uid", "7A70-00000042", "--time", "1765800000000", "--wait-ms",
                                "300", "--retries", "40", "came in while loading"});
    ASSERT_GT(sender, 0);
    wxMilliSleep(200);
    frame->OfferNewLogIfNone(); // reads the log
    EXPECT_GE(g_Pool->GetCount(), Notes);
    int status = -1;
    EXPECT_TRUE(WaitFor([&] { return waitpid(sender, &status, WNOHANG) == sender; }, 15000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "acknowledged";
    frame->Close(true);
    EXPECT_TRUE(WaitFor([] { return g_MainFrame == nullptr; }, 5000));
    const std::string after = ReadBytes(log);
    size_t copies = 0;
    for (size_t at = after.find("came in while loading"); at != std::string::npos;
         at = after.find("came in while loading", at + 1))
        ++copies;
    EXPECT_EQ(copies, 1u);
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), static_cast<long>(Notes + 1));
}

// Quitting with Ctrl+Q while a large log is being read: the quit is carried
// out once the reading is done, the log keeps every byte it had and no lock
// is left behind.
TEST(StartUpLoad, QuittingWhileALargeLogIsReadLosesNothing)
{
    TempFolder folder;
    const std::string log = folder.File("FixtureNotesLog.csv");
    constexpr size_t Notes = 300000;
    const std::string bytes = LogOfNotes(Notes);
    qvMainFrame* frame = ShowWindowOverLog(log, bytes);
    frame->Raise();
    ASSERT_TRUE(WaitFor([&] { return frame->IsActive(); }, 5000)) << "the window has the keyboard";

    XdoRun quit({"sleep", "0.05", "key", "ctrl+q"});
    frame->OfferNewLogIfNone(); // reads the log; no event is handled meanwhile
    EXPECT_TRUE(quit.IsFinished()) << "the keys went out while the log was read";
    EXPECT_TRUE(WaitFor([] { return g_MainFrame == nullptr; }, 10000)) << "the window closes";
    EXPECT_TRUE(ReadBytes(log) == bytes) << "the log is as it was";
    std::vector<std::string> left;
    for (const auto& item : std::filesystem::directory_iterator(folder.Path()))
        left.push_back(item.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"FixtureNotesLog.csv"});
}

} // namespace
