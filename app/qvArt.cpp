#include "app/qvArt.h"

#include <wx/bmpbndl.h>
#include <functional>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace {

// A picture in ink on a see-through ground: the shape is drawn black on
// white, and how dark each pixel came out (edges are smoothed) becomes how
// opaque the ink is there, so that it shows cleanly on any toolbar.
wxBitmap Inked(int size, const wxColour& ink, const std::function<void(wxDC&)>& draw)
{
    wxBitmap shape(size, size, 24);
    {
        wxMemoryDC dc(shape);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(dc);
    }
    wxImage image = shape.ConvertToImage();
    image.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            image.SetAlpha(x, y, static_cast<unsigned char>(255 - image.GetRed(x, y)));
            image.SetRGB(x, y, ink.Red(), ink.Green(), ink.Blue());
        }
    return wxBitmap(image);
}

} // namespace

wxColour qvToolInk()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
}

wxBitmap qvImportToolImage(const wxColour& ink)
{
    return Inked(32, ink, [](wxDC& dc) {
        dc.SetPen(wxPen(*wxBLACK, 3));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // A tray with an arrow pointing into it.
        dc.DrawLine(4, 20, 4, 28);
        dc.DrawLine(4, 28, 28, 28);
        dc.DrawLine(28, 28, 28, 20);
        dc.DrawLine(16, 3, 16, 21);
        const wxPoint head[] = {wxPoint(9, 14), wxPoint(16, 22), wxPoint(23, 14)};
        dc.DrawLines(3, head);
    });
}

wxBitmap qvManualEntryToolImage(const wxColour& ink)
{
    return Inked(32, ink, [](wxDC& dc) {
        dc.SetPen(wxPen(*wxBLACK, 2));
        dc.SetBrush(*wxBLACK_BRUSH);
        // A pencil writing a line.
        const wxPoint pencil[] = {wxPoint(22, 3), wxPoint(29, 10), wxPoint(11, 28), wxPoint(3, 29), wxPoint(4, 21)};
        dc.DrawPolygon(5, pencil);
        dc.DrawLine(16, 29, 29, 29);
    });
}

wxBitmap qvProgramPicture()
{
    // A stage light throwing its beam onto the floor, with the program's name.
    const wxSize size(218, 218);
    return wxBitmapBundle::FromSVG(qvProgramSvg(), size).GetBitmap(size);
}

wxIcon qvProgramIcon()
{
    wxIcon icon;
    icon.CopyFromBitmap(qvProgramPicture());
    return icon;
}
