// The window's side of export, the fixture report and printing; what is
// written and how lives in log/qvExport.cpp.
#include <algorithm>
#include <set>
#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>
#include <wx/textctrl.h>

#include "Library/Controls/bxFilterComboCtrl.h"
#include "Library/Controls/bxFilterList.h"
#include "app/qvGlobals.h"
#include "app/qvLanguage.h"
#include "app/qvMainFrame.h"
#include "app/qvReportPrintout.h"
#include "app/qvStopSignals.h"
#include "log/qvEntry.h"
#include "log/qvExport.h"
#include "log/qvFaultState.h"
#include "log/qvLogFile.h"

namespace {

// The braces fill qvNoteFields by position, so the order here must match the order of its members;
// two swapped lines would still compile, since the values all have one type. Each value is a
// std::string of its own, so the fields stay good when the entry is later changed or deleted.
qvNoteFields FieldsOf(const qvEntry& entry)
{
    return {std::string(entry.Timestamp().GetUtf8()), std::string(entry.Date().GetUtf8()),
            std::string(entry.Time().GetUtf8()),      std::string(entry.UID().GetUtf8()),
            std::string(entry.Message().GetUtf8()),   std::string(entry.Show().GetUtf8()),
            std::string(entry.FixtureID().GetUtf8()), std::string(entry.User().GetUtf8())};
}

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

// The extension is compared in lower case, so "Report.HTM" counts as HTML; a name without an
// extension does not.
bool IsHtmlPath(const wxString& path)
{
    const wxString extension = wxFileName(path).GetExt().Lower();
    return extension == "html" || extension == "htm";
}

bool WriteWhole(const wxString& path, const std::string& bytes)
{
    // Binary mode keeps the line ends as the bytes have them on every platform, and an existing
    // file is emptied. The checks run left to right, and Close is one of them: data still buffered
    // may fail to reach the disk only then.
    wxFFile file(path, "wb");
    return file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close();
}

// Below this many notes a report is made without a progress dialog.
constexpr size_t ProgressFrom = 20000;

// Moves the bar on; false when Cancel was pressed. The dialog (and the
// window behind it) are drawn only when the toolkit's loop runs: it runs
// now and then, while the dialog keeps the other windows from input.
bool TellProgress(wxProgressDialog& progress, size_t done)
{
    if (!progress.Update(static_cast<int>(done)))
        return false;
    // Input to the windows other than the dialog is off while the events run, and with true a
    // yield inside another yield is passed over instead of reported as an error. Cancel may be
    // pressed during this call, hence the second check after it.
    wxSafeYield(&progress, true);
    return !progress.WasCancelled();
}

} // namespace

// Takes the table from the list control and not from the pool, so rows, their order and the cell
// texts are the list's. Cells are read per column label, which gives each row as many cells as
// there are headings.
qvShownTable qvMainFrame::ShownTable(const bxFilterList& pane)
{
    qvShownTable table;
    bxBaseListPropertyGrid* list = pane.GetList();
    const wxArrayString& labels = pane.GetColumnLabels();
    for (const wxString& label : labels)
        table.Headings.push_back(Utf8(label));
    table.Rows.reserve(list->GetRowCount());
    for (size_t row = 0; row < list->GetRowCount(); ++row) {
        std::vector<std::string> cells;
        for (size_t column = 0; column < labels.size(); ++column)
            cells.push_back(Utf8(list->GetCellText(static_cast<long>(row), static_cast<long>(column))));
        table.Rows.push_back(std::move(cells));
    }
    return table;
}

// Copies the notes of the list's rows; rows that are no qvEntry are skipped. The copies let a long
// report be made while events run and the list changes.
std::vector<qvNoteFields> qvMainFrame::ShownNotes() const
{
    std::vector<qvNoteFields> notes;
    for (bxObjectWithProperties* object : m_EntryList->GetList()->Rows())
        if (const auto* entry = dynamic_cast<const qvEntry*>(object))
            notes.push_back(FieldsOf(*entry));
    return notes;
}

qvReportContext qvMainFrame::ReportContext() const
{
    qvReportContext context;
    context.LogPath = Utf8(GetLogPath().empty() ? _("no log file") : GetLogPath());
    // As the field shows it: a filter set from the history or a row's
    // fixture is shown there, too.
    context.Filter = Utf8(m_EntryList->GetFilterCombo()->GetTextCtrl()->GetValue());
    const wxDateTime now = wxDateTime::Now();
    // With dates following the locale this is the user's own form, otherwise one such as
    // "2026-12-05 14:30".
    context.MadeAt = Utf8(qvDatesFollowLocale() ? now.FormatDate() + " " + now.FormatTime() : now.Format("%Y-%m-%d %H:%M"));
    return context;
}

wxString qvMainFrame::ShownReportHtml() const
{
    const std::string html = qvFixtureReportHtml(ShownNotes(), ReportContext());
    return wxString::FromUTF8(html.data(), html.size());
}

// The notes of the fixtures whose fault is open, in log order.
std::vector<qvNoteFields> qvMainFrame::NotesOfOpenFaults() const
{
    // std::less<> lets the set be searched with the entry's UTF-8 text as it is, without a new
    // string for each note.
    std::set<std::string, std::less<>> open;
    for (const qvFixtureRow& row : m_Fixtures->GetTable().Rows())
        if (row.State == qvFaultState::Open)
            open.insert(row.Uid);
    std::vector<qvNoteFields> notes;
    // Walks the whole pool, not the list, so the filter in the entry list does not shorten the
    // open faults report.
    for (const bxObjectWithProperties* object : g_Pool->GetObjects()) {
        const auto* entry = dynamic_cast<const qvEntry*>(object);
        if (entry && open.count(entry->UID().GetUtf8()))
            notes.push_back(FieldsOf(*entry));
    }
    return notes;
}

// Chooses between the two exports of notes by extension alone: "a.htm" gives the report, "a.csv"
// and a name without an extension give CSV. The other kinds need the overload that takes an
// ExportKind.
bool qvMainFrame::ExportTo(const wxString& path)
{
    return ExportTo(path, IsHtmlPath(path) ? ExportKind::NotesReport : ExportKind::NotesCsv);
}

// Each case writes its file and prepares the notice of success, which is shown only if the write
// succeeded. A failure gives one common notice and false.
bool qvMainFrame::ExportTo(const wxString& path, ExportKind kind)
{
    bool written = false;
    wxString done;
    switch (kind) {
    case ExportKind::NotesCsv:
        written = WriteWhole(path, qvShownTableAsCsv(ShownTable(*m_EntryList)));
        done = wxString::Format(_("Exported %zu notes to %s"), m_EntryList->GetList()->GetRowCount(), path);
        break;
    case ExportKind::NotesReport:
        written = WriteReportWithProgress(path);
        done = wxString::Format(_("Exported %zu notes to %s"), m_EntryList->GetList()->GetRowCount(), path);
        break;
    case ExportKind::FixturesCsv:
        written = WriteWhole(path, qvShownTableAsCsv(ShownTable(*m_FixtureList)));
        done = wxString::Format(_("Exported %zu fixtures to %s"), m_FixtureList->GetList()->GetRowCount(), path);
        break;
    case ExportKind::OpenFaultsReport:
        written = WriteWhole(path, qvOpenFaultsReportHtml(NotesOfOpenFaults(), ReportContext(), m_Fixtures->GetCount()));
        done = wxString::Format(_("Exported the %zu open faults to %s"), m_Fixtures->GetOpenCount(), path);
        break;
    }
    if (!written) {
        ShowNotice(wxString::Format(_("The export %s was not written"), path));
        return false;
    }
    ShowNotice(done);
    return true;
}

bool qvMainFrame::WriteReportWithProgress(const wxString& path)
{
    // Copied before the writing starts, because TellProgress lets events run and the list may
    // change meanwhile.
    const std::vector<qvNoteFields> notes = ShownNotes();
    wxFFile file(path, "wb");
    if (!file.IsOpened())
        return false;
    std::unique_ptr<wxProgressDialog> progress;
    // 20000 notes bring up the dialog, 19999 do not; progress then stays null and the callback
    // below skips it.
    if (notes.size() >= ProgressFrom)
        progress = std::make_unique<wxProgressDialog>(
            _("Export"), wxString::Format(_("Writing the report of %zu notes..."), notes.size()),
            static_cast<int>(notes.size()), this,
            wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME);
    // Called with each piece of the report as it is made; false ends the writing. It is false
    // after a short write, a request to stop the program or Cancel, checked in that order.
    const bool whole = qvWriteFixtureReportHtml(notes, ReportContext(), [&](std::string_view piece, size_t done) {
        return file.Write(piece.data(), piece.size()) == piece.size() && !qvStopSignals::StopRequested() &&
               (!progress || TellProgress(*progress, done));
    });
    // Close stands first so that it runs in either case: the file must be closed before it can be
    // removed on Windows, and a failed close counts as a failed export. Half a report is not left
    // behind.
    if (!file.Close() || !whole) {
        wxRemoveFile(path);
        return false;
    }
    return true;
}

// The dialog's file types, in the order of ExportKind: the choice of type
// is the choice of what is exported. The file gets the type's extension
// (the dialog keeps the name typed when another type is chosen).
void qvMainFrame::OnExport(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Export"), CurrentLogFolder(), "FixtureNotes.csv",
                        _("Notes shown, CSV for spreadsheets (*.csv)|*.csv|"
                          "Notes shown, HTML report per fixture (*.html)|*.html|"
                          "Fixtures table, CSV for spreadsheets (*.csv)|*.csv|"
                          "Open faults, HTML report (*.html)|*.html"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "exportdlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The index is held within 0 to 3 before the cast, so -1 (no type known) becomes 0, the CSV of
    // notes. A new type needs its place in the dialog's list, in ExportKind and in this upper
    // bound.
    ExportAs(dialog.GetPath(), static_cast<ExportKind>(std::min(3, std::max(0, dialog.GetFilterIndex()))));
}

bool qvMainFrame::ExportAs(const wxString& chosen, ExportKind kind)
{
    const bool html = kind == ExportKind::NotesReport || kind == ExportKind::OpenFaultsReport;
    wxFileName path(chosen);
    // "notes.csv" saved as a report becomes "notes.html" and "notes" gets the type's extension,
    // but "notes.txt" saved as CSV stays as typed. The dialog asked about replacing the name
    // typed, not the one made here, so a changed name that exists is asked about again.
    if (IsHtmlPath(path.GetFullPath()) != html || !path.HasExt()) {
        path.SetExt(html ? "html" : "csv");
        if (path.FileExists() &&
            wxMessageBox(wxString::Format(_("%s exists already. Replace it?"), path.GetFullName()), _("Export"),
                         wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
            return false;
    }
    return ExportTo(path.GetFullPath(), kind);
}

// Lays out the report for printing or preview; what names the command in the progress text and the
// notice. Returns null when the layout was stopped, after saying so, and callers then just return.
// The pointer is shared because the preview gives one report to two printouts.
std::shared_ptr<qvPagedReport> qvMainFrame::PageReport(const wxString& what)
{
    const size_t count = m_EntryList->GetList()->GetRowCount();
    std::unique_ptr<wxProgressDialog> progress;
    if (count >= ProgressFrom) {
        progress = std::make_unique<wxProgressDialog>(
            _("Preparing the report"),
            wxString::Format(_("%s: laying out the report of %zu notes..."), what, count), static_cast<int>(count),
            this, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME);
        // Draws the dialog before the notes are copied, which happens ahead of the first call from
        // Build.
        TellProgress(*progress, 0);
    }
    auto report = std::make_shared<qvPagedReport>();
    const bool laidOut = report->Build(ShownNotes(), ReportContext(), m_PageSetup, [&](size_t done) {
        return !qvStopSignals::StopRequested() && (!progress || TellProgress(*progress, done));
    });
    if (!laidOut) {
        ShowNotice(wxString::Format(_("%s: cancelled"), what));
        return nullptr;
    }
    return report;
}

void qvMainFrame::OnPrint(wxCommandEvent&)
{
    const std::shared_ptr<qvPagedReport> report = PageReport(_("Print"));
    if (!report)
        return;
    wxPrintDialogData data(m_PageSetup.GetPrintData());
    wxPrinter printer(&data);
    qvReportPrintout printout(report, m_PageSetup);
    // The printer settings are taken over only after a print that went through, so they are
    // offered again next time.
    if (printer.Print(this, &printout, true))
        m_PageSetup.SetPrintData(printer.GetPrintDialogData().GetPrintData());
}

void qvMainFrame::OnPrintPreview(wxCommandEvent&)
{
    const std::shared_ptr<qvPagedReport> report = PageReport(_("Print Preview"));
    if (!report)
        return;
    // The first printout is drawn on the screen, the second is used when the user prints from the
    // preview. wxPrintPreview owns both, so deleting it below deletes them too.
    auto* preview = new wxPrintPreview(new qvReportPrintout(report, m_PageSetup),
                                       new qvReportPrintout(report, m_PageSetup), &m_PageSetup.GetPrintData());
    if (!preview->IsOk()) {
        delete preview;
        wxMessageBox(_("The report cannot be previewed: no printing is set up on this computer."),
                     _("Print Preview"), wxOK | wxICON_ERROR, this);
        return;
    }
    // The frame takes over the preview and stays open after this method returns; the printouts'
    // shared pointers keep the report alive until then. Initialize builds the canvas and the
    // control bar and has to come before Show.
    auto* frame = new wxPreviewFrame(preview, this, _("Print Preview"), wxDefaultPosition, wxSize(900, 1000));
    frame->Centre();
    frame->Initialize();
    frame->Show();
}
