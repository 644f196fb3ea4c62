// The window's side of export, the fixture report and printing; what is
// written and how lives in log/qvExport.cpp.
#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/html/htmprint.h>
#include <wx/textctrl.h>

#include "Library/Controls/bxFilterComboCtrl.h"
#include "Library/Controls/bxFilterList.h"
#include "app/qvMainFrame.h"
#include "log/qvEntry.h"
#include "log/qvExport.h"
#include "log/qvLogFile.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

bool IsHtmlPath(const wxString& path)
{
    const wxString extension = wxFileName(path).GetExt().Lower();
    return extension == "html" || extension == "htm";
}

bool WriteWhole(const wxString& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    return file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close();
}

} // namespace

qvShownTable qvMainFrame::ShownTable() const
{
    qvShownTable table;
    bxBaseListPropertyGrid* list = m_EntryList->GetList();
    const wxArrayString& labels = m_EntryList->GetColumnLabels();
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

std::vector<qvNoteFields> qvMainFrame::ShownNotes() const
{
    std::vector<qvNoteFields> notes;
    for (bxObjectWithProperties* object : m_EntryList->GetList()->Rows())
        if (const auto* entry = dynamic_cast<const qvEntry*>(object))
            notes.push_back(qvNoteFields{std::string(entry->Timestamp().GetUtf8()), std::string(entry->Date().GetUtf8()),
                                         std::string(entry->Time().GetUtf8()), std::string(entry->UID().GetUtf8()),
                                         std::string(entry->Message().GetUtf8()), std::string(entry->Show().GetUtf8()),
                                         std::string(entry->FixtureID().GetUtf8()),
                                         std::string(entry->User().GetUtf8())});
    return notes;
}

qvReportContext qvMainFrame::ReportContext() const
{
    qvReportContext context;
    context.LogPath = Utf8(GetLogPath().empty() ? _("no log file") : GetLogPath());
    // As the field shows it: a filter set from the history or a row's
    // fixture is shown there, too.
    context.Filter = Utf8(m_EntryList->GetFilterCombo()->GetTextCtrl()->GetValue());
    context.MadeAt = Utf8(wxDateTime::Now().Format("%Y-%m-%d %H:%M"));
    return context;
}

wxString qvMainFrame::ShownReportHtml() const
{
    const std::string html = qvFixtureReportHtml(ShownNotes(), ReportContext());
    return wxString::FromUTF8(html.data(), html.size());
}

bool qvMainFrame::ExportTo(const wxString& path)
{
    const std::string bytes = IsHtmlPath(path) ? qvFixtureReportHtml(ShownNotes(), ReportContext())
                                               : qvShownTableAsCsv(ShownTable());
    if (!WriteWhole(path, bytes)) {
        ShowNotice(wxString::Format(_("The export %s cannot be written"), path));
        return false;
    }
    ShowNotice(wxString::Format(_("Exported %zu notes to %s"), m_EntryList->GetList()->GetRowCount(), path));
    return true;
}

void qvMainFrame::OnExport(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Export the notes shown"), CurrentLogFolder(), "FixtureNotes.csv",
                        _("CSV for spreadsheets (*.csv)|*.csv|HTML report per fixture (*.html)|*.html"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "exportdlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxFileName path(dialog.GetPath());
    if (!path.HasExt())
        path.SetExt(dialog.GetFilterIndex() == 1 ? "html" : "csv");
    ExportTo(path.GetFullPath());
}

wxHtmlEasyPrinting& qvMainFrame::Printing()
{
    if (!m_Printing) {
        m_Printing = std::make_unique<wxHtmlEasyPrinting>(_("Fixture notes"), this);
        m_Printing->SetFooter(_("<p align=\"right\">Page @PAGENUM@ of @PAGESCNT@</p>"));
    }
    return *m_Printing;
}

void qvMainFrame::OnPrint(wxCommandEvent&)
{
    Printing().PrintText(ShownReportHtml());
}

void qvMainFrame::OnPrintPreview(wxCommandEvent&)
{
    Printing().PreviewText(ShownReportHtml());
}
