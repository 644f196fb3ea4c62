// The central store against a real PostgreSQL server, which the test
// command starts in a temporary folder (QV_TEST_PG_DIR; see pg-server.sh).
// Each test has a database of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <random>
#include <thread>

#include <mutex>

#include "central/qvCentralQueries.h"
#include "central/qvCentralStore.h"
#include "central/qvCentralSync.h"
#include "central/qvCentralUploader.h"
#include "log/qvLogBytes.h"
#include "log/qvNoteLine.h"
#include "tests/log/process_support.h"
#include "tests/test_support.h"

namespace {

std::string ServerDir()
{
    const char* dir = std::getenv("QV_TEST_PG_DIR");
    return dir ? dir : "";
}

void Server(const std::string& command)
{
    ASSERT_EQ(std::system(("sh " QV_PG_SERVER " " + command + " " + ServerDir()).c_str()), 0) << command;
}

bool WaitUntil(const std::function<bool()>& condition, int ms = 20000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

qvNoteFields Note(long long seconds, const std::string& uid, const std::string& message)
{
    qvNoteFields note;
    qvSetNoteMoment(note, seconds);
    note[qvNOTE_UID] = uid;
    note[qvNOTE_MESSAGE] = message;
    note[qvNOTE_SHOW] = "Tour";
    note[qvNOTE_FIXTURE] = "12";
    note[qvNOTE_USER] = "ann";
    return note;
}

std::string Lines(const std::vector<qvNoteFields>& notes)
{
    std::string lines;
    for (const qvNoteFields& note : notes)
        lines += qvNoteLine(note);
    return lines;
}

std::vector<qvNoteFields> ManyNotes(size_t count, long long from, const std::string& uidStem = "7A70-0000")
{
    std::vector<qvNoteFields> notes;
    for (size_t i = 0; i < count; ++i) {
        char uid[32];
        std::snprintf(uid, sizeof uid, "%s%04zX", uidStem.c_str(), i % 300);
        notes.push_back(Note(from + static_cast<long long>(i), uid,
                             "note " + std::to_string(i) + (i % 7 == 0 ? ", with a comma\nand a line break" : "")));
    }
    return notes;
}

class CentralTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_FALSE(ServerDir().empty()) << "QV_TEST_PG_DIR names the test server's folder";
        std::random_device random;
        m_Database = "qv_test_" + std::to_string(random() % 1000000000);
        Admin("CREATE DATABASE " + m_Database);
        m_Target = "host=" + ServerDir() + " user=qv dbname=" + m_Database;
        m_Log = m_Folder.File("FixtureNotesLog.csv");
    }
    void TearDown() override { Admin("DROP DATABASE IF EXISTS " + m_Database + " WITH (FORCE)"); }

    // A command as the server's superuser, on its own connection.
    void Admin(const std::string& sql, const std::string& database = "postgres")
    {
        PGconn* admin = PQconnectdb(("host=" + ServerDir() + " user=qv dbname=" + database).c_str());
        ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
        PGresult* result = PQexec(admin, sql.c_str());
        EXPECT_TRUE(PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK)
            << sql << ": " << PQerrorMessage(admin);
        PQclear(result);
        PQfinish(admin);
    }
    // A number the store's database answers, -1 when it cannot.
    long long Count(const std::string& sql)
    {
        qvCentralStore store;
        if (!store.Open(m_Target, "qv-test"))
            return -1;
        PGresult* result = PQexec(store.Connection(), sql.c_str());
        const long long count = PQresultStatus(result) == PGRES_TUPLES_OK ? std::atoll(PQgetvalue(result, 0, 0)) : -1;
        PQclear(result);
        return count;
    }
    long long Stored() { return Count("SELECT count(*) FROM qv_notes"); }
    long long MarkedRemoved() { return Count("SELECT count(*) FROM qv_notes WHERE removed_at IS NOT NULL"); }
    bool Pass(qvCentralSync& sync, qvCentralSync::Pass* pass = nullptr)
    {
        qvCentralStore store;
        if (!store.Open(m_Target, "qv-test"))
            return false;
        qvCentralSync::Pass done;
        std::string error;
        const bool ok = sync.Run(store, done, error);
        if (pass)
            *pass = done;
        return ok;
    }
    // Another copy's rewrite: a new file in the log's place, without the
    // notes it removed, which go to the removed-notes file.
    void RewriteWithout(std::vector<qvNoteFields>& notes, size_t removed)
    {
        AppendBytes(qvRemovedNotesPathFor(m_Log), qvNoteLine(notes[removed]));
        notes.erase(notes.begin() + static_cast<long>(removed));
        WriteBytes(m_Log + ".new", std::string(qvLOG_HEADER) + "\n" + Lines(notes));
        std::rename((m_Log + ".new").c_str(), m_Log.c_str());
    }

    TempFolder m_Folder;
    std::string m_Database;
    std::string m_Target;
    std::string m_Log;
};

TEST_F(CentralTest, TheSchemaIsMadeOnceAndAStoreMadeNewerIsRefused)
{
    qvCentralStore store;
    ASSERT_TRUE(store.Open(m_Target, "qv-test")) << store.GetError();
    EXPECT_EQ(store.GetSchemaVersion(), qvCentralStore::SchemaVersion);
    store.Close();
    qvCentralStore again;
    ASSERT_TRUE(again.Open(m_Target, "qv-test")) << again.GetError();
    again.Close();
    EXPECT_EQ(Count("SELECT count(*) FROM qv_schema"), qvCentralStore::SchemaVersion);
    EXPECT_EQ(Count("SELECT count(*) FROM pg_indexes WHERE tablename = 'qv_notes'"), 3) << "key, once, history";

    Admin("INSERT INTO qv_schema (version) VALUES (99)", m_Database);
    qvCentralStore newer;
    EXPECT_FALSE(newer.Open(m_Target, "qv-test"));
    EXPECT_NE(newer.GetError().find("newer version"), std::string::npos) << newer.GetError();
}

// Whatever interrupts an upload, every note of the log ends up in the
// store exactly once: the server killed in the middle and started again,
// the link down for a while, the log rewritten by another copy between two
// passes.
TEST_F(CentralTest, EveryNoteArrivesOnceWhateverInterruptsTheUpload)
{
    struct Interruption {
        const char* What;
        std::function<void(CentralTest&, std::vector<qvNoteFields>&, qvCentralUploader&)> During;
    };
    const Interruption interruptions[] = {
        {"the server killed mid-upload",
         [](CentralTest&, std::vector<qvNoteFields>& notes, qvCentralUploader& uploader) {
             ASSERT_TRUE(WaitUntil([&] { return uploader.GetStatus().NotesSent > 0; }));
             Server("kill");
             EXPECT_LT(uploader.GetStatus().NotesSent, notes.size()) << "killed in the middle";
             EXPECT_TRUE(WaitUntil([&] { return !uploader.GetStatus().Trouble.empty(); }));
             Server("restart");
         }},
        {"the link down for a while",
         [](CentralTest& test, std::vector<qvNoteFields>& notes, qvCentralUploader& uploader) {
             Server("stop");
             const std::vector<qvNoteFields> more = ManyNotes(500, 5000000, "7A71-0000");
             AppendBytes(test.m_Log, Lines(more));
             notes.insert(notes.end(), more.begin(), more.end());
             uploader.Poke();
             EXPECT_TRUE(WaitUntil([&] { return !uploader.GetStatus().Reached; }));
             std::this_thread::sleep_for(std::chrono::milliseconds(1500));
             Server("restart");
         }},
        {"the log rewritten by another copy",
         [](CentralTest& test, std::vector<qvNoteFields>& notes, qvCentralUploader& uploader) {
             ASSERT_TRUE(WaitUntil([&] { return uploader.GetStatus().NotesSent > 0; }));
             test.RewriteWithout(notes, 3);
             const std::vector<qvNoteFields> more = ManyNotes(200, 6000000, "7A72-0000");
             AppendBytes(test.m_Log, Lines(more));
             notes.insert(notes.end(), more.begin(), more.end());
             uploader.Poke();
         }},
    };
    for (const Interruption& interruption : interruptions) {
        SCOPED_TRACE(interruption.What);
        TearDown();
        SetUp();
        std::vector<qvNoteFields> notes = ManyNotes(120000, 1000000);
        WriteBytes(m_Log, std::string(qvLOG_HEADER) + "\n" + Lines(notes));
        const size_t removed = std::string(interruption.What).find("rewritten") != std::string::npos ? 1 : 0;
        {
            qvCentralUploader uploader(m_Target, m_Log, "Tour", "laptop");
            uploader.SetBatchBytes(64 << 10);
            uploader.Start();
            interruption.During(*this, notes, uploader);
            EXPECT_TRUE(WaitUntil([&] {
                return uploader.GetStatus().Reached && Stored() == static_cast<long long>(notes.size() + removed) &&
                       MarkedRemoved() == static_cast<long long>(removed);
            }, 60000)) << Stored() << " stored of " << notes.size() + removed << "; " << uploader.GetStatus().Trouble;
        }
        EXPECT_EQ(Count("SELECT count(*) FROM (SELECT DISTINCT epoch_time, uid, note FROM qv_notes) n"),
                  static_cast<long long>(notes.size() + removed));
    }
}

// The window and the logger may both send the log they share: each note
// is still stored once.
TEST_F(CentralTest, TwoCopiesSendingOneLogAtOnceStoreEachNoteOnce)
{
    const std::vector<qvNoteFields> notes = ManyNotes(30000, 1000);
    WriteBytes(m_Log, Lines(notes));
    {
        qvCentralUploader window(m_Target, m_Log, "Tour", "laptop"), logger(m_Target, m_Log, "Tour", "logger");
        window.SetBatchBytes(16 << 10);
        logger.SetBatchBytes(16 << 10);
        window.Start();
        logger.Start();
        EXPECT_TRUE(WaitUntil([&] {
            return window.GetStatus().Passes > 0 && logger.GetStatus().Passes > 0 &&
                   Stored() == static_cast<long long>(notes.size());
        }, 60000)) << Stored() << "; " << window.GetStatus().Trouble << "; " << logger.GetStatus().Trouble;
    }
    EXPECT_EQ(Stored(), static_cast<long long>(notes.size()));
}

// Closing the window (or stopping the logger) in the middle of a large
// upload waits for one batch, not for the whole log; the rest is sent by
// the next copy that sends the log.
TEST_F(CentralTest, StoppingInTheMiddleOfAnUploadWaitsForOneBatchOnly)
{
    const std::vector<qvNoteFields> notes = ManyNotes(120000, 1000);
    WriteBytes(m_Log, Lines(notes));
    size_t sentBeforeStop = 0;
    double stopSeconds = 0;
    {
        qvCentralUploader uploader(m_Target, m_Log, "Tour", "laptop");
        uploader.SetBatchBytes(16 << 10);
        uploader.Start();
        ASSERT_TRUE(WaitUntil([&] { return uploader.GetStatus().NotesSent > 0; }));
        const auto start = std::chrono::steady_clock::now();
        uploader.Stop();
        stopSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sentBeforeStop = uploader.GetStatus().NotesSent;
    }
    EXPECT_LT(sentBeforeStop, notes.size()) << "stopped in the middle";
    EXPECT_LT(stopSeconds, 1.0);
    qvCentralUploader again(m_Target, m_Log, "Tour", "laptop");
    again.Start();
    EXPECT_TRUE(WaitUntil([&] { return Stored() == static_cast<long long>(notes.size()); }, 60000)) << Stored();
}

// Two shows' logs with notes of one fixture: its history counts both and
// reads in time order across them.
TEST_F(CentralTest, TwoShowsNotesOfOneFixtureMakeOneHistory)
{
    const std::string other = m_Folder.File("other/FixtureNotesLog.csv");
    std::filesystem::create_directories(m_Folder.File("other"));
    WriteBytes(m_Log, Lines({Note(100, "7A70-FFFFFF00", "lamp flickers"), Note(300, "7A70-FFFFFF00", "Fixed: new lamp"),
                             Note(400, "7A70-00000001", "fan noisy")}));
    WriteBytes(other, Lines({Note(200, "7A70-FFFFFF00", "gobo stuck"), Note(500, "7A70-FFFFFF00", "gobo stuck again")}));
    qvCentralSync tosca(m_Log, "Tosca, Vienna", "laptop-1"), aida(other, "Aida, Verona", "laptop-2");
    ASSERT_TRUE(Pass(tosca));
    ASSERT_TRUE(Pass(aida));
    ASSERT_TRUE(Pass(aida)) << "a second pass sends nothing again";
    qvCentralStore store;
    ASSERT_TRUE(store.Open(m_Target, "qv-test")) << store.GetError();
    qvCentralCounts counts;
    ASSERT_TRUE(store.CountHistory("7A70-FFFFFF00", counts)) << store.GetError();
    EXPECT_EQ(counts.Notes, 4u);
    EXPECT_EQ(counts.Sources, 2u);
    std::vector<qvStoredNote> history;
    ASSERT_TRUE(store.FetchHistory("7A70-FFFFFF00", history));
    std::vector<std::string> read;
    for (const qvStoredNote& note : history)
        read.push_back(note.Source + ": " + note.Fields[qvNOTE_MESSAGE]);
    EXPECT_EQ(read, (std::vector<std::string>{"Tosca, Vienna: lamp flickers", "Aida, Verona: gobo stuck",
                                              "Tosca, Vienna: Fixed: new lamp", "Aida, Verona: gobo stuck again"}));
    EXPECT_EQ(Stored(), 5);
    EXPECT_EQ(qvCentralMarker::Load(qvCentralMarker::PathFor(m_Log)).Source, "Tosca, Vienna");
}

// A note removed in the show's log is marked removed in the store (and
// stays there); brought back, it is unmarked. A note removed beside its
// twin that the log still holds (a duplicate) stays unmarked.
TEST_F(CentralTest, RemovalsAreMarkedAndRestoredNotesUnmarked)
{
    std::vector<qvNoteFields> notes = {Note(100, "7A70-00000001", "lamp"), Note(200, "7A70-00000002", "fan"),
                                       Note(300, "7A70-00000003", "gobo"), Note(300, "7A70-00000003", "gobo")};
    WriteBytes(m_Log, Lines(notes));
    qvCentralSync sync(m_Log, "Tour", "laptop");
    qvCentralSync::Pass pass;
    ASSERT_TRUE(Pass(sync, &pass));
    EXPECT_EQ(pass.NotesSent, 4u);
    EXPECT_EQ(Stored(), 3) << "the two equal notes are one";

    const qvNoteFields fan = notes[1];
    RewriteWithout(notes, 3); // one of the twins
    RewriteWithout(notes, 1); // the fan note
    ASSERT_TRUE(Pass(sync, &pass));
    EXPECT_TRUE(pass.FromStart);
    EXPECT_EQ(pass.MarkedRemoved, 1u);
    EXPECT_EQ(MarkedRemoved(), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM qv_notes WHERE removed_at IS NOT NULL AND note = 'fan'"), 1);

    // Restored: back in the log, out of the removed-notes file.
    AppendBytes(m_Log, qvNoteLine(fan));
    WriteBytes(qvRemovedNotesPathFor(m_Log), qvNoteLine(notes.back()));
    ASSERT_TRUE(Pass(sync, &pass));
    EXPECT_EQ(MarkedRemoved(), 0);
    EXPECT_EQ(Stored(), 3);
}

// A wrong password or a missing database is said plainly, without the
// password; the notes wait in the log and arrive once the target is right.
TEST_F(CentralTest, AWrongPasswordOrAMissingDatabaseIsSaidPlainlyAndLosesNothing)
{
    Admin("CREATE ROLE qv_secret LOGIN PASSWORD 'right-one'");
    Admin("GRANT ALL ON DATABASE " + m_Database + " TO qv_secret");
    Admin("ALTER DATABASE " + m_Database + " OWNER TO qv_secret");
    const struct {
        std::string Target;
        const char* Says;
    } cases[] = {
        {"host=" + ServerDir() + " user=qv_secret password=wrong-one dbname=" + m_Database, "password authentication failed"},
        {"host=" + ServerDir() + " user=qv dbname=no_such_store", "does not exist"},
    };
    WriteBytes(m_Log, Lines(ManyNotes(50, 1000)));
    const std::string logBefore = ReadBytes(m_Log);
    for (const auto& c : cases) {
        qvCentralStore store;
        EXPECT_FALSE(store.Open(c.Target, "qv-test"));
        EXPECT_NE(store.GetError().find(c.Says), std::string::npos) << store.GetError();
        EXPECT_EQ(store.GetError().find("wrong-one"), std::string::npos) << store.GetError();
        std::string said;
        {
            qvCentralUploader uploader(c.Target, m_Log, "Tour", "laptop");
            uploader.Start([&](const std::string& line) { said = line; });
            EXPECT_TRUE(WaitUntil([&] { return !uploader.GetStatus().Trouble.empty(); }));
        }
        EXPECT_NE(said.find("they wait in the log"), std::string::npos) << said;
        EXPECT_EQ(said.find("wrong-one"), std::string::npos) << said;
        EXPECT_EQ(ReadBytes(m_Log), logBefore);
        EXPECT_EQ(qvCentralMarker::Load(qvCentralMarker::PathFor(m_Log)).Log.Length, -1) << "nothing counted as sent";
    }
    // A target carrying its password is refused where it would be seen.
    const std::string right = "host=" + ServerDir() + " user=qv_secret password=right-one dbname=" + m_Database;
    EXPECT_TRUE(qvCentralStore::HasPassword(right));
    EXPECT_FALSE(qvCentralStore::HasPassword("host=" + ServerDir() + " user=qv_secret dbname=" + m_Database));
    EXPECT_FALSE(qvCentralStore::HasPassword("qavlon"));
    EXPECT_TRUE(qvCentralStore::HasPassword("postgresql://qv_secret:right-one@localhost/qavlon"));
    int out = -1;
    EXPECT_EQ(WaitExit(Spawn({QV_LOGD, "--log", m_Log, "--central", right}, &out)), 2);
    EXPECT_EQ(ReadToEnd(out).find("right-one"), std::string::npos);
    qvCentralUploader uploader(right, m_Log, "Tour", "laptop");
    uploader.Start();
    EXPECT_TRUE(WaitUntil([&] { return uploader.GetStatus().NotesSent == 50; })) << uploader.GetStatus().Trouble;
}

// A window following the store hears of a show's new notes as they are
// committed, and reads them after the last one it has.
TEST_F(CentralTest, AListenerHearsOfNewNotesAndReadsThemOn)
{
    qvCentralStore listener;
    ASSERT_TRUE(listener.Open(m_Target, "qv-test")) << listener.GetError();
    ASSERT_TRUE(listener.Listen());
    EXPECT_FALSE(listener.WaitForNotice(50));
    WriteBytes(m_Log, Lines({Note(100, "7A70-00000001", "lamp")}));
    qvCentralSync sync(m_Log, "Tour", "laptop");
    ASSERT_TRUE(Pass(sync));
    EXPECT_TRUE(listener.WaitForNotice(2000));
    std::vector<qvStoredNote> notes;
    ASSERT_TRUE(listener.FetchSince(0, 100, notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Fields[qvNOTE_MESSAGE], "lamp");
    EXPECT_EQ(notes[0].Host, "laptop");
    AppendBytes(m_Log, qvNoteLine(Note(200, "7A70-00000002", "fan")));
    ASSERT_TRUE(Pass(sync));
    EXPECT_TRUE(listener.WaitForNotice(2000));
    ASSERT_TRUE(listener.FetchSince(notes[0].Id, 100, notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Fields[qvNOTE_MESSAGE], "fan");
}

// The logger with --central: a note a device sends is acknowledged and
// reaches the store within two seconds.
TEST_F(CentralTest, LoggerSendsWhatADeviceSendsToTheStore)
{
    WriteBytes(m_Log, std::string(qvLOG_HEADER) + "\n");
    int out = -1;
    const pid_t logger = Spawn({QV_LOGD, "--log", m_Log, "--bind", "127.0.0.1", "--announce-to", "127.0.0.1",
                                "--central", m_Target, "--source", "Tosca, Vienna"},
                               &out);
    ASSERT_GT(logger, 0);
    EXPECT_EQ(WaitExit(Spawn({QV_ZELNET_NOTE, "--retries", "20", "--uid", "7A70-FFFFFF00", "--", "lamp flickers"})), 0);
    const auto sent = std::chrono::steady_clock::now(); // on disk: acknowledged
    EXPECT_TRUE(WaitUntil([&] { return Stored() == 1; }, 5000));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 2.5);
    EXPECT_EQ(Count("SELECT count(*) FROM qv_notes WHERE source = 'Tosca, Vienna' AND uid = '7A70-FFFFFF00'"), 1);
    kill(logger, SIGTERM);
    EXPECT_EQ(WaitExit(logger), 0);
    close(out);
}

// The window's questions are asked aside: an answer for the latest one,
// and a plain why when the store cannot be reached.
TEST_F(CentralTest, QuestionsAskedAsideAnswerTheLatestOrSayWhyNot)
{
    WriteBytes(m_Log, Lines({Note(100, "7A70-00000001", "lamp"), Note(200, "7A70-00000001", "Fixed: lamp")}));
    qvCentralSync sync(m_Log, "Tour", "laptop");
    ASSERT_TRUE(Pass(sync));
    std::mutex mutex;
    std::vector<qvCentralQueries::Answer> answers;
    const auto answered = [&](size_t count) {
        return WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return answers.size() >= count;
        });
    };
    for (const std::string& target : {m_Target, "host=" + ServerDir() + " user=qv dbname=no_such_store"}) {
        answers.clear();
        qvCentralQueries queries(target);
        queries.Start([&](const qvCentralQueries::Answer& answer) {
            std::lock_guard<std::mutex> lock(mutex);
            answers.push_back(answer);
        });
        queries.AskCounts("7A70-00000001");
        ASSERT_TRUE(answered(1));
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(answers[0].Uid, "7A70-00000001");
        if (target == m_Target) {
            EXPECT_TRUE(answers[0].Known);
            EXPECT_EQ(answers[0].Counts.Notes, 2u);
            EXPECT_EQ(answers[0].Counts.Sources, 1u);
        } else {
            EXPECT_FALSE(answers[0].Known);
            EXPECT_NE(answers[0].Trouble.find("does not exist"), std::string::npos) << answers[0].Trouble;
        }
    }
}

} // namespace
