/*
 * Turns notes into text for other programs: a shown table into CSV, and a list of notes into one
 * of two HTML reports. Both reports start with qvGroupForReport, whose groups point into the
 * caller's notes, so those notes must stay in place until the text is made. The open-faults report
 * then follows the fault state through each group and keeps the fixtures that end up open. Helpers
 * append to one string; note text is escaped on its way into HTML, and cells are made
 * spreadsheet-safe before they are quoted for CSV.
 */
#include "log/qvExport.h"

#include <cstdio>
#include "log/qvText.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "log/qvCsv.h"
#include "log/qvFaultState.h"

std::string qvSpreadsheetSafe(const std::string& cell)
{
    // Only the first character counts: "-5" becomes "'-5", while "5-3" stays as it is. The empty
    // test comes first because front() needs a character.
    if (!cell.empty() && std::string("=+-@\t\r").find(cell.front()) != std::string::npos)
        return "'" + cell;
    return cell;
}

namespace {

void AppendCsvRecord(std::string& out, const std::vector<std::string>& cells)
{
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += ',';
        // The apostrophe is added before quoting, so it lands inside the quotes as part of the
        // cell's text.
        qvAppendCsvField(out, qvSpreadsheetSafe(cells[i]));
    }
    out += '\n';
}

long long MillisecondsOf(const qvNoteFields& note)
{
    // Empty or non-numeric text gives 0, so such a note sorts before those with a positive
    // timestamp.
    return std::strtoll(note[qvNOTE_TIMESTAMP].c_str(), nullptr, 10);
}


// Escaped, with line breaks kept as breaks.
std::string HtmlText(const std::string& text)
{
    std::string html;
    // Escaping comes first; done afterwards, it would turn the added <br> into visible text. A
    // carriage return is dropped, so "a\r\nb" gives "a<br>b" with a single break.
    for (char c : qvEscapeHtml(text)) {
        if (c == '\n')
            html += "<br>";
        else if (c != '\r')
            html += c;
    }
    return html;
}

void AppendCell(std::string& html, const std::string& tag, const std::string& attributes, const std::string& text)
{
    // Only text is escaped. Tag and attributes go in as they are, so pass fixed strings there and
    // never the content of a note.
    html += "<" + tag + (attributes.empty() ? "" : " " + attributes) + ">" + HtmlText(text) + "</" + tag + ">";
}

// one and many have a %zu for the count.
std::string Counted(size_t count, const char* one, const char* many)
{
    char text[128];
    // QV_PLURAL picks the format by count, and the second count fills its %zu. A translation
    // longer than the buffer is cut at 127 bytes instead of overrunning it.
    std::snprintf(text, sizeof text, QV_PLURAL(one, many, count), count);
    return text;
}

void AppendHeader(std::string& html, const qvReportContext& context, size_t notes, size_t fixtures)
{
    html += "<h1>" + std::string(QV_("Fixture notes")) + "</h1>\n<table border=\"0\" cellpadding=\"2\">\n";
    for (const auto& fact : qvReportFacts(context, notes, fixtures)) {
        html += "<tr>";
        AppendCell(html, "th", "align=\"left\"", fact.first);
        AppendCell(html, "td", "", fact.second);
        html += "</tr>\n";
    }
    html += "</table>\n";
}

using NoteRun = std::vector<const qvNoteFields*>::const_iterator;

// Takes a half-open run, so one group's notes can be split over two tables without copying. An
// empty run still gives the heading row. The cells must follow the order of the headings.
void AppendNotesTable(std::string& html, NoteRun begin, NoteRun end)
{
    html += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">\n<tr>";
    for (const char* heading : {QV_("Date"), QV_("Time"), QV_("User"), QV_("Show"), QV_("Fixture ID"), QV_("Note")})
        AppendCell(html, "th", "align=\"left\"", heading);
    html += "</tr>\n";
    for (NoteRun note = begin; note != end; ++note) {
        html += "<tr>";
        AppendCell(html, "td", "valign=\"top\"", qvLocalDate((**note)[qvNOTE_DATE]));
        AppendCell(html, "td", "valign=\"top\"", qvLocalTime((**note)[qvNOTE_TIME]));
        for (qvNoteField field : {qvNOTE_USER, qvNOTE_SHOW, qvNOTE_FIXTURE, qvNOTE_MESSAGE})
            AppendCell(html, "td", "valign=\"top\"", (**note)[field]);
        html += "</tr>\n";
    }
    html += "</table>\n";
}

void AppendOpenFault(std::string& html, const qvOpenFault& fault)
{
    const qvReportGroup& fixture = *fault.Fixture;
    // back() is valid because a fault exists only where some note opened it. Fixture ID and show
    // come from this last note, which may be later than the one that opened the fault; an empty
    // value shows as a dash.
    const qvNoteFields& latest = *fixture.Notes.back();
    const qvNoteFields& opening = *fixture.Notes[fault.OpenedBy];
    html += "<h2>" + HtmlText(fixture.Uid) + "</h2>\n<p>";
    html += std::string(QV_("Fixture ID: ")) + HtmlText(latest[qvNOTE_FIXTURE].empty() ? "-" : latest[qvNOTE_FIXTURE]) + "<br>";
    html += std::string(QV_("Show: ")) + HtmlText(latest[qvNOTE_SHOW].empty() ? "-" : latest[qvNOTE_SHOW]) + "<br>";
    html += std::string(QV_("Open since: ")) + HtmlText(qvReportMoment(opening)) + "<br>";
    html += std::string(QV_("Fault: ")) + HtmlText(opening[qvNOTE_MESSAGE]) + "</p>\n";
    html += "<h3>" + std::string(QV_("Open fault")) + "</h3>\n";
    // Splits the notes at the opening one: with five notes and OpenedBy 3, notes 3 and 4 go under
    // the open fault and notes 0 to 2 under the history.
    const NoteRun opened = fixture.Notes.begin() + static_cast<long>(fault.OpenedBy);
    AppendNotesTable(html, opened, fixture.Notes.end());
    html += "<h3>" + std::string(QV_("History")) + "</h3>\n";
    if (fault.OpenedBy == 0)
        html += "<p>" + std::string(QV_("No earlier notes.")) + "</p>\n";
    else
        AppendNotesTable(html, fixture.Notes.begin(), opened);
}

// Needs a group with at least one note, for front() and back(); qvGroupForReport makes a group
// only when it has a note to put in it. As the notes are in time order, those two are the first
// and last moments.
void AppendGroup(std::string& html, const qvReportGroup& group)
{
    std::string fixtureIds;
    for (const std::string& id : group.FixtureIds)
        fixtureIds += (fixtureIds.empty() ? "" : ", ") + id;
    html += "<h2>" + HtmlText(group.Uid) + "</h2>\n<p>";
    html += std::string(QV_("Fixture ID: ")) + HtmlText(fixtureIds.empty() ? "-" : fixtureIds) + "<br>";
    html += std::string(QV_("Notes: ")) + std::to_string(group.Notes.size()) + "<br>";
    html += std::string(QV_("First: ")) + HtmlText(qvReportMoment(*group.Notes.front())) + "<br>";
    html += std::string(QV_("Last: ")) + HtmlText(qvReportMoment(*group.Notes.back())) + "</p>\n";
    AppendNotesTable(html, group.Notes.begin(), group.Notes.end());
}

} // namespace

std::string qvShownTableAsCsv(const qvShownTable& table)
{
    // A spreadsheet opened with a double-click takes a file without it for
    // its own region's encoding ("zoë" became "zoÃ«").
    std::string csv = "\xEF\xBB\xBF";
    // Headings take the same path as rows, so they are quoted and made spreadsheet-safe too.
    AppendCsvRecord(csv, table.Headings);
    for (const std::vector<std::string>& row : table.Rows)
        AppendCsvRecord(csv, row);
    return csv;
}

std::string qvEscapeHtml(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the & of an inserted entity is not escaped again: "a<b" gives
    // "a&lt;b", not "a&amp;lt;b". Bytes of multi-byte UTF-8 characters never equal these ASCII
    // characters and pass unchanged.
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string qvReportMoment(const qvNoteFields& note)
{
    return qvLocalDate(note[qvNOTE_DATE]) + " " + qvLocalTime(note[qvNOTE_TIME]);
}

std::vector<std::pair<std::string, std::string>> qvReportFacts(const qvReportContext& context, size_t notes,
                                                                 size_t fixtures)
{
    // The last fact joins two separately counted parts, each with its own plural, as in "3 notes
    // of 1 fixture".
    return {{QV_("Log"), context.LogPath},
            {QV_("Filter"), context.Filter.empty() ? std::string(QV_("none (all notes)")) : context.Filter},
            {QV_("Made"), context.MadeAt},
            {QV_("Notes"), Counted(notes, "%zu note", "%zu notes") + QV_(" of ") +
                               Counted(fixtures, "%zu fixture", "%zu fixtures")}};
}

std::vector<qvReportGroup> qvGroupForReport(const std::vector<qvNoteFields>& notes)
{
    std::vector<qvReportGroup> groups;
    // Maps a UID to an index, because pointers to groups would dangle when the vector grows. The
    // keys view the caller's notes, not the Uid copies in groups, which can move for the same
    // reason.
    std::unordered_map<std::string_view, size_t> groupOfUid;
    for (const qvNoteFields& note : notes) {
        // For a new UID the stored index is the size before the group is added, which is the slot
        // emplace_back then fills. For a known UID nothing is inserted and known leads to the
        // existing group.
        const auto [known, added] = groupOfUid.emplace(note[qvNOTE_UID], groups.size());
        if (added) {
            groups.emplace_back();
            groups.back().Uid = note[qvNOTE_UID];
        }
        qvReportGroup& group = groups[known->second];
        group.Notes.push_back(&note);
        const std::string& id = note[qvNOTE_FIXTURE];
        // Collected before the sort below, so the IDs stand in the order of the given notes, not
        // in time order.
        if (!id.empty() && std::find(group.FixtureIds.begin(), group.FixtureIds.end(), id) == group.FixtureIds.end())
            group.FixtureIds.push_back(id);
    }
    for (qvReportGroup& group : groups)
        std::stable_sort(group.Notes.begin(), group.Notes.end(), [](const qvNoteFields* a, const qvNoteFields* b) {
            return MillisecondsOf(*a) < MillisecondsOf(*b);
        });
    return groups;
}

bool qvWriteFixtureReportHtml(const std::vector<qvNoteFields>& notes, const qvReportContext& context,
                              const qvReportSink& sink)
{
    const std::vector<qvReportGroup> groups = qvGroupForReport(notes);
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Fixture notes</title>\n"
                       "</head>\n<body>\n";
    AppendHeader(html, context, notes.size(), groups.size());
    size_t done = 0;
    for (const qvReportGroup& group : groups) {
        AppendGroup(html, group);
        done += group.Notes.size();
        // Pieces of some hundred kilobytes: few writes, little memory.
        if (html.size() > (256u << 10)) {
            if (!sink(html, done))
                return false;
            // The buffer is reused, so the view handed to sink is valid only during that call.
            html.clear();
        }
    }
    html += "</body>\n</html>\n";
    // This last call is made even for an empty list, so sink always gets the closing tags unless
    // it stopped earlier; by then done equals the number of notes.
    return sink(html, done);
}

std::string qvFixtureReportHtml(const std::vector<qvNoteFields>& notes, const qvReportContext& context)
{
    std::string html;
    // The sink copies each piece and never stops the writer, so the result needs no check.
    qvWriteFixtureReportHtml(notes, context, [&](std::string_view piece, size_t) {
        html += piece;
        return true;
    });
    return html;
}

// A group's notes are in time order, a tie in log order: the state after
// the last of them is the state the Fixtures view shows.
std::vector<qvOpenFault> qvFindOpenFaults(const std::vector<qvReportGroup>& groups)
{
    std::vector<qvOpenFault> faults;
    for (const qvReportGroup& group : groups) {
        qvFaultState state = qvFaultState::NoFault;
        size_t openedBy = 0;
        for (size_t i = 0; i < group.Notes.size(); ++i) {
            const qvFaultState after = qvFaultStateAfter(state, qvFaultMarkOf((*group.Notes[i])[qvNOTE_MESSAGE]));
            // Only a change into Open moves openedBy. For "Lamp dead", "Info: ordered", "Fixed:
            // lamp", "Flickers", "Still flickers" it is set to 0, kept over the next two notes,
            // set to 3 and kept at 4.
            if (after == qvFaultState::Open && state != qvFaultState::Open)
                openedBy = i;
            state = after;
        }
        if (state == qvFaultState::Open)
            faults.push_back({&group, openedBy});
    }
    // Sorted by the moment each fault opened, not by the fixture's latest note; equal moments keep
    // the order of the groups.
    std::stable_sort(faults.begin(), faults.end(), [](const qvOpenFault& a, const qvOpenFault& b) {
        return MillisecondsOf(*a.Fixture->Notes[a.OpenedBy]) < MillisecondsOf(*b.Fixture->Notes[b.OpenedBy]);
    });
    return faults;
}

std::string qvOpenFaultsReportHtml(const std::vector<qvNoteFields>& notes, const qvReportContext& context,
                                   size_t fixturesInLog)
{
    // Held here until the end of the function, because the faults below point into it.
    const std::vector<qvReportGroup> groups = qvGroupForReport(notes);
    const std::vector<qvOpenFault> faults = qvFindOpenFaults(groups);
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + std::string(QV_("Open faults")) +
                       "</title>\n</head>\n<body>\n<h1>" + QV_("Open faults") +
                       "</h1>\n<table border=\"0\" cellpadding=\"2\">\n";
    const std::pair<std::string, std::string> facts[] = {
        {QV_("Log"), context.LogPath},
        {QV_("Made"), context.MadeAt},
        {QV_("Open faults"), std::to_string(faults.size()) + QV_(" of ") +
                                 Counted(std::max(fixturesInLog, groups.size()), "%zu fixture", "%zu fixtures")}};
    for (const auto& fact : facts) {
        html += "<tr>";
        AppendCell(html, "th", "align=\"left\"", fact.first);
        AppendCell(html, "td", "", fact.second);
        html += "</tr>\n";
    }
    html += "</table>\n";
    if (faults.empty())
        html += "<p>" + std::string(QV_("No fixture has an open fault.")) + "</p>\n";
    for (const qvOpenFault& fault : faults)
        AppendOpenFault(html, fault);
    html += "</body>\n</html>\n";
    return html;
}
