#ifndef QV_EXPORT_H
#define QV_EXPORT_H

#include <string>
#include <vector>

#include "log/qvNoteLine.h"

// Notes as the list shows them: the shown headings and, per shown row, the
// whole text of each shown cell (UTF-8).
struct qvShownTable {
    std::vector<std::string> Headings;
    std::vector<std::vector<std::string>> Rows;
};

// A cell as a spreadsheet may take it: a text that a spreadsheet would run
// as a formula (starting with =, +, -, @, a tab or a carriage return) gets
// a leading apostrophe.
std::string qvSpreadsheetSafe(const std::string& cell);

// The table as CSV for spreadsheets: a header of the headings, then one
// record per row, quoted as the log quotes its fields, every cell made
// spreadsheet-safe.
std::string qvShownTableAsCsv(const qvShownTable& table);

// Text made safe inside HTML: & < > " ' escaped, so that a note holding
// markup shows as text.
std::string qvEscapeHtml(const std::string& text);

// What the top of a report says.
struct qvReportContext {
    std::string LogPath;
    std::string Filter; // as typed; empty for all notes
    std::string MadeAt; // when the report was made, as the reader reads it
};

// An HTML report of notes grouped per fixture (by UID, in UID order): the
// UID, its fixture IDs, the number of notes, the first and last date, then
// its notes in time order. Plain HTML that a browser and the toolkit's
// HTML printing both render.
std::string qvFixtureReportHtml(const std::vector<qvNoteFields>& notes, const qvReportContext& context);

#endif
