#ifndef QV_EXPORT_H
#define QV_EXPORT_H

#include <functional>
#include <string>
#include <string_view>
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

// The table as CSV for spreadsheets: a UTF-8 byte-order mark (which tells a
// spreadsheet the encoding), a header of the headings, then one record per
// row, quoted as the log quotes its fields, every cell made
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

// The notes of one fixture in a report: its UID, its fixture IDs in the
// order they first appear, its notes in time order (pointing into the notes
// given).
struct qvReportGroup {
    std::string Uid;
    std::vector<std::string> FixtureIds;
    std::vector<const qvNoteFields*> Notes;
};
// The report's groups, one per UID, in the order of each UID's first note
// in notes (the order the list shows them in).
std::vector<qvReportGroup> qvGroupForReport(const std::vector<qvNoteFields>& notes);
// "2026-12-01 20:15:00" of a note.
std::string qvReportMoment(const qvNoteFields& note);
// The facts at the top of a report, as (heading, text).
std::vector<std::pair<std::string, std::string>> qvReportFacts(const qvReportContext& context, size_t notes,
                                                                 size_t fixtures);

// An HTML report of notes grouped per fixture (by UID, in the order of each
// fixture's first note in notes): the
// UID, its fixture IDs, the number of notes, the first and last date, then
// its notes in time order. Plain HTML that a browser renders.
std::string qvFixtureReportHtml(const std::vector<qvNoteFields>& notes, const qvReportContext& context);
// The same report in pieces, a fixture at a time, for a large report to be
// written as it is made; sink gets each piece and the number of notes done
// so far, and returns false to stop (the result is then false).
using qvReportSink = std::function<bool(std::string_view piece, size_t notesDone)>;
bool qvWriteFixtureReportHtml(const std::vector<qvNoteFields>& notes, const qvReportContext& context,
                              const qvReportSink& sink);

// The open faults of a log: the fixtures whose latest note that opens or
// closes a fault opens it (see qvFaultState), from all of the log's notes
// in log order. A section per fixture, the oldest open fault first: its
// latest fixture ID and show, when the fault opened, the open fault (the
// note that opened it and those since) and its history (the notes before).
struct qvOpenFault {
    const qvReportGroup* Fixture;
    size_t OpenedBy; // the note of Fixture->Notes that opened the fault
};
std::vector<qvOpenFault> qvFindOpenFaults(const std::vector<qvReportGroup>& groups);
// fixturesInLog: how many fixtures the whole log has notes of, for the
// report to say how many of them are open.
std::string qvOpenFaultsReportHtml(const std::vector<qvNoteFields>& notes, const qvReportContext& context,
                                   size_t fixturesInLog);

#endif
