/*
 * Writes small files of many kinds and asks qvCheckLogFile whether each is a notes log. The same
 * files are then opened through qvLogAppender, which must agree with the check and leave a refused
 * file as it was. A second test covers a folder, a missing file and a log that may not be written.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "log/qvLogAppender.h"
#include "log/qvLogCheck.h"
#include "tests/test_support.h"

namespace {

// Files chosen as a log by mistake are refused before anything is read
// into the list or written to them.
TEST(LogCheck, OnlyALogIsTakenForOne)
{
    // The length is given because the bytes hold NULs: without it the string would end after the
    // first 8 bytes.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
    std::string random;
    for (int i = 0; i < 400; ++i)
        random += static_cast<char>((i * 7919 + 13) % 251 + 1); // no NUL, not UTF-8
    // Eleven characters from the start of the header, each followed by a NUL, make 22 bytes.
    const std::string utf16("E\0P\0O\0C\0H\0 \0T\0i\0m\0e\0,\0", 22);
    struct Case {
        const char* What;
        std::string Bytes;
        bool IsLog;
    } cases[] = {
        {"the header", "EPOCH Time,ISO Date,ISO Time,UID,Note,Showname,Fixture ID,Username\n", true},
        {"a note line, no header", "1765800000000,2025-12-15,13:00:00,7A70-00000001,lamp,Tour,1,ann\n", true},
        {"blank lines, then a note", "\n\r\n1000,d,t,7A70-00000001,\"a, b\",s,1,u\n", true},
        {"a byte-order mark and the header", "\xEF\xBB\xBF" "EPOCH Time,ISO Date,ISO Time,UID,Note,\n", true},
        {"empty", "", true},
        {"a PNG", png, false},
        {"random bytes", random, false},
        {"UTF-16", utf16, false},
        {"a spreadsheet's own table", "UID;Note\n7A70-00000001;lamp\n", false},
        {"a text with commas", "Dear crew, the show starts at eight, please be there.\n", false},
    };
    // Each case has its own folder, so no file from the one before is met.
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder.File("FixtureNotesLog.csv");
        WriteBytes(path, c.Bytes);
        const qvLogCheck check = qvCheckLogFile(path);
        EXPECT_EQ(check.IsLog(), c.IsLog) << c.What << ": " << check.Reason;
        // The logger never writes to what is no log.
        qvLogAppender appender(path);
        EXPECT_EQ(appender.Open(), c.IsLog) << c.What;
        if (!c.IsLog) {
            EXPECT_NE(appender.GetTrouble().find("is not a notes log"), std::string::npos) << appender.GetTrouble();
            // A refused open must not have altered a byte.
            EXPECT_EQ(ReadBytes(path), c.Bytes) << c.What;
        }
    }
}

TEST(LogCheck, AFolderAMissingFileAndAReadOnlyLogAreToldApart)
{
    TempFolder folder;
    EXPECT_EQ(qvCheckLogFile(folder.Path()).What, qvLogCheck::Folder);
    EXPECT_EQ(qvCheckLogFile(folder.File("nothing.csv")).What, qvLogCheck::Missing);
    const std::string log = folder.File("FixtureNotesLog.csv");
    WriteBytes(log, "1000,d,t,7A70-00000001,lamp,s,1,u\n");
    // Taken before chmod, so that a different answer below comes from the permissions.
    EXPECT_TRUE(qvCheckLogFile(log).Writable);
    chmod(log.c_str(), 0444);
    // Root writes anywhere: the check follows what this user may do.
    EXPECT_EQ(qvCheckLogFile(log).Writable, access(log.c_str(), W_OK) == 0);
}

} // namespace
