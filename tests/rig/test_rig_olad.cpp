// Against a real olad (olad.sh): its Dummy device answers RDM as six
// fixtures, 7A70-FFFFFF00 to 7A70-FFFFFF05, on universe 1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "log/qvLogBytes.h"
#include "rig/qvRig.h"
#include "rig/qvRigDiscovery.h"
#include "tests/label_decoding.h"
#include "tests/log/process_support.h"
#include "tests/test_support.h"

namespace {

// Set in SetUp() and deleted in TearDown() of the environment. Olad() dereferences it, so it may
// be called only between the two.
TempFolder* g_OladFolder = nullptr;

// Runs the script with a command, the shared folder and the number of moving lights, and is true
// only if the script exits with 0. With "0" the Dummy device has one fixture less.
bool Olad(const std::string& command, const std::string& movingLights = "1")
{
    const std::string line = "sh " QV_OLAD_SCRIPT " " + command + " " + g_OladFolder->Path() + " " + movingLights;
    return std::system(line.c_str()) == 0;
}

// One daemon serves all the tests of the program. A test that stops it or changes its fixtures has
// to start it again with the default before it ends, or the tests after it meet the wrong rig.
class OladEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_OladFolder = new TempFolder;
        ASSERT_TRUE(Olad("start")) << "olad did not start";
    }
    void TearDown() override
    {
        // The daemon is stopped first because the script is still given the folder, which is
        // deleted next.
        Olad("stop");
        delete g_OladFolder;
    }
};
// The initialiser runs before main(), so the environment is registered by the time the tests
// start. googletest owns the object and deletes it; nothing here may do so.
const auto* const g_Environment = ::testing::AddGlobalTestEnvironment(new OladEnvironment);

struct ProgramRun {
    int Status;
    std::string Out, Err;
};

// A program with its standard output and error.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const TempFolder& folder)
{
    // Single quotes keep spaces within an argument together for the shell, so an argument must not
    // contain a single quote itself.
    std::string line;
    for (const std::string& argument : arguments)
        line += "'" + argument + "' ";
    const std::string err = folder.File("stderr");
    int out = -1;
    const pid_t pid = Spawn({"/bin/sh", "-c", line + "2>'" + err + "'"}, &out);
    ProgramRun run;
    // The output is read to its end before waiting: a program that fills the pipe would otherwise
    // block and never exit. Errors go to a file, so there is no second pipe to empty at the same
    // time.
    run.Out = ReadToEnd(out);
    run.Status = WaitExit(pid);
    run.Err = ReadBytes(err);
    return run;
}

// The one note is about 7A70-FFFFFF02, the moving light, and gives it fixture ID 12. The label
// test looks for that number in the PDF.
std::string NewLog(const TempFolder& folder)
{
    const std::string log = folder.File("FixtureNotesLog.csv");
    WriteBytes(log, std::string(qvLOG_HEADER) + "\n1798684800000,2026-12-31,00:00:00,7A70-FFFFFF02,gobo stuck,Tour,12,tech\n");
    return log;
}

// Counts what a discovery reports. Given a flag, it also sets it at the first answer, which
// cancels the discovery from within its own callback.
class Counting : public qvRigDiscoveryObserver
{
public:
    explicit Counting(std::atomic<bool>* cancelAfterFirst = nullptr) : m_Cancel(cancelAfterFirst) {}
    void OnFound(const std::vector<qvRdmUid>& uids) override { Found = uids.size(); }
    void OnAnswer(const qvRdmAnswers&, size_t answered, size_t asked) override
    {
        // The counter goes up inside the check, so the first call must report 1, not 0: an answer
        // is already included when the observer hears of it.
        EXPECT_EQ(answered, ++Answers) << "answers are counted as they come";
        Asked = asked;
        if (m_Cancel)
            m_Cancel->store(true);
    }
    size_t Found = 0, Answers = 0, Asked = 0;

private:
    std::atomic<bool>* m_Cancel;
};

} // namespace

TEST(RigDiscovery, FindsTheDummyFixturesWithWhatTheySay)
{
    ASSERT_TRUE(qvRigDiscoveryAvailable()) << qvRigDiscoveryUnavailableReason();
    std::atomic<bool> cancel{false};
    Counting counting;
    const auto started = std::chrono::steady_clock::now();
    const qvRigDiscoveryResult result = qvDiscoverRig(1, &counting, cancel);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The time is printed for the reader only; no limit is checked.
    std::printf("discovery and %zu questions to %zu fixtures: %.3f s\n", counting.Answers, counting.Found, seconds);
    ASSERT_EQ(result.Result, qvRigDiscoveryResult::Outcome::Done) << result.Message;
    EXPECT_TRUE(result.DiscoveryFinished);
    EXPECT_EQ(counting.Found, 6u);
    // Each fixture is asked the same number of questions, and an answer is reported for every one
    // of them.
    EXPECT_EQ(counting.Answers, 6 * qvRIG_QUESTION_COUNT);
    ASSERT_EQ(result.Fixtures.size(), 6u);
    for (const qvRdmAnswers& fixture : result.Fixtures) {
        EXPECT_EQ(fixture.Uid.Manufacturer(), 0x7A70);
        EXPECT_EQ(fixture.Manufacturer.value_or(""), "Open Lighting Project");
        EXPECT_TRUE(fixture.DeviceInfo && fixture.Model && fixture.DeviceLabel && fixture.Software)
            << fixture.Uid.ToString() << " left a question unanswered";
    }
    // Index 2 relies on the fixtures being in UID order, which the next line confirms for this
    // one.
    const qvRdmAnswers& movingLight = result.Fixtures[2];
    EXPECT_EQ(movingLight.Uid.ToString(), "7A70-FFFFFF02");
    EXPECT_EQ(movingLight.Model.value_or(""), "OLA Moving Light");
    EXPECT_EQ(movingLight.DeviceLabel.value_or(""), "Dummy Moving Light");
    EXPECT_EQ(movingLight.DeviceInfo->StartAddress, 1);
    EXPECT_EQ(movingLight.DeviceInfo->Footprint, 17);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the version number free.
    EXPECT_EQ(movingLight.Software.value_or("").rfind("OLA Version", 0), 0u) << movingLight.Software.value_or("");
}

TEST(RigDiscovery, CancelStopsTheQuestions)
{
    std::atomic<bool> cancel{false};
    // The observer and the discovery share one flag. It is set at the first answer, when the
    // search for fixtures is already over, so all six are still in the result.
    Counting counting(&cancel);
    const qvRigDiscoveryResult result = qvDiscoverRig(1, &counting, cancel);
    EXPECT_EQ(result.Result, qvRigDiscoveryResult::Outcome::Cancelled);
    EXPECT_TRUE(result.DiscoveryFinished) << "cancelled while asking: the fixtures found are known";
    EXPECT_EQ(result.Fixtures.size(), 6u);
    // The check asks for fewer answers than questions, not for exactly one, so answers that still
    // come in after the flag is set do no harm.
    EXPECT_LT(counting.Answers, counting.Asked) << "questions went on after Cancel";
}

// The command line from discovery to the rig file, twice: the second time
// the moving light has left the rig (the Dummy device then numbers the
// others from FFFFFF00 again, so its last UID is the one gone).
TEST(RigDiscovery, RigFileAfterASecondDiscoveryWithOneFixtureGone)
{
    TempFolder folder;
    const std::string log = NewLog(folder);
    ProgramRun run = RunProgram({QV_RIG, "discover", "1", "--log", log}, folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("OLA Moving Light"), std::string::npos) << run.Out;
    qvRig rig;
    std::string error;
    ASSERT_TRUE(qvReadRig(qvRigPathFor(log), rig, error)) << error;
    ASSERT_EQ(rig.size(), 6u);
    EXPECT_EQ(rig.at("7A70-FFFFFF02").Model, "OLA Moving Light");
    // Kept from the first run for the fixture that will be missing from the second, to show that
    // its time stands still while the others' moves on.
    const long long firstSeen = rig.at("7A70-FFFFFF05").LastSeenMs;

    ASSERT_TRUE(Olad("start", "0"));
    run = RunProgram({QV_RIG, "discover", "1", "--log", log}, folder);
    // The moving light is brought back before any check on the second run. A failed ASSERT leaves
    // the test at once and would leave five fixtures to the tests that follow.
    const bool restored = Olad("start");
    ASSERT_EQ(run.Status, 0) << run.Err;
    ASSERT_TRUE(qvReadRig(qvRigPathFor(log), rig, error)) << error;
    ASSERT_EQ(rig.size(), 6u) << "the fixture that left stays in the rig";
    for (const auto& [uid, fixture] : rig) {
        // Five fixtures now answer as FFFFFF00 to FFFFFF04. FFFFFF02 therefore counts as seen,
        // although another fixture has that number now.
        EXPECT_EQ(fixture.Gone, uid == "7A70-FFFFFF05") << uid;
        EXPECT_EQ(fixture.LastSeenMs > firstSeen, uid != "7A70-FFFFFF05") << uid;
    }
    EXPECT_EQ(rig.at("7A70-FFFFFF05").LastSeenMs, firstSeen);
    EXPECT_EQ(rig.at("7A70-FFFFFF05").SeenText().rfind("not seen since ", 0), 0u);
    run = RunProgram({QV_RIG, "list", "--log", log}, folder);
    EXPECT_NE(run.Out.find("not seen since"), std::string::npos) << run.Out;
    EXPECT_TRUE(restored);
}

TEST(RigLabels, EveryFixtureFoundDecodesBackWithItsModelAndAddress)
{
    TempFolder folder;
    const std::string log = NewLog(folder);
    ProgramRun run = RunProgram({QV_LABELS, "--layout", "roll", "-o", folder.File("rig.png"), "--from-rdm", "1", "--log", log},
                         folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> files = Lines(run.Out);
    ASSERT_EQ(files.size(), 6u) << run.Out;
    // A multiset ignores the order of the files but still fails if a UID is missing or is decoded
    // twice.
    std::multiset<std::string> decoded;
    for (const std::string& file : files)
        for (const std::string& text : DecodeQrCodes(file))
            decoded.insert(text);
    std::multiset<std::string> expected;
    for (int i = 0; i < 6; ++i)
        expected.insert("UID: 7A70-FFFFFF0" + std::to_string(i));
    EXPECT_EQ(decoded, expected);

    // This run asks no fixture anything: it reads the rig file that the run above left beside the
    // log, so the two cannot change places.
    run = RunProgram({QV_LABELS, "-o", folder.File("rig.pdf"), "--from-rig", log}, folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    run = RunProgram({"pdftotext", "-layout", folder.File("rig.pdf"), "-"}, folder);
    // The two escaped bytes are the middle dot in UTF-8. The 12 comes from the note in the log,
    // the 1 from the fixture's own start address.
    EXPECT_NE(run.Out.find("Fixture 12 \xC2\xB7 DMX 1"), std::string::npos) << "the fixture ID from the log\n" << run.Out;
    EXPECT_NE(run.Out.find("OLA Moving Light"), std::string::npos) << run.Out;
}

TEST(RigDiscovery, SaysWhatIsMissing)
{
    TempFolder folder;
    // The daemon is running here and only the universe is missing, which has to read differently
    // from a daemon that cannot be reached.
    ProgramRun run = RunProgram({QV_RIG, "discover", "9"}, folder);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("olad has no universe 9"), std::string::npos) << run.Err;

    // With the daemon down, the rig program, the label program and a direct call each try a
    // discovery. Their results are only collected at first; the daemon is started again before
    // they are checked, so a failure here does not spread to later tests.
    ASSERT_TRUE(Olad("stop"));
    run = RunProgram({QV_RIG, "discover", "1", "--log", NewLog(folder)}, folder);
    const ProgramRun labels = RunProgram({QV_LABELS, "-o", folder.File("rig.pdf"), "--from-rdm", "1"}, folder);
    std::atomic<bool> cancel{false};
    const qvRigDiscoveryResult result = qvDiscoverRig(1, nullptr, cancel);
    ASSERT_TRUE(Olad("start"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("Cannot reach olad"), std::string::npos) << run.Err;
    struct stat info;
    EXPECT_NE(stat(folder.File("FixtureRig.csv").c_str(), &info), 0) << "no rig file from a failed discovery";
    EXPECT_EQ(labels.Status, 1);
    EXPECT_NE(labels.Err.find("Cannot reach olad"), std::string::npos) << labels.Err;
    EXPECT_EQ(result.Result, qvRigDiscoveryResult::Outcome::NoDaemon);
}
