#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <thread>

#include "tests/log/process_support.h"
#include "tests/test_support.h"

namespace {

// Runs a program and gives its exit status and what it wrote.
int RunCaptured(const std::vector<std::string>& arguments, std::string& errors)
{
    std::vector<std::string> bothStreams = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
    bothStreams.insert(bothStreams.end(), arguments.begin(), arguments.end());
    int out = -1;
    const pid_t pid = Spawn(bothStreams, &out);
    errors = ReadToEnd(out);
    return WaitExit(pid);
}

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
        if (m_Logger > 0) {
            kill(m_Logger, SIGKILL);
            WaitExit(m_Logger);
        }
    }
    int Stop()
    {
        kill(m_Logger, SIGTERM);
        const int status = WaitExit(m_Logger);
        m_Logger = -1;
        return status;
    }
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
    EXPECT_EQ(RunCaptured({QV_LOGD, "--log", m_Folder.File("other.csv"), "--announce-to", "127.0.0.1"}, errors), 1);
    EXPECT_NE(errors.find("cannot listen on UDP 8225"), std::string::npos) << errors;
}

TEST_F(LoggerTest, NotesWaitWhileTheLogIsLockedAndArriveOnce)
{
    WriteBytes(m_Folder.File("FixtureNotesLog.lck"), "In use by:\nQavlon R!Q\nfoh-laptop\n311\nheld\n");
    std::vector<std::string> resend = {QV_ZELNET_NOTE, "--uid", "7A70-00000042", "--time", "1765800000000",
                                       "--wait-ms", "300", "--retries", "3", "held back"};
    EXPECT_EQ(WaitExit(Spawn(resend)), 1) << "nothing is acknowledged while the log is locked";
    std::filesystem::remove(m_Folder.File("FixtureNotesLog.lck"));
    resend[6] = "1500";
    EXPECT_EQ(WaitExit(Spawn(resend)), 0);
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
    EXPECT_EQ(RunCaptured({QV_LOGD}, errors), 2);
    EXPECT_NE(errors.find("usage: qavlon-logd --log FILE"), std::string::npos) << errors;
}

} // namespace
