/*
 * Turns notes into log lines and device times into note fields: qvSecondsOfMilliseconds reads the
 * device's text, and qvSetNoteMoment makes timestamp, date and time from its result.
 */
#include "log/qvNoteLine.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "log/qvCsv.h"

void qvAppendNoteLine(std::string& out, const std::array<std::string_view, 8>& fields)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        // Just the first field can make a line look like the header, so the forced quotes depend
        // on i == 0.
        qvAppendCsvField(out, fields[i], i == 0 && fields[i] == "EPOCH Time");
    }
    out.push_back('\n');
}

qvNoteFields qvNoteFieldsOf(const std::vector<std::string>& fields)
{
    qvNoteFields note;
    for (size_t i = 0; i < note.size() && i < fields.size(); ++i)
        note[i] = fields[i];
    return note;
}

std::string qvNoteLine(const qvNoteFields& fields)
{
    std::string line;
    qvAppendNoteLine(line, {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]});
    return line;
}

void qvSetNoteMoment(qvNoteFields& fields, long long seconds)
{
    if (seconds == -1)
        seconds = 0;
    const time_t moment = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&moment, &local);
    char date[32] = {}, time[32] = {};
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    // The part below a second is dropped: "1700000000123" becomes 1700000000 seconds and is stored
    // as "1700000000000".
    fields[qvNOTE_TIMESTAMP] = std::to_string(seconds * 1000);
    fields[qvNOTE_DATE] = date;
    fields[qvNOTE_TIME] = time;
}

long long qvSecondsOfMilliseconds(std::string_view text)
{
    if (text.empty())
        return 0;
    // strtoll needs a terminating zero, which a string_view need not have.
    const std::string copy(text);
    char* end = nullptr;
    // strtoll leaves errno alone on success, so an old ERANGE would make a good number look
    // overflowed.
    errno = 0;
    const long long milliseconds = std::strtoll(copy.c_str(), &end, 10);
    if (end == copy.c_str() || *end != '\0' || errno == ERANGE)
        return 0;
    return milliseconds / 1000;
}
