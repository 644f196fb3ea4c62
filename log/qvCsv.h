#ifndef QV_CSV_H
#define QV_CSV_H

#include <string>
#include <string_view>
#include <vector>

// The field syntax of the notes log: fields separated by commas; a field
// holding a comma, a double quote, a carriage return or a line feed is
// written in double quotes with inner quotes doubled, every other field as
// it is, so logs without such texts stay plain comma-separated lines.

void qvAppendCsvField(std::string& out, std::string_view field);

// Splits one record into fields. A double quote opens a quoted field only at
// the start of a field; elsewhere it is an ordinary character. Returns false
// when a quoted field is still open at the end of the text: the record
// continues on the next line. With allowUnclosed, an open quoted field is
// instead read as it stands (quote included) and split like plain text.
bool qvSplitCsvRecord(std::string_view record, std::vector<std::string>& fields, bool allowUnclosed);

#endif
