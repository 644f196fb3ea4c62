/*
 * Checks the two forms in which shown notes leave the program, CSV text and an HTML report, by
 * comparing strings in memory. The CSV tests first fix the rule for a single cell and then show it
 * at work in a whole table, together with quoting. The report tests render a handful of notes once
 * and search the HTML for fragments; where order matters, they compare the positions at which the
 * fragments are found.
 */
#include <gtest/gtest.h>

#include "log/qvExport.h"

namespace {

TEST(Export, CellsASpreadsheetWouldRunAsFormulasAreNeutralised)
{
    // Only the first character decides: an equals sign inside "lamp = ok" and the hyphen inside a
    // UID leave the cell as it is. A leading single quote is not doubled, and an empty cell stays
    // empty.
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
    // The text opens with the UTF-8 byte order mark. A comma, a quote or a line break puts a cell
    // in quotes, with inner quotes doubled, while a formula only gets its prefix. A user of just
    // "-" starts like a formula too, so it becomes '-.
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
    // Given out of time order, so the report has to sort within a group: 1000000 ms is 1000 s,
    // hence 00:16:40, and belongs before the note at 00:50:00 that precedes it here.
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
    // Both headings must exist before the cut below, as substr throws when it starts at npos.
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(second, first) << "fixtures in the order of their first note shown";
    // Cut from one heading to the next, so that the searches below cannot match a note of the
    // other fixture.
    const std::string group = html.substr(second, first - second);
    EXPECT_NE(group.find("Fixture ID: 12, 14<br>Notes: 3<br>First: 1970-01-01 00:16:40<br>"
                         "Last: 1970-01-01 01:06:40"),
              std::string::npos)
        << group;
    // Two of the three notes share fixture ID 12, yet the group's head names it once.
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
    // Searched without the closing bracket, so a script tag with attributes would be found as
    // well.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    // The note's line break turns into a real br tag, so it has to be put in after the escaping or
    // it would be escaped itself.
    EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;<br>line two"),
              std::string::npos);
    EXPECT_NE(html.find("/logs/&lt;odd&gt;.csv"), std::string::npos);
    EXPECT_NE(html.find("Tour &amp; Co"), std::string::npos);
}

} // namespace
