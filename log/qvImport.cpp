/*
 * Reads a delimited text file into notes, and lists the records it could not use with their line,
 * text and reason. The delimiter is chosen first by trial splits of the beginning; the whole text
 * is then split with it, and the first record decides which column feeds which note field. That
 * plan steers the conversion of the records that follow. One bad record does not stop the reading.
 */
#include "log/qvImport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "net/qvRdmUid.h"

namespace {

// How many records from the start DetectDelimiter compares.
constexpr size_t LinesLookedAt = 20;

// Line counts from 1 and is where the record starts, even if quoted line breaks carry it further.
// Text is the record as it stands in the file, quotes included, for reporting; Fields has the
// quoting taken off.
struct Record {
    size_t Line = 0;
    std::string Text;
    std::vector<std::string> Fields;
};

// Records separated by line breaks, fields by the delimiter; a field that
// starts with a double quote runs to its closing quote (inner quotes
// doubled) and may hold delimiters and line breaks.
std::vector<Record> SplitRecords(std::string_view bytes, char delimiter)
{
    std::vector<Record> records;
    Record record;
    std::string field;
    // fieldStarted tells an opening quote from one inside a field: in 5" pipe the 5 has started
    // the field, so the quote is kept as text. It stays true after a closing quote, so "ab"c reads
    // as abc.
    bool quoted = false, fieldStarted = false;
    size_t line = 1;
    size_t start = 0;
    auto endField = [&] {
        record.Fields.push_back(field);
        field.clear();
        fieldStarted = false;
    };
    // end is the index just past the record. A blank line is left out of the result, but the line
    // count still moves on.
    auto endRecord = [&](size_t end) {
        endField();
        record.Text = std::string(bytes.substr(start, end - start));
        if (!record.Text.empty() && record.Text.back() == '\r')
            record.Text.pop_back();
        const bool blank = record.Fields.size() == 1 && record.Fields[0].empty();
        if (!blank)
            records.push_back(record);
        record = Record();
    };
    record.Line = line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            // A doubled quote stands for one, and the extra step of i keeps its second half from
            // closing the field: "a ""b""" reads as a "b".
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // A break inside quotes belongs to the field, but it is counted so that the line
                // numbers of later records still match the file.
                if (c == '\n')
                    ++line;
                field += c;
            }
        } else if (c == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == '\n') {
            // With "\r\n" endings the carriage return has been added to the last field by now and
            // is taken off again.
            if (!field.empty() && field.back() == '\r')
                field.pop_back();
            endRecord(i);
            ++line;
            start = i + 1;
            record.Line = line;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Takes a last record that has no line break after it. A quote that is never closed also ends
    // here, with the rest of the text in one record.
    if (start < bytes.size())
        endRecord(bytes.size());
    return records;
}

// The delimiter that splits the first line into most fields, as long as
// most of the first lines have that many (a stray line may not); a comma
// when none does.
char DetectDelimiter(std::string_view bytes)
{
    char best = ',';
    size_t bestFields = 1;
    // The cut may fall in the middle of a record; the majority test below can put up with such an
    // odd one.
    const std::string_view head = bytes.substr(0, std::min<size_t>(bytes.size(), 64 * 1024));
    for (char candidate : {',', ';', '\t'}) {
        std::vector<Record> records = SplitRecords(head, candidate);
        if (records.size() > LinesLookedAt)
            records.resize(LinesLookedAt);
        if (records.empty())
            continue;
        const size_t fields = records.front().Fields.size();
        const size_t alike = static_cast<size_t>(std::count_if(
            records.begin(), records.end(), [fields](const Record& r) { return r.Fields.size() == fields; }));
        // For a first line "a;b;c" the comma gives 1 field, which does not beat the starting 1,
        // and the semicolon gives 3. It wins if more than half of the records have 3 as well, 11
        // of 20 for instance. On a tie the earlier candidate stays, comma before semicolon before
        // tab.
        if (fields > bestFields && alike * 2 > records.size()) {
            best = candidate;
            bestFields = fields;
        }
    }
    return best;
}

// Makes spellings of a heading compare equal: "RDM-UID", "rdm_uid" and "Rdm Uid" all become
// "rdmuid".
std::string Normalized(std::string text)
{
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The note field a heading names, or -1.
int FieldOfHeading(const std::string& heading)
{
    // The aliases must be written as Normalized returns them, in lower case and without spaces,
    // underscores, hyphens or dots, or they can never match.
    static const std::vector<std::pair<qvNoteField, std::vector<const char*>>> names = {
        {qvNOTE_TIMESTAMP, {"epochtime", "epoch", "timestamp", "unixtime", "epochms"}},
        {qvNOTE_DATE, {"isodate", "date", "datum", "day"}},
        {qvNOTE_TIME, {"isotime", "time", "uhrzeit", "zeit", "clock"}},
        {qvNOTE_UID, {"uid", "rdmuid", "rdmdeviceuid", "deviceuid", "rdm"}},
        {qvNOTE_MESSAGE, {"note", "notes", "message", "text", "comment", "remark", "notiz"}},
        {qvNOTE_SHOW, {"showname", "show", "production", "tour"}},
        {qvNOTE_FIXTURE, {"fixtureid", "fixture", "fixtureno", "fixturenumber", "fixtureid#", "unit"}},
        {qvNOTE_USER, {"username", "user", "technician", "tech", "author", "name"}},
    };
    const std::string key = Normalized(heading);
    for (const auto& [field, aliases] : names)
        for (const char* alias : aliases)
            if (key == alias)
                return field;
    return -1;
}

qvImportPlan PlanFor(const std::vector<Record>& records, char delimiter)
{
    qvImportPlan plan;
    plan.Delimiter = delimiter;
    if (!records.empty()) {
        const std::vector<std::string>& first = records.front().Fields;
        // Indexed by note field and holding the column number, -1 for a field without a column.
        std::array<int, 8> columns{{-1, -1, -1, -1, -1, -1, -1, -1}};
        int named = 0;
        for (size_t i = 0; i < first.size(); ++i) {
            const int field = FieldOfHeading(first[i]);
            // The first heading for a field wins: with both "Note" and "Comment" present, the
            // message comes from whichever stands further left.
            if (field >= 0 && columns[static_cast<size_t>(field)] < 0) {
                columns[static_cast<size_t>(field)] = static_cast<int>(i);
                ++named;
            }
        }
        // Two known names, one of them for the UID or the message, keep a data row that happens to
        // hold a word such as "tour" from passing as a header. "Datum;Zeit;Notiz" passes with 3
        // names, giving date column 0, time column 1 and message column 2.
        if (named >= 2 && (columns[qvNOTE_UID] >= 0 || columns[qvNOTE_MESSAGE] >= 0)) {
            plan.HasHeader = true;
            plan.Columns = columns;
            plan.Headings = first;
        }
    }
    if (!plan.HasHeader)
        for (int i = 0; i < 8; ++i)
            plan.Columns[static_cast<size_t>(i)] = i; // the log's own order
    // Can be true only with a header, as the log's own order puts a column to each field.
    plan.TimeFromDateAndTime = plan.Columns[qvNOTE_TIMESTAMP] < 0;
    return plan;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Seconds since the epoch of a local date ("2026-12-15", "15.12.2026",
// "15/12/2026", or with two digits of the year, "15.12.26", as spreadsheets
// write it by default in some languages) and time ("22:10", "22:10:05");
// -1 when not such.
long long LocalMoment(const std::string& date, const std::string& time)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Catches a character left over after the last number: "2026-12-15x" makes sscanf return 4
    // instead of 3, so the date is refused.
    char end = 0;
    const bool iso = std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) == 3;
    const bool dotted = !iso && (std::sscanf(date.c_str(), "%2d.%2d.%4d%c", &day, &month, &year, &end) == 3 ||
                                 std::sscanf(date.c_str(), "%2d/%2d/%4d%c", &day, &month, &year, &end) == 3);
    if (!iso && !dotted)
        return -1;
    // Two digits of the year: 00-69 are this century's, 70-99 the last's.
    const bool twoDigitYear = dotted && year >= 0 && year < 100 &&
                              date.find_last_not_of("0123456789") == date.size() - 3;
    // In "15.12.26" the last separator is at index 5, which is the length 8 minus 3, so exactly
    // two digits follow and 26 becomes 2026. A year written "0026" fails that test and is left
    // alone.
    if (twoDigitYear)
        year += year < 70 ? 2000 : 1900;
    // Seconds not given stay 0, and an empty time means midnight.
    const int timeFields = std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &end);
    if (!time.empty() && timeFields != 2 && timeFields != 3)
        return -1;
    // A second of 60 is let through, as struct tm allows it for a leap second.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return -1;
    struct tm local {};
    // struct tm counts years from 1900 and months from 0.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 leaves it to mktime to find out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    const time_t moment = mktime(&local);
    return moment == static_cast<time_t>(-1) ? -1 : static_cast<long long>(moment);
}

// One record as a note, or why it cannot be one.
bool NoteOf(const Record& record, const qvImportPlan& plan, qvNoteFields& note, std::string& why)
{
    // Cells missing at the end of a row are empty, as spreadsheets leave
    // them out; a line without a single delimiter is no row of the table.
    if (record.Fields.size() < 2) {
        why = std::string("has no ") + qvDelimiterName(plan.Delimiter) + " between fields";
        return false;
    }
    for (size_t field = 0; field < 8; ++field) {
        const int column = plan.Columns[field];
        // A field without a column and a row too short for its column both give an empty text.
        note[field] = column >= 0 && static_cast<size_t>(column) < record.Fields.size()
                          ? record.Fields[static_cast<size_t>(column)]
                          : std::string();
    }
    // One of the two is enough, so a note without a UID is still taken in.
    if (note[qvNOTE_UID].empty() && note[qvNOTE_MESSAGE].empty()) {
        why = "has neither a UID nor a note";
        return false;
    }
    // A UID that parses is rewritten in the program's form, so that notes of one fixture compare
    // equal. One that does not parse keeps its text and does not cost the record.
    if (const auto uid = qvRdmUid::Parse(note[qvNOTE_UID]))
        note[qvNOTE_UID] = uid->ToString();
    if (plan.TimeFromDateAndTime) {
        const long long seconds = LocalMoment(note[qvNOTE_DATE], note[qvNOTE_TIME]);
        // Covers the -1 for unreadable text, and with it moments before 1970, which are negative
        // too.
        if (seconds < 0) {
            why = "has no date and time that can be read (\"" + note[qvNOTE_DATE] + " " + note[qvNOTE_TIME] + "\")";
            return false;
        }
        qvSetNoteMoment(note, seconds);
        return true;
    }
    // Digits only: an empty text, a sign or a decimal point makes the record unreadable.
    if (!AllDigits(note[qvNOTE_TIMESTAMP])) {
        why = "has no time in milliseconds (\"" + note[qvNOTE_TIMESTAMP] + "\")";
        return false;
    }
    if (note[qvNOTE_DATE].empty() || note[qvNOTE_TIME].empty()) {
        // Set aside and put back, because qvSetNoteMoment is given whole seconds: from
        // 1700000000123 the last 123 would be lost.
        const std::string timestamp = note[qvNOTE_TIMESTAMP];
        qvSetNoteMoment(note, qvSecondsOfMilliseconds(timestamp));
        note[qvNOTE_TIMESTAMP] = timestamp;
    }
    return true;
}

} // namespace

const char* qvDelimiterName(char delimiter)
{
    switch (delimiter) {
    case ';': return "semicolon";
    case '\t': return "tab";
    default: return "comma";
    }
}

qvImportReading qvReadImport(std::string_view bytes)
{
    // Left in place, the mark would become part of the first field, and a quote opening that field
    // would no longer stand at its start.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    qvImportReading reading;
    const char delimiter = DetectDelimiter(bytes);
    const std::vector<Record> records = SplitRecords(bytes, delimiter);
    reading.Plan = PlanFor(records, delimiter);
    // A header record has already served the plan and is passed over.
    for (size_t i = reading.Plan.HasHeader ? 1 : 0; i < records.size(); ++i) {
        const Record& record = records[i];
        // The log's own header line, wherever a file holds one.
        if (!reading.Plan.HasHeader && !record.Fields.empty() && Normalized(record.Fields[0]) == "epochtime")
            continue;
        qvNoteFields note;
        std::string why;
        // A record that fails is kept with its reason, so the caller can show what was left out
        // and where.
        if (NoteOf(record, reading.Plan, note, why))
            reading.Notes.push_back(std::move(note));
        else
            reading.Unreadable.push_back({record.Line, record.Text, why});
    }
    return reading;
}
