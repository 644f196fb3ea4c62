/*
 * Lays the fixture report out once in 96 dpi pixels and later draws single pages of it on demand.
 * Build measures text on a memory DC and passes the widths to qvReportPages, which breaks the
 * notes into lines and pages; the printout then scales its device so that the same pixel page fits
 * the margins and draws those lines. Layout and drawing share ColumnX, the font and LineHeight, so
 * a height or column changed on one side has to change on the other. Build has to be done before a
 * printout is asked for pages.
 */
#include "app/qvReportPrintout.h"
#include "log/qvText.h"

#include <unordered_map>
#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/paper.h>

namespace {

// Column starts, in the report's units, of Date, Time, User, Show, Fixture
// ID and the note.
constexpr int ColumnX[] = {0, 80, 145, 225, 315, 385};
// An inch of 25.4 mm is 96 pixels, so the 210 mm width of A4, before margins, comes to 793 once
// the fraction is cut.
constexpr double PixelsPerMillimetre = 96 / 25.4;
constexpr int FontPixels = 12;
// Counted in UTF-8 bytes. Longer pieces are measured anew each time, which keeps the cache to
// short text that is likely to come again.
constexpr size_t MeasuredWordsUpTo = 40;

wxString Text(std::string_view utf8)
{
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

// Gives the area within the margins. Landscape A4 with margins of 10 mm leaves 277 x 190 mm, which
// becomes 1046 x 718 pixels.
wxSize PageInPixels(const wxPageSetupDialogData& setup)
{
    wxSize millimetres = setup.GetPaperSize();
    if (millimetres.x <= 0 || millimetres.y <= 0)
        millimetres = wxSize(210, 297);
    // The sides are swapped only while the paper is still upright, so a size that already comes as
    // landscape is not turned back.
    if (setup.GetPrintData().GetOrientation() == wxLANDSCAPE && millimetres.x < millimetres.y)
        millimetres = wxSize(millimetres.y, millimetres.x);
    const wxPoint topLeft = setup.GetMarginTopLeft(), bottomRight = setup.GetMarginBottomRight();
    return wxSize(static_cast<int>((millimetres.x - topLeft.x - bottomRight.x) * PixelsPerMillimetre),
                  static_cast<int>((millimetres.y - topLeft.y - bottomRight.y) * PixelsPerMillimetre));
}

int LineHeight(wxDC& dc)
{
    return dc.GetTextExtent("Ag").y * 6 / 5;
}

} // namespace

bool qvPagedReport::Build(std::vector<qvNoteFields> notes, const qvReportContext& context,
                          const wxPageSetupDialogData& setup, const qvReportPages::Progress& progress)
{
    // The groups in Pages refer to notes by pointer, so Pages is built from the member, which
    // lives as long as they do, and not from the parameter.
    Notes = std::move(notes);
    PageSize = PageInPixels(setup);
    Font = wxFont(wxFontInfo(wxSize(0, FontPixels)).Family(wxFONTFAMILY_SWISS));
    // A memory DC needs a bitmap before it can measure; one pixel is enough, as nothing is drawn
    // on it.
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    dc.SetFont(Font);
    const int line = LineHeight(dc);
    qvReportPages::Metrics metrics;
    // The last line of a page is its number.
    metrics.PageHeight = PageSize.y - 2 * line;
    metrics.PageWidth = PageSize.x;
    // A title and a fixture heading count as two lines here and again in OnPrintPage, which moves
    // y by the same amounts. If the two differ, lines run into the page number or leave a gap.
    metrics.TitleHeight = 2 * line;
    metrics.LineHeight = line;
    metrics.FixtureHeight = 2 * line;
    metrics.NoteColumnX = ColumnX[5];
    // Notes repeat their words: each is measured once.
    std::unordered_map<std::string, double> widths;
    // The function borrows dc and widths, both local to this call, so it must not be used after
    // Build returns.
    metrics.TextWidth = [&dc, &widths](std::string_view text) {
        const auto known = widths.find(std::string(text));
        if (known != widths.end())
            return known->second;
        const double width = dc.GetTextExtent(Text(text)).x;
        if (text.size() <= MeasuredWordsUpTo)
            widths.emplace(text, width);
        return width;
    };
    return Pages.Build(Notes, context, metrics, progress);
}

qvReportPrintout::qvReportPrintout(std::shared_ptr<const qvPagedReport> report, const wxPageSetupDialogData& setup)
    : wxPrintout(_("Fixture notes")), m_Report(std::move(report)), m_Setup(setup)
{
}

bool qvReportPrintout::HasPage(int page)
{
    // Pages count from 1. The lower bound is tested first, so a negative number never reaches the
    // unsigned cast.
    return page >= 1 && static_cast<size_t>(page) <= m_Report->Pages.PageCount();
}

void qvReportPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *pageFrom = 1;
    *maxPage = *pageTo = static_cast<int>(m_Report->Pages.PageCount());
}

bool qvReportPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    // False tells the toolkit to give up the print job.
    if (!dc)
        return false;
    // From here on coordinates are layout pixels counted from the corner of the margins, whatever
    // the resolution of the printer or preview.
    FitThisSizeToPageMargins(m_Report->PageSize, m_Setup);
    dc->SetFont(m_Report->Font);
    dc->SetTextForeground(*wxBLACK);
    const int line = LineHeight(*dc);
    int y = 0;
    // The toolkit's page 1 is index 0 of the layout.
    for (const qvReportPages::Line& each : m_Report->Pages.LinesOf(static_cast<size_t>(page - 1))) {
        DrawLine(*dc, each, y);
        y += each.What == qvReportPages::Line::Title || each.What == qvReportPages::Line::Fixture ? 2 * line : line;
    }
    const wxString number =
        wxString::Format(_("Page %d of %zu"), page, m_Report->Pages.PageCount());
    // Right-aligned on the last line. The layout kept two lines free, so one blank line parts the
    // number from the text.
    dc->DrawText(number, m_Report->PageSize.x - dc->GetTextExtent(number).x, m_Report->PageSize.y - line);
    return true;
}

void qvReportPrintout::DrawLine(wxDC& dc, const qvReportPages::Line& line, int y)
{
    const qvReportPages& pages = m_Report->Pages;
    const int height = LineHeight(dc);
    const wxFont bold = m_Report->Font.Bold();
    switch (line.What) {
    case qvReportPages::Line::Title: {
        wxDCFontChanger title(dc, m_Report->Font.Bold().Scaled(1.5f));
        dc.DrawText(_("Fixture notes"), 0, y);
        break;
    }
    case qvReportPages::Line::Fact: {
        const auto& fact = pages.Facts()[line.Item];
        {
            // The block ends the bold font before the value is shortened and drawn, so the value
            // is measured in the font it appears in.
            wxDCFontChanger heading(dc, bold);
            dc.DrawText(wxGetTranslation(Text(fact.first)), 0, y);
        }
        dc.DrawText(wxControl::Ellipsize(Text(fact.second), dc, wxELLIPSIZE_MIDDLE, m_Report->PageSize.x - ColumnX[1]),
                    ColumnX[1], y);
        break;
    }
    case qvReportPages::Line::Fixture: {
        const qvReportGroup& group = pages.Groups()[line.Group];
        wxString ids;
        for (const std::string& id : group.FixtureIds)
            ids += (ids.empty() ? "" : ", ") + Text(id);
        // The first and last note give the period, so a group needs at least one note to have a
        // heading.
        const wxString heading = wxString::Format(
            _("%s   Fixture ID: %s   %zu notes, %s to %s"), Text(group.Uid), ids.empty() ? wxString("-") : ids,
            group.Notes.size(), Text(qvReportMoment(*group.Notes.front())), Text(qvReportMoment(*group.Notes.back())));
        wxDCFontChanger fixture(dc, bold);
        // The heading owns two lines; starting half a line down leaves about half a line free
        // above and below it.
        dc.DrawText(wxControl::Ellipsize(heading, dc, wxELLIPSIZE_END, m_Report->PageSize.x), 0, y + height / 2);
        break;
    }
    case qvReportPages::Line::Headings: {
        wxDCFontChanger headings(dc, bold);
        const wxString names[] = {_("Date"), _("Time"), _("User"), _("Show"), _("Fixture ID"), _("Note")};
        for (size_t column = 0; column < 6; ++column)
            dc.DrawText(names[column], ColumnX[column], y);
        break;
    }
    case qvReportPages::Line::Note: {
        const qvNoteFields& note = *pages.Groups()[line.Group].Notes[line.Item];
        const std::string cells[] = {qvLocalDate(note[qvNOTE_DATE]), qvLocalTime(note[qvNOTE_TIME]), note[qvNOTE_USER],
                                     note[qvNOTE_SHOW], note[qvNOTE_FIXTURE]};
        // Cells are cut to their column less a gap of 6: Date gets 80 - 0 - 6 = 74, Fixture ID 385
        // - 315 - 6 = 64.
        for (size_t column = 0; column < 5; ++column)
            dc.DrawText(wxControl::Ellipsize(Text(cells[column]), dc, wxELLIPSIZE_END,
                                             ColumnX[column + 1] - ColumnX[column] - 6),
                        ColumnX[column], y);
        // Not shortened like the other cells: the layout already broke the text to fit from this
        // column to the page's edge, and the rest follows as NoteMore lines.
        dc.DrawText(Text(pages.NoteText(line)), ColumnX[5], y);
        break;
    }
    case qvReportPages::Line::NoteMore:
        dc.DrawText(Text(pages.NoteText(line)), ColumnX[5], y);
        break;
    }
}
