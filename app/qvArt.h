#ifndef QV_ART_H
#define QV_ART_H

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/icon.h>

// The program's pictures, drawn in code.
// The toolbar's pictures are drawn in ink, the colour of the toolbar's
// text in the desktop's theme (light on a dark theme), on a see-through
// ground (an alpha channel).
wxColour qvToolInk();
wxBitmap qvImportToolImage(const wxColour& ink = qvToolInk());      // 32 x 32
wxBitmap qvManualEntryToolImage(const wxColour& ink = qvToolInk()); // 32 x 32
wxBitmap qvProgramPicture();       // 218 x 218: window icon and wizard picture
wxIcon qvProgramIcon();
// The SVG text of the program's picture, also installed as its icon.
const char* qvProgramSvg();

#endif
