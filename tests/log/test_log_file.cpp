/*
 * Drives qvLogFile against real files in a temporary folder: appending, loading, importing,
 * rewriting, locking and keeping removed notes. A new note goes into a pool and onto the log's
 * pending list; FlushPending appends that list to the file, while Rewrite replaces the file with
 * the pool after taking in what other copies changed. Load brings lines back into the pool, either
 * all notes of a file or, as an import, just those the pool lacks. Many results are compared as
 * exact bytes, so a change of quoting, line ends or column order shows here.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"
#include "log/qvLogFile.h"
#include "tests/test_support.h"

namespace {

// A log pool sorted like the program's, with a log file over it.
class LogTest : public ::testing::Test
{
protected:
    LogTest() : m_Log(m_Pool)
    {
        m_Pool.AddSortKey("GenericDescription");
        m_Pool.AddSortKey("GenericTimestamp");
        m_Pool.AddSortKey("GenericUID");
        m_Path = m_Folder.File("FixtureNotesLog.csv");
    }
    ~LogTest() override { m_Pool.Clear(false, true, false); }

    // Date, time, show name, fixture ID and user stay empty, so timestamp 2000, UID B and message
    // "second" are written as 2000,,,B,second,,, with all seven commas.
    qvEntry* Note(const char* timestamp, const char* uid, const std::string& message = "m")
    {
        auto* entry = new qvEntry();
        entry->Timestamp().SetText(timestamp);
        entry->UID().SetText(uid);
        entry->Message().SetTextUtf8(message);
        return entry;
    }
    // Both calls are needed: the pool does not tell the log about a note added to it.
    void AddNew(qvEntry* entry)
    {
        m_Pool.Add(entry, false);
        m_Log.AddPending(entry);
    }
    std::vector<std::string> Messages(const bxPool& pool) const
    {
        std::vector<std::string> out;
        for (bxObjectWithProperties* object : pool.GetObjects())
            out.emplace_back(static_cast<qvEntry*>(object)->Message().GetUtf8());
        return out;
    }

    TempFolder m_Folder;
    std::string m_Path;
    // Members are built in the order of their declaration, so the pool already exists when the log
    // is tied to it, and outlives it at the end.
    bxSortedPool m_Pool;
    qvLogFile m_Log;
};

TEST_F(LogTest, AppendsReachTheFileInOrderWithoutHeader)
{
    m_Log.SetPath(m_Path);
    // The later timestamp goes in first: the file follows the order of AddPending, not of time,
    // and no header is written even to a new file.
    AddNew(Note("2000", "B", "second"));
    AddNew(Note("1000", "A", "first"));
    ASSERT_TRUE(m_Log.FlushPending());
    EXPECT_TRUE(m_Log.GetPending().empty());
    EXPECT_EQ(ReadBytes(m_Path), "2000,,,B,second,,,\n1000,,,A,first,,,\n");
    EXPECT_FALSE(std::filesystem::exists(m_Folder.File("FixtureNotesLog.lck")));
}

TEST_F(LogTest, WithoutAPathEntriesStayPending)
{
    AddNew(Note("1", "A"));
    EXPECT_FALSE(m_Log.FlushPending());
    EXPECT_EQ(m_Log.GetPending().size(), 1u);
}

TEST_F(LogTest, TrickyTextsRoundTripByteForByte)
{
    const std::string messages[] = {"a,b", "say \"hi\"", "two\nlines", "cr\rhere", "crlf\r\nhere",
                                    "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93", "bad \xff\xfe bytes", "\"", ""};
    m_Log.SetPath(m_Path);
    int i = 0;
    // Timestamps 1000 to 1008 rise with the array, so the pool sorted by timestamp has the
    // messages in array order.
    for (const std::string& message : messages)
        AddNew(Note(std::to_string(1000 + i++).c_str(), "U", message));
    ASSERT_TRUE(m_Log.FlushPending());
    const std::string appended = ReadBytes(m_Path);

    bxSortedPool loaded;
    loaded.AddSortKey("GenericTimestamp");
    qvLogFile reader(loaded);
    reader.SetPath(m_Path);
    EXPECT_EQ(reader.Load(m_Path, false), std::size(messages));
    EXPECT_EQ(Messages(loaded), std::vector<std::string>(std::begin(messages), std::end(messages)));

    // Rewriting what was read back must give the same rows as appending did, with just the header
    // added, so both ways of writing have to quote alike.
    ASSERT_TRUE(reader.Rewrite(m_Path));
    EXPECT_EQ(ReadBytes(m_Path), std::string(qvLOG_HEADER) + "\n" + appended);
    loaded.Clear(false, true, false);
}

TEST_F(LogTest, ReadingSkipsHeadersAndLinesWithoutCommaAndTakesAnyLineEnd)
{
    // Besides the five notes there are a byte-order mark, the header twice, an empty line and a
    // line without a comma. The last note stops after its message, with neither the remaining
    // columns nor a line end, and still counts.
    WriteBytes(m_Path, "\xEF\xBB\xBF" + std::string(qvLOG_HEADER) +
                           "\r\n1,d,t,A,crlf,s,1,u\r\n\r\nno comma here\n"
                           "EPOCH Time,ISO Date,ISO Time,UID,Note,\n2,d,t,B,lf,s,2,u\n3,d,t,C,cr,s,3,u\r"
                           "4,d,t,D,\"quoted\nbreak\",s,4,u\n5,d,t,E,last without end");
    m_Log.SetPath(m_Path);
    EXPECT_EQ(m_Log.Load(m_Path, false), 5u);
    EXPECT_EQ(Messages(m_Pool), (std::vector<std::string>{"crlf", "lf", "cr", "quoted\nbreak", "last without end"}));
}

// A log of several megabytes is read by two threads in pieces of about a
// megabyte: every note comes in once and in file order, also when a cut
// falls inside a quoted note that spans many lines (one longer than a
// piece), or on a CRLF line end; and so when the pieces were read ahead,
// before the load.
std::string LargeLog(size_t notes, const char* lineEnd, bool longQuotedNoteAtTheCut,
                     std::vector<std::string>& messages)
{
    std::string bytes = std::string(qvLOG_HEADER) + lineEnd;
    for (size_t i = 0; i < notes; ++i) {
        std::string message = "note " + std::to_string(i) + " with some words to make the line longer";
        std::string field = message;
        // For 60000 notes this is note 21000. At about 111 bytes a line it starts some 2.3 MB into
        // the file, and its 120000 lines take about 1.3 MB, more than a piece, so a cut has to
        // fall inside it.
        if (longQuotedNoteAtTheCut && i == notes * 2 / 5 - 3000) {
            message.clear();
            for (int line = 0; line < 120000; ++line)
                message += "line " + std::to_string(line) + "\n";
            field = "\"" + message + "\"";
        }
        bytes += std::to_string(1600000000000 + i * 1000) + ",2020-09-13,12:26:40,7A70-00000001," + field +
                 ",Tour,1,tech" + lineEnd;
        messages.push_back(message);
    }
    return bytes;
}

TEST_F(LogTest, ALargeLogReadInPiecesGivesEveryNoteOnceInOrder)
{
    struct Shape {
        const char* Name;
        const char* LineEnd;
        bool LongQuotedNoteAtTheCut;
        bool ReadAhead;
    };
    const Shape shapes[] = {{"plain", "\n", false, false},
                            {"crlf", "\r\n", false, false},
                            {"quoted note at the cut", "\n", true, false},
                            {"plain, read ahead", "\n", false, true},
                            {"quoted note at the cut, read ahead", "\n", true, true}};
    for (const Shape& shape : shapes) {
        // A plain load adds to what the pool holds, so each shape starts from an empty one.
        m_Pool.Clear(false, true, false);
        constexpr size_t Notes = 60000;
        std::vector<std::string> expected;
        const std::string bytes = LargeLog(Notes, shape.LineEnd, shape.LongQuotedNoteAtTheCut, expected);
        ASSERT_GT(bytes.size(), size_t{5} << 20);
        WriteBytes(m_Path, bytes);
        m_Log.SetPath(m_Path);
        if (shape.ReadAhead)
            m_Log.TakeReadAhead(qvLogFile::ReadAhead(m_Path));
        EXPECT_EQ(m_Log.Load(m_Path, false), Notes) << shape.Name;
        EXPECT_TRUE(Messages(m_Pool) == expected) << shape.Name;
    }
}

// Between reading ahead and the load, without the lock, the file may gain
// lines, be replaced by another copy's rewrite, or the user may read
// another file first: the load gives exactly the file as it then stands.
TEST_F(LogTest, ALoadAfterReadingAheadGivesTheFileAsItStandsThen)
{
    constexpr size_t Notes = 60000;
    const auto line = [](const char* timestamp, const std::string& field) {
        return std::string(timestamp) + ",2020-09-13,12:26:40,7A70-00000002," + field + ",Tour,2,tech\n";
    };
    struct Case {
        const char* Name;
        // The log as read ahead, and what is done to it before the load.
        std::string AtReadAhead, AppendedAfter;
        bool ReplacedAfter, ImportFirst;
    };
    std::vector<std::string> messages;
    const std::string log = LargeLog(Notes, "\n", false, messages);
    // Another copy is writing a note with line breaks when the log is read
    // ahead: only its first line is there yet.
    const std::string partly = line("1700000000000", "\"two\nlines\"");
    std::string longText;
    for (int i = 0; i < 150000; ++i)
        longText += "line " + std::to_string(i) + ", more\n";
    const std::string longPartly = line("1700000000000", "\"" + longText + "\"");
    const size_t longWritten = longPartly.rfind("line 140000");
    const Case cases[] = {
        {"lines appended", log, line("1700000000000", "appended"), false, false},
        {"a note with line breaks partly written", log + partly.substr(0, partly.find('\n') + 1),
         partly.substr(partly.find('\n') + 1), false, false},
        {"a note with line breaks longer than a piece partly written", log + longPartly.substr(0, longWritten),
         longPartly.substr(longWritten), false, false},
        {"replaced by a rewrite", log, "", true, false},
        {"another file read first", log, "", false, true},
    };
    for (const Case& c : cases) {
        m_Pool.Clear(false, true, false);
        // An import leaves notes on the pending list too, so emptying the pool is not enough
        // between cases.
        m_Log.ForgetAllPending();
        std::filesystem::remove(m_Path);
        WriteBytes(m_Path, c.AtReadAhead);
        m_Log.SetPath(m_Path);
        m_Log.TakeReadAhead(qvLogFile::ReadAhead(m_Path));
        std::vector<std::string> expected = messages;
        if (!c.AppendedAfter.empty()) {
            AppendBytes(m_Path, c.AppendedAfter);
            // Joins what stood after the log when it was read ahead with what came later. If the
            // two make up one of the split notes, the load must give its whole text; in the first
            // case nothing stood there yet and the result is the one appended line.
            const std::string whole = c.AtReadAhead.substr(log.size()) + c.AppendedAfter;
            expected.push_back(whole == partly ? "two\nlines" : whole == longPartly ? longText : "appended");
        }
        if (c.ReplacedAfter) {
            const std::string replacement = m_Path + ".new";
            // Longer than the log was, and with the same notes after its own.
            WriteBytes(replacement, line("1500000000000", "new first") + log);
            // The name now stands for another file that is merely 70 bytes longer. Reading on from
            // the old end, as after an append, would give the tail of the last note and miss "new
            // first".
            ASSERT_EQ(std::rename(replacement.c_str(), m_Path.c_str()), 0);
            expected.insert(expected.begin(), "new first");
        }
        if (c.ImportFirst) {
            const std::string other = m_Folder.File("other.csv");
            WriteBytes(other, line("1500000000000", "imported"));
            // This load comes between reading the log ahead and loading it, and must give the
            // other file's note, not what was read ahead. The earlier timestamp puts that note
            // first.
            EXPECT_EQ(m_Log.Load(other, true), 1u) << c.Name;
            expected.insert(expected.begin(), "imported");
        }
        m_Log.Load(m_Path, false);
        EXPECT_TRUE(Messages(m_Pool) == expected) << c.Name << ": " << Messages(m_Pool).size() << " notes";
    }
}

TEST_F(LogTest, AnUnclosedQuoteSwallowsNothing)
{
    // No closing quote follows, so the quote is taken as plain text and the note ends at its line
    // break; otherwise the second note would vanish into the first.
    WriteBytes(m_Path, "1,d,t,A,\"open,s,1,u\n2,d,t,B,fine,s,2,u\n");
    m_Log.SetPath(m_Path);
    EXPECT_EQ(m_Log.Load(m_Path, false), 2u);
    EXPECT_EQ(Messages(m_Pool), (std::vector<std::string>{"\"open", "fine"}));
}

TEST_F(LogTest, RewriteOfAnEmptyPoolLeavesTheHeaderAndKeepsPermissions)
{
    WriteBytes(m_Path, "1,d,t,A,old,s,1,u\n");
    chmod(m_Path.c_str(), 0640);
    m_Log.SetPath(m_Path);
    // The log was not loaded before, so the rewrite meets a note it does not know and takes it
    // into the pool before writing.
    ASSERT_TRUE(m_Log.Rewrite(m_Path));
    EXPECT_EQ(ReadBytes(m_Path), std::string(qvLOG_HEADER) + "\n" + "1,d,t,A,old,s,1,u\n"); // taken in first
    m_Pool.Clear(false, true, false);
    // Now the note is known from the file and missing from the pool, which counts as a removal: it
    // is not taken in again.
    ASSERT_TRUE(m_Log.Rewrite(m_Path));
    EXPECT_EQ(ReadBytes(m_Path), std::string(qvLOG_HEADER) + "\n");
    struct stat st;
    ASSERT_EQ(stat(m_Path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary files are left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Folder.Path()), {}), 1);
}

TEST_F(LogTest, RewriteWritesPendingEntriesOnceAndEmptiesTheList)
{
    m_Log.SetPath(m_Path);
    AddNew(Note("1", "A", "x"));
    ASSERT_TRUE(m_Log.Rewrite(m_Path));
    EXPECT_TRUE(m_Log.GetPending().empty());
    EXPECT_TRUE(m_Log.FlushPending());
    EXPECT_EQ(ReadBytes(m_Path), std::string(qvLOG_HEADER) + "\n1,,,A,x,,,\n");
}

TEST_F(LogTest, RewriteToAnUnwritablePlaceFailsAndChangesNothing)
{
    m_Log.SetPath(m_Path);
    AddNew(Note("1", "A"));
    // The folder does not exist. The note must stay pending and the log keep its own path, so that
    // a later flush can still save it.
    EXPECT_FALSE(m_Log.Rewrite(m_Folder.File("missing/folder/log.csv")));
    EXPECT_EQ(m_Log.GetPending().size(), 1u);
    EXPECT_EQ(m_Log.GetPath(), m_Path);
}

TEST_F(LogTest, AFreshLockIsRespectedAndAStaleOneRecovered)
{
    m_Log.SetPath(m_Path);
    const std::string lock = m_Folder.File("FixtureNotesLog.lck");
    WriteBytes(lock, "In use by:\nQavlon R!Q\n");
    AddNew(Note("1", "A"));
    EXPECT_FALSE(m_Log.FlushPending());
    EXPECT_EQ(m_Log.GetPending().size(), 1u);

    utimbuf old{time(nullptr) - 60, time(nullptr) - 60};
    utime(lock.c_str(), &old);
    EXPECT_TRUE(m_Log.FlushPending());
    EXPECT_TRUE(m_Log.GetPending().empty());
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST_F(LogTest, TheLockFileIsCreatedExclusivelyWithItsContent)
{
    m_Log.SetPath(m_Path);
    ASSERT_TRUE(m_Log.Lock(true));
    const std::string lock = m_Folder.File("FixtureNotesLog.lck");
    EXPECT_EQ(ReadBytes(lock).substr(0, 22), "In use by:\nQavlon R!Q\n");
    // The lock is not counted: a second request fails even from the holder, and one release frees
    // it, so the second release finds nothing to free and fails.
    EXPECT_FALSE(m_Log.Lock(true));
    EXPECT_TRUE(m_Log.Lock(false));
    EXPECT_FALSE(m_Log.Lock(false));
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST_F(LogTest, TheLockNeverFollowsASymbolicLink)
{
    m_Log.SetPath(m_Path);
    const std::string victim = m_Folder.File("victim.txt");
    WriteBytes(victim, "keep");
    // Writing the lock through the link would destroy the content of the file it points to.
    ASSERT_EQ(symlink(victim.c_str(), m_Folder.File("FixtureNotesLog.lck").c_str()), 0);
    EXPECT_FALSE(m_Log.Lock(true));
    EXPECT_EQ(ReadBytes(victim), "keep");
}

TEST_F(LogTest, ImportSkipsExactCopiesOfNotesTheLogHoldsWhereverTheyStand)
{
    m_Log.SetPath(m_Path);
    m_Pool.InsertSorted(Note("1000", "A"), false);
    m_Pool.InsertSorted(Note("2000", "B"), false);
    m_Pool.InsertSorted(Note("3000", "C"), false);
    const std::string import = m_Folder.File("import.csv");
    // Copies of C and A (in another order) are skipped; a different note of
    // the same fixture in the same second, or in another case, is not.
    WriteBytes(import, std::string(qvLOG_HEADER) +
                           "\n500,d,t,Z,new,s,1,u\n3000,,,C,m,,,\n1000,,,A,m,,,\n500,d,t,Z,again,s,1,u\n"
                           "1000,,,A,another note in that second,,,\n1000,,,a,m,,,\n500,d,t,Z,new,s,1,u\n");
    // Of seven rows the copies of C and A are skipped, and so is the last, which repeats the first
    // one just imported. That leaves "new", "again", the other note of A and the lower-case a.
    EXPECT_EQ(m_Log.Load(import, true), 4u);
    EXPECT_EQ(m_Pool.GetCount(), 7u);
    EXPECT_EQ(m_Log.GetPending().size(), 4u);
    EXPECT_EQ(m_Log.Load(import, true), 0u);
    EXPECT_EQ(m_Log.Load(import, false), 7u) << "plain mode reads everything";
}

TEST_F(LogTest, ImportingTheCurrentLogImportsNothing)
{
    m_Log.SetPath(m_Path);
    // Timestamps repeat from 0 to 6 while the file keeps the order of adding, so copies must be
    // found among notes of equal time and away from their place in the file.
    for (int i = 0; i < 20; ++i)
        AddNew(Note(std::to_string(i % 7).c_str(), std::to_string(i).c_str()));
    ASSERT_TRUE(m_Log.FlushPending());
    EXPECT_EQ(m_Log.Load(m_Path, true), 0u);
    EXPECT_EQ(m_Pool.GetCount(), 20u);
}

TEST_F(LogTest, AnotherInstancesAppendsAndRewritesAreTakenIn)
{
    m_Log.SetPath(m_Path);
    AddNew(Note("1", "A", "mine"));
    ASSERT_TRUE(m_Log.FlushPending());

    bxSortedPool otherPool;
    otherPool.AddSortKey("GenericTimestamp");
    qvLogFile other(otherPool);
    other.SetPath(m_Path);
    other.Load(m_Path, false);
    auto* theirs = Note("2", "B", "theirs");
    otherPool.Add(theirs, false);
    other.AddPending(theirs);
    ASSERT_TRUE(other.FlushPending());

    EXPECT_EQ(m_Log.SyncFromFile(), 1u);
    EXPECT_EQ(Messages(m_Pool), (std::vector<std::string>{"mine", "theirs"}));
    EXPECT_EQ(m_Log.SyncFromFile(), 0u);

    // The other instance removes this one's note by a whole rewrite; then
    // this one appends and rewrites: the removal holds, nothing else is lost.
    auto* extra = Note("3", "C", "theirs too");
    otherPool.Add(extra, false);
    otherPool.Remove(static_cast<qvEntry*>(*otherPool.GetObjects().begin()), false, false, true);
    ASSERT_TRUE(other.Rewrite(m_Path));
    AddNew(Note("4", "D", "mine too"));
    // The pool still holds "mine", which was in the file and is gone, and "mine too", which was
    // never there. The rewrite must drop the first, keep the second and take in "theirs too".
    ASSERT_TRUE(m_Log.Rewrite(m_Path));
    bxSortedPool check;
    check.AddSortKey("GenericTimestamp");
    qvLogFile reader(check);
    reader.Load(m_Path, false);
    EXPECT_EQ(Messages(check), (std::vector<std::string>{"theirs", "theirs too", "mine too"}));
    check.Clear(false, true, false);
    otherPool.Clear(false, true, false);
}

TEST_F(LogTest, AnEntryLeavingThePoolLeavesThePendingList)
{
    m_Log.SetPath(m_Path);
    qvEntry* a = Note("1", "A");
    qvEntry* b = Note("2", "B");
    AddNew(a);
    AddNew(b);
    // The log is told before the entry leaves the pool, as the pending list refers to the entry
    // and the flush would still write it.
    m_Log.EntryLeavingPool(a);
    m_Pool.Remove(a, false, false, true);
    ASSERT_TRUE(m_Log.FlushPending());
    EXPECT_EQ(ReadBytes(m_Path), "2,,,B,m,,,\n");
}

TEST_F(LogTest, CreateEmptyStartsWithTheHeaderAndKeepsAnExistingOne)
{
    EXPECT_TRUE(qvLogFile::CreateEmpty(m_Path));
    EXPECT_EQ(ReadBytes(m_Path), std::string(qvLOG_HEADER) + "\n");
    m_Log.SetPath(m_Path);
    EXPECT_EQ(m_Log.Load(m_Path, false), 0u);
    AddNew(Note("1", "A"));
    ASSERT_TRUE(m_Log.FlushPending());
    EXPECT_EQ(ReadBytes(m_Path), std::string(qvLOG_HEADER) + "\n1,,,A,m,,,\n");
    // A file that is already there counts as success and keeps its bytes, even without a header.
    WriteBytes(m_Path, "x");
    EXPECT_TRUE(qvLogFile::CreateEmpty(m_Path));
    EXPECT_EQ(ReadBytes(m_Path), "x");
    EXPECT_FALSE(qvLogFile::CreateEmpty(m_Folder.File("missing/log.csv")));
    // The lock has a fixed name in the log's folder, whatever the log is called, so logs in the
    // same folder share it.
    EXPECT_EQ(qvLogFile::LockPathFor("/a/b/log.csv"), "/a/b/FixtureNotesLog.lck");
}

} // namespace

namespace {

TEST(RemovedNotes, AreKeptBesideTheLogAndImportBringsThemBack)
{
    TempFolder folder;
    const std::string log = folder.File("tour.csv");
    // The mark goes before the extension: tour.csv gives tour.removed.csv.
    EXPECT_EQ(qvLogFile::RemovedPathFor(log), wxString(folder.File("tour.removed.csv")));
    EXPECT_EQ(qvLogFile::RemovedPathFor(folder.File("FixtureNotesLog.csv")),
              wxString(folder.File("FixtureNotesLog.removed.csv")));
    ASSERT_TRUE(qvLogFile::KeepRemovedLines(log, "1000,d,t,A,\"gone, but kept\",s,1,u\n"));
    ASSERT_TRUE(qvLogFile::KeepRemovedLines(log, "2000,d,t,B,also,s,1,u\n"));
    EXPECT_EQ(ReadBytes(folder.File("tour.removed.csv")),
              "1000,d,t,A,\"gone, but kept\",s,1,u\n2000,d,t,B,also,s,1,u\n");

    bxSortedPool pool;
    qvLogFile file(pool);
    file.SetPath(log);
    // Import mode puts the notes on the pending list, so that a flush can write them back into the
    // log.
    EXPECT_EQ(file.Load(qvLogFile::RemovedPathFor(log), true), 2u);
    EXPECT_EQ(file.GetPending().size(), 2u);
    pool.Clear(false, true);
    EXPECT_FALSE(qvLogFile::KeepRemovedLines(folder.File("missing/tour.csv"), "x\n"));
}

} // namespace

namespace {

TEST(AppendAfterASpreadsheet, AnUnterminatedLastLineIsEndedFirst)
{
    TempFolder folder;
    const std::string log = folder.File("FixtureNotesLog.csv");
    // No line end follows the last note. Appended directly, the next note would run on in the same
    // line and the two would be read as one.
    WriteBytes(log, "1000,d,t,A,saved by a spreadsheet,s,1,u");
    bxSortedPool pool;
    qvLogFile file(pool);
    file.SetPath(log);
    EXPECT_EQ(file.Load(log, false), 1u);
    auto* note = new qvEntry();
    note->FromCsvLine("2000,d,t,B,acknowledged,s,2,u");
    pool.Add(note, false);
    file.AddPending(note);
    ASSERT_TRUE(file.FlushPending());
    EXPECT_EQ(ReadBytes(log), "1000,d,t,A,saved by a spreadsheet,s,1,u\n2000,d,t,B,acknowledged,s,2,u\n");
    bxSortedPool reread;
    qvLogFile again(reread);
    EXPECT_EQ(again.Load(log, false), 2u) << "after a restart both notes are there";
    pool.Clear(false, true);
    reread.Clear(false, true);

    WriteBytes(folder.File("FixtureNotesLog.removed.csv"), "3000,d,t,C,open line,s,3,u");
    ASSERT_TRUE(qvLogFile::KeepRemovedLines(log, "4000,d,t,D,kept,s,4,u\n"));
    EXPECT_EQ(ReadBytes(folder.File("FixtureNotesLog.removed.csv")),
              "3000,d,t,C,open line,s,3,u\n4000,d,t,D,kept,s,4,u\n");
}

} // namespace
