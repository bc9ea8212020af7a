// Copies parts of a cairo ARGB32 surface (it keeps a reference) into an X
// drawable. On the common
// 24/32-bit TrueColor visuals the image points straight at the surface's
// pixels; other visuals get a converted copy.
#pragma once

#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include "framework/graphics/IRECT.h"

class XImageBlitter {
public:
    XImageBlitter(Display* display, Visual* visual, int depth, cairo_surface_t* surface);
    ~XImageBlitter();
    XImageBlitter(const XImageBlitter&) = delete;
    XImageBlitter& operator=(const XImageBlitter&) = delete;

    bool Valid() const { return mImage != nullptr; }
    void Blit(Drawable target, GC gc, const IRECT& r);

private:
    void Convert(const IRECT& r);

    Display* mDisplay;
    cairo_surface_t* mSurface;
    XImage* mImage = nullptr;
    bool mDirect = false;
    std::vector<char> mConverted;
};
