#ifndef QV_CSV_H
#define QV_CSV_H

#include <string>
#include <string_view>
#include <vector>

// The field syntax of the notes log: fields separated by commas; a field
// holding a comma, a double quote, a carriage return or a line feed is
// written in double quotes with inner quotes doubled, every other field as
// it is, so logs without such texts stay plain comma-separated lines.

void qvAppendCsvField(std::string& out, std::string_view field, bool alwaysQuote = false);

// Splits one record into fields. A double quote opens a quoted field only at
// the start of a field; elsewhere it is an ordinary character. Returns false
// when a quoted field is still open at the end of the text: the record
// continues on the next line. With allowUnclosed, an open quoted field is
// instead read as it stands (quote included) and split like plain text.
bool qvSplitCsvRecord(std::string_view record, std::vector<std::string>& fields, bool allowUnclosed);

// Where the record that starts at from ends: the position of the line break
// that ends it (or the end of bytes). A quoted field may hold line breaks,
// of any number and length, when it closes properly: its closing quote
// followed by a comma or the end of a line. A quote that never closes, or
// closes on a later line in the middle of text, is read as an ordinary
// character and the record is its first line. One pass: each byte is looked
// at a bounded number of times, whatever the input. neverCloses, when
// given, is set when a quote found no closing one before the end of bytes:
// the only case in which more bytes after them could end the record
// elsewhere.
size_t qvCsvRecordEnd(std::string_view bytes, size_t from, bool* neverCloses = nullptr);

#endif
