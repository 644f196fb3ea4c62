// The window's side of Import Data: the file is read by log/qvImport.cpp,
// the user sees what would come in, and only then is anything added.
#include <fstream>
#include <sstream>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "app/qvMainFrame.h"
#include "log/qvImport.h"
#include "log/qvLogFile.h"

namespace {

// Upper limit of lines quoted in the preview, which keeps the message box short. With 7 unreadable
// lines, five are quoted and the last row says "and 2 more".
constexpr size_t UnreadableShown = 5;

// The index is the field number that also indexes the plan's Columns, so the order of the table
// must follow that numbering and a field must be below 8.
const char* FieldName(size_t field)
{
    static const char* const names[] = {"Timestamp", "Date", "Time", "UID", "Note", "Show", "Fixture ID", "User"};
    return names[field];
}

// The length is passed along, so a zero byte inside the text does not cut it short. Bytes that are
// not valid UTF-8 give an empty string.
wxString Utf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

// Tells the user which column feeds each field, so that a wrongly matched heading is noticed
// before anything is added.
wxString DescribeMapping(const qvImportPlan& plan)
{
    wxString text = wxString::Format(_("Fields separated by %s; "), qvDelimiterName(plan.Delimiter));
    // Without headings there are no names to quote, so the field by field list is left out.
    if (!plan.HasHeader)
        return text + _("no header line: columns in the log's own order.");
    text += _("columns found by their headings:");
    for (size_t field = 0; field < plan.Columns.size(); ++field) {
        const int column = plan.Columns[field];
        text += "\n  " + wxString(FieldName(field)) + wxString(L" \u2190 ");
        // A negative column means that no column was found, so it must be ruled out before the
        // number is used as an index. The later cases name the field's substitute: a table with
        // Date and Time but no Timestamp shows "from date and time" for the latter.
        if (column >= 0)
            text += "\"" + Utf8(plan.Headings[static_cast<size_t>(column)]) + "\"";
        else if ((field == qvNOTE_DATE || field == qvNOTE_TIME) && !plan.TimeFromDateAndTime)
            text += _("from the timestamp");
        else if (field == qvNOTE_TIMESTAMP && plan.TimeFromDateAndTime)
            text += _("from date and time");
        else
            text += _("(none: left empty)");
    }
    return text;
}

wxString DescribeUnreadable(const std::vector<qvUnreadableLine>& lines)
{
    wxString text;
    for (size_t i = 0; i < lines.size() && i < UnreadableShown; ++i)
        text += wxString::Format(_("\n  line %zu %s: %s"), lines[i].Line, Utf8(lines[i].Why),
                                 Utf8(lines[i].Text.substr(0, 80)));
    // The subtraction is reached only when there are more lines than the limit, so the unsigned
    // result cannot wrap.
    if (lines.size() > UnreadableShown)
        text += wxString::Format(_("\n  and %zu more"), lines.size() - UnreadableShown);
    return text;
}

} // namespace

// Returns how many notes were added; a file that cannot be opened, a file with nothing new and a
// cancelled preview all give 0 and leave the log as it was.
size_t qvMainFrame::ImportWithPreview(const wxString& path)
{
    std::ifstream file(path.fn_str(), std::ios::binary);
    std::ostringstream bytes;
    if (!file) {
        ShowNotice(wxString::Format(_("%s cannot be read"), path));
        return 0;
    }
    bytes << file.rdbuf(); // an empty file gives no notes, not an error
    const qvImportReading reading = qvReadImport(bytes.str());
    const size_t known = m_Notes->File().CountKnown(reading.Notes);
    // The notes read are split in two: with 120 read and 20 known, the preview offers 100.
    const size_t fresh = reading.Notes.size() - known;
    wxString details = DescribeMapping(reading.Plan);
    details += wxString::Format(_("\n\nNew notes: %zu\nAlready in the log: %zu\nLines that cannot be read: %zu"),
                                fresh, known, reading.Unreadable.size());
    details += DescribeUnreadable(reading.Unreadable);
    // The details are shown here too, since a wrong column match or unreadable lines may be why
    // nothing new was found.
    if (fresh == 0) {
        wxMessageDialog nothing(this, wxString::Format(_("Nothing new to import from %s."), path), _("Import Data"),
                                wxOK | wxICON_INFORMATION);
        nothing.SetExtendedMessage(details);
        nothing.ShowModal();
        return 0;
    }
    wxMessageDialog preview(this, wxString::Format(_("Import %zu new notes from %s?"), fresh, path), _("Import Data"),
                            wxOK | wxCANCEL | wxICON_QUESTION);
    preview.SetExtendedMessage(details);
    preview.SetOKCancelLabels(wxString::Format(_("Import %zu notes"), fresh), _("Cancel"));
    if (preview.ShowModal() != wxID_OK)
        return 0;
    // The whole reading is handed over, known notes included, and the notice gives the count
    // returned here rather than the one in the preview.
    const size_t added = m_Notes->File().AddImported(reading.Notes);
    ShowNotice(wxString::Format(_("Imported %zu notes from %s"), added, path));
    return added;
}
