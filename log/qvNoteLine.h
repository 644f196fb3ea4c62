#ifndef QV_NOTE_LINE_H
#define QV_NOTE_LINE_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

// One note as the log stores it, without the toolkit: the eight fields in
// file order (EPOCH Time, ISO Date, ISO Time, UID, Note, Showname, Fixture
// ID, Username). The window's entries and the headless logger write their
// lines with these functions, so both write the same bytes.
using qvNoteFields = std::array<std::string, 8>;

enum qvNoteField { qvNOTE_TIMESTAMP, qvNOTE_DATE, qvNOTE_TIME, qvNOTE_UID, qvNOTE_MESSAGE, qvNOTE_SHOW,
                   qvNOTE_FIXTURE, qvNOTE_USER };

// Appends the note's line, line feed included. Fields holding a comma, a
// quote or a line break are quoted; a first field "EPOCH Time" is quoted
// too, so that the note is not taken for the header line.
void qvAppendNoteLine(std::string& out, const std::array<std::string_view, 8>& fields);
std::string qvNoteLine(const qvNoteFields& fields);
// The note of a record's fields as read from a log (missing fields empty,
// extra ones left out).
qvNoteFields qvNoteFieldsOf(const std::vector<std::string>& fields);

// Sets timestamp, date and time of a note made at seconds since the epoch:
// the timestamp in milliseconds of whole seconds, the date and time in the
// local time zone. One second before the epoch (a device's "no time") is
// taken as the epoch itself.
void qvSetNoteMoment(qvNoteFields& fields, long long seconds);
// Seconds of a device's millisecond timestamp text; 0 for anything else.
long long qvSecondsOfMilliseconds(std::string_view text);

#endif
