/*
 * Checks the text that leaves the log: single cells made harmless for a spreadsheet, the shown
 * table as CSV, and two HTML reports, one per fixture and one of open faults. Each test builds its
 * notes or rows in memory and compares the returned string, whole for CSV and by searched
 * fragments for HTML, so no file or window is involved. The report tests cut one fixture's section
 * out of the page by its h2 headings, which ties them to that markup.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "log/qvExport.h"

namespace {

TEST(Export, CellsASpreadsheetWouldRunAsFormulasAreNeutralised)
{
    // Only the first character decides: "lamp = ok" and the UID with its inner dash stay as they
    // are, and a text that already starts with an apostrophe gets no second one.
    const std::pair<std::string, std::string> cases[] = {
        {"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"},
        {"+49 170", "'+49 170"},
        {"-5 V", "'-5 V"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tlamp", "'\tlamp"},
        {"\rlamp", "'\rlamp"},
        {"lamp = ok", "lamp = ok"},
        {"7A70-00000001", "7A70-00000001"},
        {"", ""},
        {"'quoted", "'quoted"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qvSpreadsheetSafe(c.first), c.second) << c.first;
}

TEST(Export, TheShownTableBecomesCsvWithTheLogsQuoting)
{
    qvShownTable table;
    table.Headings = {"UID", "Message", "User"};
    table.Rows = {{"7A70-00000001", "lamp, flickers", "ann"},
                  {"7A70-00000002", "says \"hot\"\nthen off", "Jürgen"},
                  {"7A70-00000003", "=1+1", "-"}};
    // The text starts with the UTF-8 byte order mark. A comma, quote or line break puts the cell
    // in quotes, with inner quotes doubled and the break kept. A lone "-" gets the apostrophe too,
    // like "=1+1".
    EXPECT_EQ(qvShownTableAsCsv(table), "\xEF\xBB\xBF" "UID,Message,User\n"
                                        "7A70-00000001,\"lamp, flickers\",ann\n"
                                        "7A70-00000002,\"says \"\"hot\"\"\nthen off\",Jürgen\n"
                                        "7A70-00000003,'=1+1,'-\n");
}

qvNoteFields Note(const char* ms, const char* date, const char* time, const char* uid, const char* message,
                  const char* fixture)
{
    return {ms, date, time, uid, message, "Tour", fixture, "ann"};
}

TEST(Report, GroupsPerFixtureWithCountsDatesAndNotesInTimeOrder)
{
    // The notes are out of time order on purpose: "fan noisy" (3000000 ms, 00:50:00) comes before
    // "lamp flickers" (1000000 ms, 00:16:40). Sorting by UID would put 0001-00000009 first, so the
    // heading check below tells that order from the expected one.
    const std::vector<qvNoteFields> notes = {
        Note("3000000", "1970-01-01", "00:50:00", "7A70-00000002", "fan noisy", "12"),
        Note("1000000", "1970-01-01", "00:16:40", "7A70-00000002", "lamp flickers", "12"),
        Note("2000000", "1970-01-01", "00:33:20", "0001-00000009", "gobo stuck", ""),
        Note("4000000", "1970-01-01", "01:06:40", "7A70-00000002", "lamp replaced", "14"),
    };
    const std::string html = qvFixtureReportHtml(notes, {"/srv/tour/FixtureNotesLog.csv", "lamp", "2026-12-15 16:00"});
    EXPECT_NE(html.find("/srv/tour/FixtureNotesLog.csv"), std::string::npos);
    EXPECT_NE(html.find("<td>lamp</td>"), std::string::npos) << "the filter";
    EXPECT_NE(html.find("2026-12-15 16:00"), std::string::npos);
    EXPECT_NE(html.find("4 notes of 2 fixtures"), std::string::npos);

    const size_t first = html.find("<h2>0001-00000009</h2>");
    const size_t second = html.find("<h2>7A70-00000002</h2>");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(second, first) << "fixtures in the order of their first note shown";
    // Runs from one heading up to the next, which holds only while 7A70 comes first; the asserts
    // above keep npos out of substr, which would throw.
    const std::string group = html.substr(second, first - second);
    // ID 12 is given by two notes but listed once, and First and Last follow the times, not the
    // places in the log.
    EXPECT_NE(group.find("Fixture ID: 12, 14<br>Notes: 3<br>First: 1970-01-01 00:16:40<br>"
                         "Last: 1970-01-01 01:06:40"),
              std::string::npos)
        << group;
    const size_t flickers = group.find("lamp flickers"), noisy = group.find("fan noisy"),
                 replaced = group.find("lamp replaced");
    EXPECT_LT(flickers, noisy);
    EXPECT_LT(noisy, replaced);
    EXPECT_NE(group.find("<tr><td valign=\"top\">1970-01-01</td><td valign=\"top\">00:16:40</td>"),
              std::string::npos)
        << "cells closed by their bare tag";
    EXPECT_NE(html.substr(first).find("Fixture ID: -<br>Notes: 1<br>"), std::string::npos)
        << "a fixture without an ID";
}

TEST(Report, EveryTextIsEscapedSoMarkupInANoteShowsAsText)
{
    const std::vector<qvNoteFields> notes = {
        {"1000", "d", "t", "<b>7A70</b>", "<script>alert('x')</script> & \"more\"\nline two", "Tour & Co", "1",
         "<i>ann</i>"}};
    const std::string html = qvFixtureReportHtml(notes, {"/logs/<odd>.csv", "Message=<script>", "now"});
    // These searches cover the whole page, so the report's own markup must not use bare b or i
    // tags either; its br tags do not match.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;<br>line two"),
              std::string::npos);
    EXPECT_NE(html.find("/logs/&lt;odd&gt;.csv"), std::string::npos);
    EXPECT_NE(html.find("Tour &amp; Co"), std::string::npos);
}

// Which fixtures the open faults report holds, and where it splits each
// fixture's notes into the open fault and the history before it. A case is
// one fixture's notes in log order as "seconds:message".
TEST(OpenFaults, TheReportHoldsTheOpenOnesOldestFirstWithTheNotesSinceTheFaultOpened)
{
    struct Case {
        const char* Uid;
        std::vector<std::pair<int, const char*>> Notes;
        const char* OpenFault; // its first note's message; empty: not in the report
        size_t Since;          // notes in the open fault
    };
    const Case cases[] = {
        {"0000-00000001", {{10, "lamp flickers"}}, "lamp flickers", 1},
        {"0000-00000002", {{11, "fan noisy"}, {12, "Fixed: cleaned"}}, "", 0},
        {"0000-00000003", {{5, "gobo stuck"}, {6, "Fixed: new gobo"}, {30, "gobo stuck again"}, {31, "Info: ordered"}},
         "gobo stuck again", 2},
        {"0000-00000004", {{8, "Info: hung on truss 2"}}, "", 0},
        // An older closing note arriving late leaves the newer fault open.
        {"0000-00000005", {{40, "pan drifts"}, {20, "Replaced: motor"}}, "pan drifts", 1},
        // Notes still failing keep the fault that opened first.
        {"0000-00000006", {{3, "dimmer dead"}, {4, "still dead"}}, "dimmer dead", 2},
        // A tie in time: the later one in the log counts.
        {"0000-00000007", {{50, "zoom noisy"}, {50, "checked  ok : fine"}}, "", 0},
    };
    // Each fixture's notes in its order, the fixtures' notes between each
    // other, as in a real log.
    std::vector<qvNoteFields> notes;
    // Round i takes the i-th note of each fixture that has one, so each fixture keeps its own
    // order. The 4 is the length of the longest case; a case with more notes needs a higher bound.
    for (size_t i = 0; i < 4; ++i)
        for (const Case& c : cases)
            if (i < c.Notes.size()) {
                const auto& [seconds, message] = c.Notes[i];
                notes.push_back({std::to_string(seconds * 1000), "2026-12-01", "20:00:" + std::to_string(seconds),
                                 c.Uid, message, "Tour", "1", "ann"});
            }

    const std::vector<qvReportGroup> groups = qvGroupForReport(notes);
    std::vector<std::string> found;
    for (const qvOpenFault& fault : qvFindOpenFaults(groups)) {
        found.push_back(fault.Fixture->Uid);
        const Case& c = *std::find_if(std::begin(cases), std::end(cases),
                                      [&](const Case& k) { return k.Uid == fault.Fixture->Uid; });
        EXPECT_EQ((*fault.Fixture->Notes[fault.OpenedBy])[qvNOTE_MESSAGE], c.OpenFault) << c.Uid;
        // OpenedBy counts in time order: for 0000-00000005 the late "Replaced: motor" (20 s) sorts
        // before "pan drifts" (40 s), so the fault opens at index 1 and 2 - 1 = 1 note belongs to
        // it.
        EXPECT_EQ(fault.Fixture->Notes.size() - fault.OpenedBy, c.Since) << c.Uid;
    }
    // These faults opened at 3, 10, 30 and 40 seconds.
    EXPECT_EQ(found, (std::vector<std::string>{"0000-00000006", "0000-00000001", "0000-00000003", "0000-00000005"}))
        << "the oldest open fault first";

    // The 9 is the total handed in by the caller; the notes themselves name only seven fixtures.
    const std::string html = qvOpenFaultsReportHtml(notes, {"/srv/tour/FixtureNotesLog.csv", "", "now"}, 9);
    EXPECT_NE(html.find("<td>4 of 9 fixtures</td>"), std::string::npos);
    const size_t section = html.find("<h2>0000-00000003</h2>");
    ASSERT_NE(section, std::string::npos);
    // Searching from section + 1 skips this fixture's own heading and finds the next one.
    const std::string gobo = html.substr(section, html.find("<h2>", section + 1) - section);
    const size_t open = gobo.find("<h3>Open fault</h3>"), history = gobo.find("<h3>History</h3>");
    ASSERT_LT(open, history);
    // The fault dates from the note at 30 s, since the one at 5 s was closed at 6 s.
    EXPECT_NE(gobo.find("Open since: 2026-12-01 20:00:30<br>Fault: gobo stuck again"), std::string::npos) << gobo;
    EXPECT_GT(gobo.find("Info: ordered"), open);
    // Needed beside the check above: a missing text gives npos, which passes as greater than open
    // but fails here.
    EXPECT_LT(gobo.find("Info: ordered"), history);
    EXPECT_GT(gobo.find("Fixed: new gobo"), history);
    EXPECT_EQ(html.find("<h2>0000-00000002</h2>"), std::string::npos);
    EXPECT_NE(qvOpenFaultsReportHtml({}, {"log", "", "now"}, 0).find("No fixture has an open fault."), std::string::npos);
}

} // namespace
