/*
 * Checks how a log entry turns timestamp text into whole seconds with a local date and time, and
 * how its fields pass to and from a CSV line. It also pins the names and order of the entry's
 * properties, and where a CSV record ends in a longer text. The tests share no state: each builds
 * its own entries.
 */
#include <gtest/gtest.h>

#include "log/qvCsv.h"
#include "log/qvEntry.h"
#include "tests/test_support.h"

namespace {

// One conversion. Zone is a POSIX time zone string, whose sign is the reverse of the usual one:
// "EST5" is five hours behind UTC and "JST-9" nine ahead.
struct TimestampCase {
    const char* Zone;
    const char* Text;
    const char* Timestamp;
    const char* Date;
    const char* Time;
};

TEST(Entry, TimestampFromTextDropsMillisecondsAndFormatsLocally)
{
    // Timestamps are in milliseconds: 1623844800123 loses its 123, and 12:00 UTC shows as 14:00 in
    // the second case because June is summer time there. Rounding goes towards zero, so -999 gives
    // 0 and -2500 gives -2000. Text that isn't wholly a number, or is too big for 64 bits, gives
    // 0, so "12ab" doesn't become 12. Zero is still shown in local time, which is the evening
    // before in "EST5".
    const TimestampCase cases[] = {
        {"UTC0", "1623844800123", "1623844800000", "2021-06-16", "12:00:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "1623844800123", "1623844800000", "2021-06-16", "14:00:00"},
        {"UTC0", "abc", "0", "1970-01-01", "00:00:00"},
        {"UTC0", "", "0", "1970-01-01", "00:00:00"},
        {"EST5", "", "0", "1969-12-31", "19:00:00"},
        {"JST-9", "xyz", "0", "1970-01-01", "09:00:00"},
        {"UTC0", "-999", "0", "1970-01-01", "00:00:00"},
        {"UTC0", "-1500", "0", "1970-01-01", "00:00:00"}, // one second before the epoch: the epoch
        {"UTC0", "-2500", "-2000", "1969-12-31", "23:59:58"},
        {"UTC0", "99999999999999999999", "0", "1970-01-01", "00:00:00"},
        {"UTC0", "12ab", "0", "1970-01-01", "00:00:00"},
    };
    for (const TimestampCase& c : cases) {
        // Declared before the entry, so the zone is in force for the whole case, the conversion
        // included.
        ScopedTimeZone zone(c.Zone);
        qvEntry entry;
        entry.SetTimestampFromText(c.Text);
        EXPECT_EQ(entry.Timestamp().GetValueAsString(), c.Timestamp) << c.Zone << " " << c.Text;
        EXPECT_EQ(entry.Date().GetValueAsString(), c.Date) << c.Zone << " " << c.Text;
        EXPECT_EQ(entry.Time().GetValueAsString(), c.Time) << c.Zone << " " << c.Text;
    }
}

TEST(Entry, TimestampNowIsWholeSeconds)
{
    qvEntry entry;
    // The clock may tick during the test, so the result is held between two readings instead of
    // compared with one.
    const time_t before = time(nullptr);
    entry.SetTimestampNow();
    const long long ms = std::stoll(entry.Timestamp().GetValueAsString().ToStdString());
    EXPECT_EQ(ms % 1000, 0);
    EXPECT_GE(ms / 1000, before);
    EXPECT_LE(ms / 1000, time(nullptr));
    // Only the lengths of YYYY-MM-DD and HH:MM:SS are checked, since the values depend on the
    // moment and the zone.
    EXPECT_EQ(entry.Date().GetValueAsString().length(), 10u);
    EXPECT_EQ(entry.Time().GetValueAsString().length(), 8u);
}

TEST(Entry, PropertiesInTheirOrderWithNamesAndFlags)
{
    qvEntry entry;
    // This order is not that of the CSV line, where date and time come before the UID and the user
    // comes last.
    const char* names[] = {"Generic",     "GenericTimestamp", "GenericUID",  "GenericDate",      "GenericTime",
                           "GenericMessage", "GenericUser",   "GenericShow", "GenericFixture ID"};
    const auto properties = entry.GetProperties();
    ASSERT_EQ(properties.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(properties[i]->GetName(), names[i]);
        EXPECT_EQ(properties[i]->GetFlags(), i == 0 ? 0u : 0x41u) << names[i];
    }
    // The first property has no label, so label i belongs to property i + 1: "UID" is label 1 but
    // property 2.
    const wxArrayString labels = entry.GetColumnLabels();
    ASSERT_EQ(labels.size(), 8u);
    EXPECT_EQ(labels[1], "UID");
    EXPECT_EQ(labels[7], "Fixture ID");
    EXPECT_EQ(entry.GetXmlName(), "Device");
}

TEST(Entry, CsvLineForms)
{
    qvEntry fresh;
    // Eight fields make seven commas. A timestamp that was never set is written empty, not as 0.
    EXPECT_EQ(fresh.ToCsvLine(), ",,,,,,,\n");

    qvEntry partial;
    // Missing fields stay empty, and the date and time are taken as they stand, not worked out
    // from the timestamp.
    partial.FromCsvLine("1,2,3");
    EXPECT_EQ(partial.Timestamp().GetValueAsString(), "1");
    EXPECT_EQ(partial.Date().GetValueAsString(), "2");
    EXPECT_EQ(partial.Time().GetValueAsString(), "3");
    EXPECT_EQ(partial.UID().GetValueAsString(), "");
    EXPECT_EQ(partial.User().GetValueAsString(), "");

    qvEntry full;
    // Fields after the eighth are dropped, so "extra" and "more" don't come back in the written
    // line.
    full.FromCsvLine("1623844800000,2021-06-16,12:00:00,ABCD-12345678,lamp flickers,Tour,12,ann,extra,more");
    EXPECT_EQ(full.UID().GetValueAsString(), "ABCD-12345678");
    EXPECT_EQ(full.Message().GetValueAsString(), "lamp flickers");
    EXPECT_EQ(full.Show().GetValueAsString(), "Tour");
    EXPECT_EQ(full.FixtureID().GetValueAsString(), "12");
    EXPECT_EQ(full.User().GetValueAsString(), "ann");
    EXPECT_EQ(full.ToCsvLine(), "1623844800000,2021-06-16,12:00:00,ABCD-12345678,lamp flickers,Tour,12,ann\n");
}

TEST(Entry, FieldsWithSeparatorsRoundTripQuoted)
{
    const char* messages[] = {"a,b", "say \"hi\"", "two\nlines", "cr\rhere", "\"", ",", "plain"};
    for (const char* message : messages) {
        qvEntry entry;
        entry.Message().SetText(message);
        entry.User().SetText("ann");
        const wxString line = entry.ToCsvLine();
        qvEntry back;
        // Cuts off just the line feed that ends the record; one inside a quoted message stays.
        back.FromCsvLine(line.Left(line.length() - 1));
        EXPECT_EQ(back.Message().GetValueAsString(), message) << line;
        EXPECT_EQ(back.User().GetValueAsString(), "ann") << line;
    }
    qvEntry quoted;
    quoted.Message().SetText("a,b");
    // Only the field that needs quotes gets them.
    EXPECT_EQ(quoted.ToCsvLine(), ",,,,\"a,b\",,,\n");
}

TEST(Entry, QuotesThatOpenNoFieldAreText)
{
    qvEntry entry;
    entry.FromCsvLine("1,d,t,U,the \"big\" one,show,3,bob");
    EXPECT_EQ(entry.Message().GetValueAsString(), "the \"big\" one");
    EXPECT_EQ(entry.User().GetValueAsString(), "bob");
    // An unclosed quote: the line is taken as it stands.
    qvEntry open;
    // If the open quote held the commas after it, the message would swallow the show, fixture and
    // user. Instead the line is split at each comma and the quote stays in the text.
    open.FromCsvLine("1,d,t,U,\"never closed,show,3,bob");
    EXPECT_EQ(open.Message().GetValueAsString(), "\"never closed");
    EXPECT_EQ(open.User().GetValueAsString(), "bob");
}

// A record ends at its first line break unless a quoted field holds it;
// found wherever the line break or the quote stands in the record.
TEST(CsvRecordEnd, IsFoundWhereverTheLineBreakOrQuoteStands)
{
    struct Case {
        const char* Rest; // what follows the plain text of the first field
        size_t End;       // where the record ends, counted from the start of Rest
    };
    // In the fourth case the comma, the quoted field of five characters, the next comma and z make
    // 8. With "\r\n" the record ends before the carriage return, not between the two.
    const Case cases[] = {
        {"\nnext", 0},
        {"\r\nnext", 0},
        {"a\"b,c\nnext", 5},              // a quote inside a field is text
        {",\"x\ny\",z\nnext", 8},          // a quoted field holds a line break
        {",\"x\"\"\ny\"\nnext", 8},          // and a doubled quote
        {"", 0},                            // the last record, without a line break
    };
    for (const Case& c : cases)
        for (size_t plain = 0; plain <= 20; ++plain) {
            // Starts the record at 5 instead of 0, to show that the result counts from the start
            // of the whole text: with 3 plain bytes, the fourth case ends at 5 + 3 + 8 = 16.
            const std::string before = "skip\n";
            const std::string bytes = before + std::string(plain, 'p') + c.Rest;
            EXPECT_EQ(qvCsvRecordEnd(bytes, before.size()), before.size() + plain + c.End)
                << plain << " plain bytes, then " << c.Rest;
        }
}

} // namespace
