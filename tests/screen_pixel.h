#ifndef QV_TESTS_SCREEN_PIXEL_H
#define QV_TESTS_SCREEN_PIXEL_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

// The colour the X server shows at a point of the screen, as a user sees
// it (the toolkit's own screen device context may give what was there
// before the last drawing).
inline wxColour ScreenPixel(const wxPoint& at)
{
    static Display* display = XOpenDisplay(nullptr);
    if (!display)
        return wxColour();
    XImage* image = XGetImage(display, DefaultRootWindow(display), at.x, at.y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return wxColour();
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return wxColour((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

#endif
