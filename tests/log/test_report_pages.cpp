/*
 * Checks how the notes of a report are wrapped to a column and spread over pages, without any
 * printer or font. Widths come from BytesWide and heights are small round numbers, so each
 * expected result can be worked out by hand. Build groups and orders the notes and lays them out;
 * PageCount, LinesOf and Groups then give the result to check.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "log/qvReportPages.h"

namespace {

// One unit per byte: what fits is easy to see.
double BytesWide(std::string_view text)
{
    return static_cast<double>(text.size());
}

// Wrap gives offset and length pairs into the text and not copies; they are cut out here to be
// compared as strings.
std::vector<std::string> Pieces(std::string_view text, double width)
{
    std::vector<std::string> pieces;
    for (const auto& [offset, length] : qvReportPages::Wrap(text, width, &BytesWide))
        pieces.emplace_back(text.substr(offset, length));
    return pieces;
}

TEST(ReportPages, TextBreaksAtSpacesAndLineBreaksAndInsideWordsTooWide)
{
    // With a width of 10, "a b c d e" takes 9 and " f" would make it 11, so the line breaks there
    // and the space is dropped. Empty text still gives one empty piece, and a carriage return with
    // its line feed counts as one break.
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {""}},
        {"short", {"short"}},
        {"a b c d e f g h", {"a b c d e", "f g h"}},
        {"abcdefghijklmnop", {"abcdefghij", "klmnop"}},
        {"ab cdefghijklmno", {"ab", "cdefghijkl", "mno"}},
        {"one\ntwo", {"one", "two"}},
        {"one\r\n\r\ntwo", {"one", "", "two"}},
        {"lamp   flickers", {"lamp", "flickers"}},
        // Never inside a character: five two-byte letters fit in ten.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pieces(c.text, 10), c.pieces) << c.text;
}

qvNoteFields Note(int i, const std::string& uid, const std::string& message)
{
    return {std::to_string(1000000 + i), "2026-12-01", "20:00:00", uid, message, "show", std::to_string(i % 7), "ann"};
}

TEST(ReportPages, EveryNoteOnceInTimeOrderAndNoPageOverfull)
{
    std::vector<qvNoteFields> notes;
    // Handed over newest first, so the order checked below has to come from Build. The last digit
    // of i picks the UID, which makes ten groups of 100 notes.
    for (int i = 999; i >= 0; --i)
        notes.push_back(Note(i, "7A70-0000000" + std::to_string(i % 10),
                             i % 3 == 0 ? "a note long enough to take three lines or more of the column" : "short"));
    qvReportPages::Metrics metrics;
    metrics.PageHeight = 200;
    metrics.PageWidth = 60;
    metrics.TitleHeight = 20;
    metrics.LineHeight = 10;
    metrics.FixtureHeight = 20;
    // Leaves at most 60 - 40 = 20 for the note text, so the long message of 60 bytes needs at
    // least three lines.
    metrics.NoteColumnX = 40;
    metrics.TextWidth = &BytesWide;
    qvReportPages pages;
    ASSERT_TRUE(pages.Build(notes, qvReportContext(), metrics));
    ASSERT_EQ(pages.Groups().size(), 10u);

    std::map<std::pair<uint32_t, uint32_t>, int> seen;
    std::map<uint32_t, long long> lastTime;
    for (size_t page = 0; page < pages.PageCount(); ++page) {
        const std::vector<qvReportPages::Line> lines = pages.LinesOf(page);
        ASSERT_FALSE(lines.empty()) << "page " << page;
        double used = 0;
        for (const qvReportPages::Line& line : lines) {
            used += line.What == qvReportPages::Line::Title || line.What == qvReportPages::Line::Fixture ? 20 : 10;
            if (line.What == qvReportPages::Line::Note) {
                // Long notes have several lines but must be counted once, so just one line of a
                // note may be marked as Note, even where a page ends within it.
                ++seen[{line.Group, line.Item}];
                const long long time = std::stoll((*pages.Groups()[line.Group].Notes[line.Item])[qvNOTE_TIMESTAMP]);
                // lastTime starts at 0 for a new group, below the smallest time stamp of 1000000.
                // It is kept across pages, so a group that continues on the next page must
                // continue in order.
                EXPECT_GT(time, lastTime[line.Group]);
                lastTime[line.Group] = time;
            }
        }
        EXPECT_LE(used, metrics.PageHeight) << "page " << page;
        // A fixture's heading is not left alone at the foot of a page.
        const auto last = lines.back().What;
        EXPECT_TRUE(last != qvReportPages::Line::Fixture && last != qvReportPages::Line::Headings) << "page " << page;
    }
    EXPECT_EQ(seen.size(), notes.size());
    for (const auto& [note, count] : seen)
        EXPECT_EQ(count, 1);
}

TEST(ReportPages, ProgressCanStopTheLayout)
{
    std::vector<qvNoteFields> notes;
    for (int i = 0; i < 10000; ++i)
        notes.push_back(Note(i, "7A70-00000001", "note"));
    qvReportPages::Metrics metrics;
    metrics.PageHeight = 500;
    metrics.PageWidth = 100;
    metrics.LineHeight = metrics.TitleHeight = metrics.FixtureHeight = 10;
    metrics.TextWidth = &BytesWide;
    qvReportPages pages;
    size_t told = 0;
    EXPECT_FALSE(pages.Build(notes, qvReportContext(), metrics, [&](size_t done) {
        told = done;
        return done < 4000;
    }));
    // Refusing at 4000 has to end the layout at once: a further call would have left a higher
    // number here.
    EXPECT_EQ(told, 4000u);
}

} // namespace
