/*
 * Provides the base for the small X windows: a window, a GC, an ARGB cairo image surface of the
 * window's size, and a blitter. Paint runs the subclass's Draw into the surface under the drawing
 * lock, then copies the surface to the window. Expose only recopies the exposed area without
 * drawing again, so a subclass must call Paint after every change. The x11 helpers at the end
 * translate coordinates, find top-level windows, give the screen size and draw buttons.
 */
#include "framework/graphics/x11/X11Window.h"

#include <cstring>

#include <X11/Xatom.h>

#include "framework/graphics/DrawingLock.h"
#include "framework/graphics/x11/XErrorTrap.h"

X11Window::X11Window(Display* display, const IRECT& geometry, const Options& options)
    : mDisplay(display), mWidth(geometry.W() > 0 ? geometry.W() : 1), mHeight(geometry.H() > 0 ? geometry.H() : 1)
{
    const int screen = DefaultScreen(display);
    Visual* visual = options.visual ? options.visual : DefaultVisual(display, screen);
    // The depth from options is used only together with its visual.
    const int depth = options.visual ? options.depth : DefaultDepth(display, screen);
    const Window parent = options.parent ? options.parent : RootWindow(display, screen);

    XSetWindowAttributes attrs{};
    // Exposure and structure events are always selected, whatever the options ask for.
    attrs.event_mask = options.eventMask | ExposureMask | StructureNotifyMask;
    attrs.override_redirect = options.overrideRedirect ? True : False;
    // With no background, the server does not clear the window before an expose, so the blit lands
    // without a flash.
    attrs.background_pixmap = None;
    attrs.border_pixel = 0;
    unsigned long mask = CWEventMask | CWOverrideRedirect | CWBackPixmap | CWBorderPixel;
    if (options.visual && options.visual != DefaultVisual(display, screen)) {
        // A window of another visual than the screen's needs a colormap.
        mColormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
        attrs.colormap = mColormap;
        mask |= CWColormap;
    }
    XErrorTrap trap(display);
    mWindow = XCreateWindow(display, parent, geometry.L, geometry.T, static_cast<unsigned>(mWidth),
                            static_cast<unsigned>(mHeight), 0, depth, InputOutput, visual, mask, &attrs);
    // The trap reports a failed creation. mWindow is set back to 0, no GC or surface is made, and
    // Map and SetTitle then return early.
    if (trap.SyncFailed()) {
        mWindow = 0;
        return;
    }
    mGC = XCreateGC(display, mWindow, 0, nullptr);
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mWidth, mHeight);
    mBlitter = std::make_unique<XImageBlitter>(display, visual, depth, mSurface);
}

X11Window::~X11Window()
{
    // The blitter goes before the surface it was made for.
    mBlitter.reset();
    if (mSurface)
        cairo_surface_destroy(mSurface);
    XErrorTrap trap(mDisplay);
    if (mGC)
        XFreeGC(mDisplay, mGC);
    if (mWindow)
        XDestroyWindow(mDisplay, mWindow);
    if (mColormap)
        XFreeColormap(mDisplay, mColormap);
}

void X11Window::Map()
{
    if (!mWindow)
        return;
    // Drawn before it shows, so the first expose has pixels to copy.
    Paint();
    XMapRaised(mDisplay, mWindow);
}

void X11Window::Paint()
{
    if (!Valid())
        return;
    {
        // Only the drawing is locked; the blit runs outside the lock.
        gfx::DrawingLock drawing;
        cairo_t* cr = cairo_create(mSurface);
        IDrawContext g(cr);
        Draw(g);
        cairo_destroy(cr);
    }
    mBlitter->Blit(mWindow, mGC, IRECT(0, 0, mWidth, mHeight));
}

bool X11Window::HandleEvent(const XEvent& ev)
{
    // Every event for this window is claimed, even types that are not handled.
    if (ev.xany.window != mWindow)
        return false;
    if (ev.type == Expose && Valid()) {
        const IRECT r(ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width, ev.xexpose.y + ev.xexpose.height);
        mBlitter->Blit(mWindow, mGC, r);
    }
    return true;
}

void X11Window::SetTitle(const char* title)
{
    if (!mWindow)
        return;
    XStoreName(mDisplay, mWindow, title);
    // Besides WM_NAME from XStoreName, sets the UTF-8 _NET_WM_NAME.
    const Atom netName = XInternAtom(mDisplay, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(mDisplay, "UTF8_STRING", False);
    XChangeProperty(mDisplay, mWindow, netName, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                    static_cast<int>(std::strlen(title)));
}

namespace x11 {

bool ToRoot(Display* display, Window from, int x, int y, int* rx, int* ry)
{
    Window child = 0;
    XErrorTrap trap(display);
    // The trap catches the error when the window has already gone, so that case returns false.
    const Bool ok = XTranslateCoordinates(display, from, DefaultRootWindow(display), x, y, rx, ry, &child);
    return ok && !trap.SyncFailed();
}

Window TopLevelOf(Display* display, Window w)
{
    XErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    // Climbs to the ancestor whose parent is the root, with at most 64 steps. When a query fails,
    // it returns the window reached so far.
    for (int guard = 0; guard < 64 && w; ++guard) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(display, w, &rootReturn, &parent, &children, &n))
            return w;
        if (children)
            XFree(children);
        if (!parent || parent == root)
            return w;
        w = parent;
    }
    return w;
}

IRECT ScreenRect(Display* display)
{
    const int s = DefaultScreen(display);
    // Covers the whole default screen, not a single monitor.
    return IRECT(0, 0, DisplayWidth(display, s), DisplayHeight(display, s));
}

void DrawButton(IDrawContext& g, const IRECT& r, const char* label, bool pressed, bool isDefault)
{
    g.FillRect(pressed ? IColor(255, 200, 200, 200) : IColor(255, 228, 228, 228), r);
    g.DrawRect(isDefault ? IColor(255, 40, 90, 200) : IColor(255, 120, 120, 120), r);
    IText style(13, IColor(255, 0, 0, 0));
    // Centres the label as if it were 15 px tall: a 25 px button puts it at r.T + 5.
    g.DrawText(style, label, IRECT(r.L, r.T + (r.H() - 15) / 2, r.R, r.B));
}

} // namespace x11
