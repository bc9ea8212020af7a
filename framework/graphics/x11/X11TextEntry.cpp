/*
 * Runs a one-line text editor in a child window of the editor. The constructor remembers who held
 * the keyboard focus, then maps the window and takes the focus. The destructor gives the focus
 * back. HandleEvent turns Return into Commit and Escape into Cancel, passes every other key to
 * x11::EditLine, and repaints when the line changed. The owner reads Done and then Result.
 */
#include "framework/graphics/x11/X11TextEntry.h"

#include <algorithm>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "framework/graphics/Fonts.h"
#include "framework/graphics/x11/X11LineEditKeys.h"
#include "framework/graphics/x11/XErrorTrap.h"

X11TextEntry::X11TextEntry(Display* display, Window editor, Visual* visual, int depth, const IRECT& where,
                           const IText& style, const std::string& text, int maxChars)
    : X11Window(display, where, Options{editor, false, KeyPressMask | ButtonPressMask, visual, depth}), mStyle(style),
      mLine(maxChars)
{
    mLine.SetText(text, true); // a text longer than allowed is cut
    mStyle.color = IColor(255, 0, 0, 0);
    mStyle.align = IText::kAlignNear;
    // If the window failed, the entry is at once done and cancelled, takes no focus, and the
    // destructor does nothing.
    if (!mWindow) {
        Cancel();
        return;
    }
    XErrorTrap trap(display);
    // The previous focus is saved before the entry takes it, so the destructor can restore it.
    XGetInputFocus(display, &mPreviousFocus, &mPreviousRevert);
    Map();
    XSetInputFocus(display, mWindow, RevertToParent, CurrentTime);
}

X11TextEntry::~X11TextEntry()
{
    if (!mWindow)
        return;
    XErrorTrap trap(mDisplay);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(mDisplay, &focus, &revert);
    // Give the keyboard back, unless someone else took it meanwhile.
    if (focus == mWindow && mPreviousFocus != 0 && mPreviousFocus != mWindow)
        XSetInputFocus(mDisplay, mPreviousFocus, mPreviousRevert, CurrentTime);
}

std::optional<std::string> X11TextEntry::Result() const
{
    if (mCancelled)
        return std::nullopt;
    return mLine.Text();
}

bool X11TextEntry::HandleEvent(const XEvent& ev)
{
    if (ev.xany.window != mWindow)
        return false;
    if (ev.type != KeyPress)
        return X11Window::HandleEvent(ev);
    // A copy, because XLookupKeysym needs a non-const pointer.
    XKeyEvent key = ev.xkey;
    const KeySym sym = XLookupKeysym(&key, 0);
    if (sym == XK_Return || sym == XK_KP_Enter) {
        Commit();
        return true;
    }
    if (sym == XK_Escape) {
        Cancel();
        return true;
    }
    if (x11::EditLine(mLine, mKeys, ev.xkey))
        Paint();
    return true;
}

void X11TextEntry::Draw(IDrawContext& g)
{
    const IRECT all(0, 0, mWidth, mHeight);
    g.FillRect(IColor(255, 255, 255, 255), all);
    g.DrawRect(IColor(255, 60, 60, 60), all);
    mView.Draw(g, mLine, mStyle, TextRect());
}

IRECT X11TextEntry::TextRect() const
{
    // Centres the line vertically. With a 24 px window and a 15 px line, top is 4; a line taller
    // than the window starts at 0.
    const int top = std::max(0, (mHeight - static_cast<int>(gfx::LineHeight(mStyle))) / 2);
    return IRECT(3, top, mWidth - 3, mHeight);
}
