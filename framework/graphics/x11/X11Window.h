// A window of the editor's own (menu, tooltip, message box, text entry, file
// dialog) drawn with the graphics layer: a cairo back buffer of the window's
// size, painted by Draw and copied to the screen on Paint and on expose.
#pragma once

#include <memory>

#include <X11/Xlib.h>

#include "framework/graphics/IDrawContext.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/x11/XImageBlitter.h"

class X11Window {
public:
    struct Options {
        Window parent = 0;             // 0: the root window
        bool overrideRedirect = false; // menus and tooltips: no window manager
        long eventMask = 0;
        Visual* visual = nullptr; // null: the screen's default visual
        int depth = 0;
    };

    // geometry: position in the parent and size.
    X11Window(Display* display, const IRECT& geometry, const Options& options);
    virtual ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    Window Id() const { return mWindow; }
    bool Valid() const { return mWindow != 0 && mBlitter && mBlitter->Valid(); }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    Display* GetDisplay() const { return mDisplay; }

    void Map();
    // Redraws the whole window into the back buffer and copies it out.
    void Paint();
    // Handles the window's expose events; the derived windows their input.
    virtual bool HandleEvent(const XEvent& ev);

protected:
    virtual void Draw(IDrawContext& g) = 0;
    void SetTitle(const char* utf8Title);

    Display* mDisplay;
    Window mWindow = 0;
    int mWidth;
    int mHeight;

private:
    GC mGC = nullptr;
    Colormap mColormap = 0;
    cairo_surface_t* mSurface = nullptr;
    std::unique_ptr<XImageBlitter> mBlitter;
};

// Screen helpers.
namespace x11 {

// Where an editor point lies on the root window.
bool ToRoot(Display* display, Window from, int x, int y, int* rx, int* ry);
// The top-level ancestor of a window (the window itself when it is one).
Window TopLevelOf(Display* display, Window w);
IRECT ScreenRect(Display* display);
// Shared widget look: a push button with a centred label.
void DrawButton(IDrawContext& g, const IRECT& r, const char* label, bool pressed, bool isDefault);

} // namespace x11
