/*
 * Checks how foreign tables become notes and how those notes join a log. qvReadImport works on the
 * bytes alone: it finds the delimiter and the columns, brings every readable line of these tables
 * to one form and lists the others with a reason. The last test passes such readings to qvLogFile,
 * first to count what is known and then to add what is new. That comparison relies on the common
 * form, as the same note arrives in different spellings.
 */
#include <gtest/gtest.h>

#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"
#include "log/qvImport.h"
#include "log/qvLogFile.h"

namespace {

// The same three notes, as different programs save them.
struct ImportCase {
    // Names the table in the trace of a failed check.
    const char* What;
    const char* Bytes;
    char Delimiter;
    bool Header;
};

// The spellings differ on purpose: UIDs with a colon, without a separator or in lower case, line
// ends with and without a carriage return, a day-first date and a time without seconds. The reader
// has to remove all these differences for one set of expectations to fit each table.
const ImportCase Tables[] = {
    {"the log's own form", "EPOCH Time,ISO Date,ISO Time,UID,Note,Showname,Fixture ID,Username\n"
                           "1765800000000,2025-12-15,12:00:00,7A70-00000001,\"lamp, flickers\",Tour,12,ann\n"
                           "1765800060000,2025-12-15,12:01:00,7A70-00000002,Bühne: gobo stuck,Tour,13,bob\n"
                           "1765800120000,2025-12-15,12:02:00,7A70-00000003,\"fan \"\"noisy\"\"\",Tour,,cy\n",
     ',', true},
    {"a spreadsheet in a European locale: semicolons, other names and order",
     "\xEF\xBB\xBFRDM UID;Message;User;Fixture;Show;Epoch Time\r\n"
     "7a70:00000001;lamp, flickers;ann;12;Tour;1765800000000\r\n"
     "7A70-00000002;\"Bühne: gobo stuck\";bob;13;Tour;1765800060000\r\n"
     "7a7000000003;\"fan \"\"noisy\"\"\";cy;;Tour;1765800120000\r\n",
     ';', true},
    {"tab-separated, date and time instead of an epoch column",
     "uid\tnote\tdate\ttime\tfixture id\tusername\tshowname\n"
     "7A70-00000001\tlamp, flickers\t2025-12-15\t12:00:00\t12\tann\tTour\n"
     "7A70-00000002\tBühne: gobo stuck\t15.12.2025\t12:01\t13\tbob\tTour\n"
     "7A70-00000003\tfan \"noisy\"\t2025-12-15\t12:02:00\t\tcy\tTour\n",
     '\t', true},
};

TEST(Import, DelimiterAndColumnsAreFoundWhateverTheTableLooksLike)
{
    for (const ImportCase& c : Tables) {
        SCOPED_TRACE(c.What);
        const qvImportReading reading = qvReadImport(c.Bytes);
        EXPECT_EQ(reading.Plan.Delimiter, c.Delimiter);
        EXPECT_EQ(reading.Plan.HasHeader, c.Header);
        // The reason is only fetched when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(reading.Unreadable.empty()) << reading.Unreadable.front().Why;
        // The lines below index the notes, so a wrong count ends the test here, without trying the
        // remaining tables.
        ASSERT_EQ(reading.Notes.size(), 3u);
        const qvNoteFields& second = reading.Notes[1];
        // 1765800060000 ms is 12:01:00 UTC on 2025-12-15. The semicolon table gives only the
        // number and the tab table only date and time, so each has to be derived from the other.
        EXPECT_EQ(second[qvNOTE_TIMESTAMP], "1765800060000");
        EXPECT_EQ(second[qvNOTE_DATE], "2025-12-15");
        EXPECT_EQ(second[qvNOTE_TIME], "12:01:00");
        EXPECT_EQ(second[qvNOTE_UID], "7A70-00000002");
        EXPECT_EQ(second[qvNOTE_MESSAGE], "Bühne: gobo stuck");
        EXPECT_EQ(second[qvNOTE_SHOW], "Tour");
        EXPECT_EQ(second[qvNOTE_FIXTURE], "13");
        EXPECT_EQ(second[qvNOTE_USER], "bob");
        // The comma is quoted in the first table and bare in the other two, where it is no
        // delimiter.
        EXPECT_EQ(reading.Notes[0][qvNOTE_MESSAGE], "lamp, flickers");
        EXPECT_EQ(reading.Notes[0][qvNOTE_UID], "7A70-00000001");
        EXPECT_EQ(reading.Notes[2][qvNOTE_MESSAGE], "fan \"noisy\"");
        EXPECT_EQ(reading.Notes[2][qvNOTE_UID], "7A70-00000003");
        EXPECT_EQ(reading.Notes[2][qvNOTE_FIXTURE], "");
    }
}

// Dates as spreadsheets write them: a year of two digits is this
// century's (or the last one's from 70 on).
TEST(Import, DatesWithTwoDigitYearsAreRead)
{
    // The day comes first with dots and with slashes alike: 05/12/26 is 5 December 2026. The year
    // 99 lies above the limit of 70 and gives 1999.
    const qvImportReading reading = qvReadImport("UID;Note;Date;Time\n"
                                                 "7A70-00000001;four digits;05.12.2026;12:00\n"
                                                 "7A70-00000001;two digits;05.12.26;12:00\n"
                                                 "7A70-00000001;slashes;05/12/26;12:00\n"
                                                 "7A70-00000001;last century;31.12.99;12:00\n");
    ASSERT_EQ(reading.Notes.size(), 4u);
    EXPECT_TRUE(reading.Unreadable.empty());
    EXPECT_EQ(reading.Notes[1][qvNOTE_TIMESTAMP], reading.Notes[0][qvNOTE_TIMESTAMP]);
    EXPECT_EQ(reading.Notes[2][qvNOTE_TIMESTAMP], reading.Notes[0][qvNOTE_TIMESTAMP]);
    EXPECT_EQ(reading.Notes[1][qvNOTE_DATE], "2026-12-05");
    EXPECT_EQ(reading.Notes[3][qvNOTE_DATE], "1999-12-31");
}

TEST(Import, LinesThatCannotBeReadAreReportedWithTheirLineAndWhy)
{
    const qvImportReading reading = qvReadImport("UID;Note;Date;Time\n"
                                                 "7A70-00000001;fine;2025-12-15;12:00\n"
                                                 "just a sentence\n"
                                                 "7A70-00000002;bad date;15th of May;12:00\n"
                                                 ";;2025-12-15;12:00\n"
                                                 "7A70-00000003;\"two\nlines\";2025-12-15;12:05\n"
                                                 "7A70-00000004;bad time;2025-12-15;noon\n");
    EXPECT_EQ(reading.Notes.size(), 2u);
    // Has to hold before the loop below indexes the four entries.
    ASSERT_EQ(reading.Unreadable.size(), 4u);
    const std::pair<size_t, const char*> expected[] = {
        {3, "no semicolon"}, {4, "date and time"}, {5, "neither a UID nor a note"}, {8, "date and time"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reading.Unreadable[i].Line, expected[i].first) << reading.Unreadable[i].Text;
        // Looks for a telling phrase only, so the rest of the wording is free to change.
        EXPECT_NE(reading.Unreadable[i].Why.find(expected[i].second), std::string::npos) << reading.Unreadable[i].Why;
    }
    EXPECT_EQ(reading.Unreadable[0].Text, "just a sentence");
    EXPECT_EQ(reading.Notes[1][qvNOTE_MESSAGE], "two\nlines");
}

TEST(Import, ThePreviewCountsNewAndKnownNotesAndOnlyNewOnesAreAdded)
{
    bxSortedPool pool;
    qvLogFile log(pool);
    // The log holds the first note of the tables already.
    const qvImportReading own = qvReadImport(Tables[0].Bytes);
    // The log now knows one of the three notes, which the counts below build on.
    EXPECT_EQ(log.AddImported({own.Notes[0]}), 1u);
    for (const ImportCase& c : Tables) {
        SCOPED_TRACE(c.What);
        qvImportReading reading = qvReadImport(c.Bytes);
        reading.Notes.push_back(reading.Notes[1]); // a line the file holds twice
        // Of the four notes, the first is in the log and the last repeats one before it, which
        // makes two known. The result is the same for each table, so counting must not add
        // anything to the log.
        EXPECT_EQ(log.CountKnown(reading.Notes), 2u);
    }
    const qvImportReading semicolons = qvReadImport(Tables[1].Bytes);
    // The first note is recognised although this table writes its UID as 7a70:00000001, so two of
    // three are new.
    EXPECT_EQ(log.AddImported(semicolons.Notes), 2u);
    EXPECT_EQ(pool.GetCount(), 3u);
    // The note added at the start is still pending along with the two from the import.
    EXPECT_EQ(log.GetPending().size(), 3u);
    EXPECT_EQ(log.AddImported(qvReadImport(Tables[2].Bytes).Notes), 0u) << "the same notes from a tab file";
    pool.Clear(false, true, false);
}

} // namespace
