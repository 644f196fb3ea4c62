#include "app/qvArt.h"

#include <wx/bmpbndl.h>
#include <wx/dcmemory.h>

namespace {

const wxColour ArtBlue(0, 0, 74);
const wxColour ArtWhite(255, 255, 255);

wxBitmap Canvas(int size, wxMemoryDC& dc, const wxColour& background)
{
    wxBitmap bitmap(size, size, 24);
    dc.SelectObject(bitmap);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    return bitmap;
}

wxBitmap WithMask(wxBitmap bitmap, const wxColour& transparent)
{
    bitmap.SetMask(new wxMask(bitmap, transparent));
    return bitmap;
}

} // namespace

wxBitmap qvImportToolImage()
{
    wxMemoryDC dc;
    wxBitmap bitmap = Canvas(32, dc, ArtWhite);
    dc.SetPen(wxPen(ArtBlue, 3));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // A tray with an arrow pointing into it.
    dc.DrawLine(4, 20, 4, 28);
    dc.DrawLine(4, 28, 28, 28);
    dc.DrawLine(28, 28, 28, 20);
    dc.DrawLine(16, 3, 16, 21);
    const wxPoint head[] = {wxPoint(9, 14), wxPoint(16, 22), wxPoint(23, 14)};
    dc.DrawLines(3, head);
    dc.SelectObject(wxNullBitmap);
    return WithMask(bitmap, ArtWhite);
}

wxBitmap qvManualEntryToolImage()
{
    wxMemoryDC dc;
    wxBitmap bitmap = Canvas(32, dc, ArtWhite);
    dc.SetPen(wxPen(ArtBlue, 2));
    dc.SetBrush(wxBrush(ArtBlue));
    // A pencil writing a line.
    const wxPoint pencil[] = {wxPoint(22, 3), wxPoint(29, 10), wxPoint(11, 28), wxPoint(3, 29), wxPoint(4, 21)};
    dc.DrawPolygon(5, pencil);
    dc.DrawLine(16, 29, 29, 29);
    dc.SelectObject(wxNullBitmap);
    return WithMask(bitmap, ArtWhite);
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
