#ifndef QV_ART_H
#define QV_ART_H

#include <wx/bitmap.h>
#include <wx/icon.h>

// The program's pictures, drawn in code.
wxBitmap qvImportToolImage();      // 32 x 32
wxBitmap qvManualEntryToolImage(); // 32 x 32
wxBitmap qvProgramPicture();       // 218 x 218: window icon and wizard picture
wxIcon qvProgramIcon();
// The SVG text of the program's picture, also installed as its icon.
const char* qvProgramSvg();

#endif
