// The editor's headers come before Xlib's, whose macros (Bool, None) would
// clash with them.
#include "framework/graphics/IGraphics.h"

#include "framework/graphics/x11/X11EditorWindow.h"

#include <cstdint>
#include <cstdlib>
#include <poll.h>

#include "framework/graphics/x11/XErrorTrap.h"

namespace {

// The events the editor window selects. StructureNotify delivers DestroyNotify; no key events are
// selected here.
constexpr long kEditorEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                               EnterWindowMask | LeaveWindowMask | StructureNotifyMask;

// Button1 maps to left and Button3 to right, Mod1 to Alt. The state holds the buttons that were
// down before the event.
IMouseMod ModFromState(unsigned state)
{
    IMouseMod mod;
    mod.L = (state & Button1Mask) != 0;
    mod.R = (state & Button3Mask) != 0;
    mod.S = (state & ShiftMask) != 0;
    mod.C = (state & ControlMask) != 0;
    mod.A = (state & Mod1Mask) != 0;
    return mod;
}

} // namespace

namespace gfx {

std::unique_ptr<IGraphicsWindow> CreateEditorWindow(IGraphics& graphics, void* parent)
{
    // The host passes the parent window id in a pointer; it is turned back into an X window id.
    return X11EditorWindow::Create(graphics, static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent)));
}

} // namespace gfx

X11EditorWindow::X11EditorWindow(IGraphics& graphics, Display* display)
    : mGraphics(graphics), mDisplay(display), mIOGuard(display)
{
}

std::unique_ptr<X11EditorWindow> X11EditorWindow::Create(IGraphics& graphics, Window parent)
{
    if (!parent)
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    std::unique_ptr<X11EditorWindow> w(new X11EditorWindow(graphics, display));
    // When Init fails the destructor still runs: it frees whatever Init created and closes the
    // display.
    if (!w->Init(parent))
        return nullptr;
    return w;
}

void X11EditorWindow::OnIOError(Display*, void* self)
{
    // The connection is gone: the window stops using it; the process goes on.
    static_cast<X11EditorWindow*>(self)->mBroken = true;
}

bool X11EditorWindow::Init(Window parent)
{
    // Registered before any request, so a connection lost even during setup only marks the window
    // broken.
    XSetIOErrorExitHandler(mDisplay, &X11EditorWindow::OnIOError, this);
    XErrorTrap trap(mDisplay);
    XWindowAttributes pa;
    // A parent id that the server rejects ends Init with false before anything is created.
    if (!XGetWindowAttributes(mDisplay, parent, &pa) || trap.SyncFailed())
        return false;
    mParent = parent;
    mVisual = pa.visual;
    mDepth = pa.depth;
    XSetWindowAttributes attrs{};
    attrs.event_mask = kEditorEvents;
    // With no background pixmap the server does not clear exposed areas; the Expose handler fills
    // them from the back buffer.
    attrs.background_pixmap = None;
    attrs.border_pixel = 0;
    mWindow = XCreateWindow(mDisplay, parent, 0, 0, static_cast<unsigned>(mGraphics.Width()),
                            static_cast<unsigned>(mGraphics.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWEventMask | CWBackPixmap | CWBorderPixel, &attrs);
    if (trap.SyncFailed()) {
        // Reset so the destructor does not destroy a window that was never made.
        mWindow = 0;
        return false;
    }
    mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);
    // The back buffer's pixels are read straight from the editor's surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(mGraphics.BackBuffer())), CAIRO_FORMAT_ARGB32,
        mGraphics.Width(), mGraphics.Height(), mGraphics.BackBufferStride() * 4);
    mBlitter = std::make_unique<XImageBlitter>(mDisplay, mVisual, mDepth, surface);
    cairo_surface_destroy(surface); // the blitter keeps its reference
    if (!mBlitter->Valid())
        return false;
    mDialogs = std::make_unique<X11UserDialogs>(mDisplay, mWindow, mVisual, mDepth, x11::TopLevelOf(mDisplay, parent));
    XMapWindow(mDisplay, mWindow);
    return !trap.SyncFailed();
}

X11EditorWindow::~X11EditorWindow()
{
    {
        XErrorTrap trap(mDisplay);
        mTooltip.reset();
        mDialogs.reset();
        mBlitter.reset();
        // Freed on a lost connection too: the GC is also Xlib's own memory,
        // and a dead display drops the request.
        if (mGC)
            XFreeGC(mDisplay, mGC);
        // The window is left alone once the connection broke or the window was found destroyed.
        if (!mBroken && mWindow && !mGone)
            XDestroyWindow(mDisplay, mWindow);
    }
    // The connection is closed last, after every resource that used it.
    XCloseDisplay(mDisplay);
}

void X11EditorWindow::Blit(const std::vector<IRECT>& rects)
{
    if (Broken() || rects.empty())
        return;
    XErrorTrap trap(mDisplay);
    for (const IRECT& r : rects)
        mBlitter->Blit(mWindow, mGC, r);
    // Only a failure naming this window marks it gone; errors on other windows do not.
    if (trap.SyncFailed() && trap.LastBadWindow() == mWindow)
        mGone = true;
}

void X11EditorWindow::ShowTooltip(const std::string& text, int x, int y)
{
    if (Broken())
        return;
    XErrorTrap trap(mDisplay);
    mTooltip.reset();
    int rx = 0;
    int ry = 0;
    // The tooltip is placed in root coordinates. If the conversion fails no tooltip is shown, and
    // the old one is already removed.
    if (!x11::ToRoot(mDisplay, mWindow, x, y, &rx, &ry))
        return;
    mTooltip = std::make_unique<X11Tooltip>(mDisplay, text, rx, ry);
    mTooltip->Map();
    XFlush(mDisplay);
}

void X11EditorWindow::HideTooltip()
{
    if (!mTooltip)
        return;
    XErrorTrap trap(mDisplay);
    mTooltip.reset();
    XFlush(mDisplay);
}

void X11EditorWindow::WaitForEvents(int ms)
{
    // Returns at once when events are already queued in Xlib, because poll on the socket would not
    // see them.
    if (Broken() || XPending(mDisplay) > 0)
        return;
    pollfd fd{ConnectionNumber(mDisplay), POLLIN, 0};
    // Waits at most ms milliseconds; a timeout or an interrupted poll simply returns.
    poll(&fd, 1, ms);
}

void X11EditorWindow::ProcessEvents()
{
    if (Broken()) {
        mDialogs->CloseOpenDialogs();
        return;
    }
    XErrorTrap trap(mDisplay);
    // mBroken is checked on every pass, because an I/O error inside XPending or XNextEvent may set
    // it.
    while (!mBroken && XPending(mDisplay) > 0) {
        XEvent ev;
        XNextEvent(mDisplay, &ev);
        if (ev.type == MappingNotify) {
            // Another keyboard layout: the text fields read keys with it.
            XRefreshKeyboardMapping(&ev.xmapping);
            continue;
        }
        // Dialogs see each event first, then the tooltip, then the editor's own window; events for
        // other windows are dropped.
        if (mDialogs->HandleEvent(ev)) {
            // A press that a menu or dialog took ends any double click.
            if (ev.type == ButtonPress)
                mLastButton = 0;
            continue;
        }
        if (mTooltip && mTooltip->HandleEvent(ev))
            continue;
        if (ev.xany.window == mWindow)
            HandleEditorEvent(ev);
    }
    if (!mBroken && trap.SyncFailed() && trap.LastBadWindow() == mWindow)
        mGone = true;
}

void X11EditorWindow::HandleEditorEvent(XEvent& ev)
{
    switch (ev.type) {
    case Expose:
        // Straight from the back buffer: no control is drawn here.
        mExposed = mExposed.Union(
            IRECT(ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width, ev.xexpose.y + ev.xexpose.height));
        if (ev.xexpose.count == 0) {
            mBlitter->Blit(mWindow, mGC, mExposed);
            mExposed = IRECT();
        }
        break;
    case ButtonPress: {
        const XButtonEvent& b = ev.xbutton;
        IMouseMod mod = ModFromState(b.state);
        if (b.button == Button4 || b.button == Button5) {
            // Button4 scrolls by +1 and Button5 by -1; wheel presses leave the double-click state
            // untouched.
            mGraphics.OnMouseWheel(b.x, b.y, mod, b.button == Button4 ? 1 : -1);
            break;
        }
        if (b.button != Button1 && b.button != Button3)
            break;
        // The pressed button itself sets L or R, since the state lacks it.
        mod.L = b.button == Button1;
        mod.R = b.button == Button3;
        // A press of the same button within kDoubleClickMs and kDoubleClickSlop pixels of the last
        // single press is a double click. It then clears mLastButton, so a third press starts a
        // new pair.
        const bool dbl = b.button == mLastButton && b.time - mLastPressTime <= kDoubleClickMs &&
                         std::abs(b.x - mLastPressX) <= kDoubleClickSlop &&
                         std::abs(b.y - mLastPressY) <= kDoubleClickSlop;
        if (dbl) {
            mLastButton = 0;
            mGraphics.OnMouseDblClick(b.x, b.y, mod);
        } else {
            mLastButton = b.button;
            mLastPressTime = b.time;
            mLastPressX = b.x;
            mLastPressY = b.y;
            mGraphics.OnMouseDown(b.x, b.y, mod);
        }
        break;
    }
    case ButtonRelease: {
        const XButtonEvent& b = ev.xbutton;
        if (b.button != Button1 && b.button != Button3)
            break;
        IMouseMod mod = ModFromState(b.state);
        mod.L = b.button == Button1;
        mod.R = b.button == Button3;
        mGraphics.OnMouseUp(b.x, b.y, mod);
        break;
    }
    case MotionNotify: {
        // Only the latest of a run of moves matters; a move after a button
        // event is not part of the run.
        while (XPending(mDisplay) > 0) {
            XEvent next;
            XPeekEvent(mDisplay, &next);
            if (next.type != MotionNotify || next.xany.window != mWindow)
                break;
            XNextEvent(mDisplay, &ev);
        }
        const XMotionEvent& m = ev.xmotion;
        // Moving with left or right held is a drag; otherwise it is a hover.
        if (m.state & (Button1Mask | Button3Mask))
            mGraphics.OnMouseDrag(m.x, m.y, ModFromState(m.state));
        else
            mGraphics.OnMouseOver(m.x, m.y, ModFromState(m.state));
        break;
    }
    case EnterNotify:
        // Crossings caused by grabs are ignored; only normal ones count.
        if (ev.xcrossing.mode == NotifyNormal)
            mGraphics.OnMouseOver(ev.xcrossing.x, ev.xcrossing.y, ModFromState(ev.xcrossing.state));
        break;
    case LeaveNotify:
        // Entering a child of the editor (the text entry) is not leaving.
        if (ev.xcrossing.mode == NotifyNormal && ev.xcrossing.detail != NotifyInferior)
            mGraphics.OnMouseOut();
        break;
    case DestroyNotify:
        // The destructor then skips XDestroyWindow for this window.
        if (ev.xdestroywindow.window == mWindow)
            mGone = true;
        break;
    default:
        break;
    }
}
