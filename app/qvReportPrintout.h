#ifndef QV_REPORT_PRINTOUT_H
#define QV_REPORT_PRINTOUT_H

#include <memory>
#include <vector>
#include <wx/cmndata.h>
#include <wx/font.h>
#include <wx/print.h>

#include "log/qvReportPages.h"

// The fixture report, paged once (with progress) and kept for its
// printouts: the notes as they were shown and their pages.
struct qvPagedReport {
    std::vector<qvNoteFields> Notes;
    qvReportPages Pages;
    // The page in the units the report was laid out in (pixels of a 96 dpi
    // screen), within the margins.
    wxSize PageSize;
    wxFont Font;

    // Lays out notes for the paper of setup. False when progress stopped it.
    bool Build(std::vector<qvNoteFields> notes, const qvReportContext& context, const wxPageSetupDialogData& setup,
               const qvReportPages::Progress& progress);
};

// Prints or previews the report page by page: only the page asked for is
// drawn, so a report of hundreds of thousands of notes needs no more
// memory than its layout.
class qvReportPrintout : public wxPrintout
{
public:
    qvReportPrintout(std::shared_ptr<const qvPagedReport> report, const wxPageSetupDialogData& setup);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

private:
    void DrawLine(wxDC& dc, const qvReportPages::Line& line, int y);

    std::shared_ptr<const qvPagedReport> m_Report;
    wxPageSetupDialogData m_Setup;
};

#endif
