/*
 * Builds and runs a message window. Geometry sizes the box from the text's line count and widest
 * line and centres it. The constructor adds the OK or Yes/No buttons, lays them out right-aligned
 * and maps a fixed-size dialog. HandleEvent then sets the answer from clicks, Return, Escape or
 * the window closing. Close supplies a default answer and never replaces one already given.
 */
#include "framework/graphics/x11/X11MessageBox.h"

#include <algorithm>
#include <cmath>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "framework/graphics/Fonts.h"
#include "framework/graphics/x11/XErrorTrap.h"

namespace {

const IText kBoxText(13, IColor(255, 0, 0, 0), "Arial", IText::kStyleNormal, IText::kAlignNear);
constexpr int kMargin = 20;
constexpr int kButtonW = 80;
constexpr int kButtonH = 26;

int TextLines(const std::string& text)
{
    // "a\nb" gives 2 lines, and a trailing newline counts one more.
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

double TextBlockWidth(const std::string& text)
{
    const std::string utf8 = gfx::ToUtf8(text);
    double w = 0;
    std::size_t start = 0;
    for (std::size_t nl; (nl = utf8.find('\n', start)) != std::string::npos; start = nl + 1)
        w = std::max(w, gfx::TextWidth(kBoxText, utf8.substr(start, nl - start)));
    return std::max(w, gfx::TextWidth(kBoxText, utf8.substr(start)));
}

} // namespace

IRECT X11MessageBox::Geometry(Display* display, const std::string& text, platform::MessageType, Window over)
{
    const int width = std::max(260, static_cast<int>(std::ceil(TextBlockWidth(text))) + 2 * kMargin);
    const int height =
        TextLines(text) * static_cast<int>(std::round(gfx::LineHeight(kBoxText))) + 2 * kMargin + kButtonH + 16;
    const IRECT screen = x11::ScreenRect(display);
    int cx = screen.W() / 2;
    int cy = screen.H() / 2;
    XWindowAttributes wa;
    XErrorTrap trap(display);
    // Centres on the window it belongs to when its size and root position can be read, else on the
    // screen.
    if (over && XGetWindowAttributes(display, over, &wa)) {
        int rx = 0;
        int ry = 0;
        if (x11::ToRoot(display, over, 0, 0, &rx, &ry)) {
            cx = rx + wa.width / 2;
            cy = ry + wa.height / 2;
        }
    }
    // The max(0, ...) keeps the clamp's bounds in order when the screen is smaller than the box.
    const int x = std::clamp(cx - width / 2, 0, std::max(0, screen.R - width));
    const int y = std::clamp(cy - height / 2, 0, std::max(0, screen.B - height));
    return IRECT(x, y, x + width, y + height);
}

X11MessageBox::X11MessageBox(Display* display, const std::string& text, const std::string& title,
                             platform::MessageType type, Window over)
    : X11Window(display, Geometry(display, text, type, over),
                Options{0, false, KeyPressMask | ButtonPressMask | ButtonReleaseMask}),
      mText(text), mType(type), mDeleteAtom(XInternAtom(display, "WM_DELETE_WINDOW", False))
{
    // The first button is what Return chooses and is drawn as the default.
    if (type == platform::MessageType::YesNo) {
        mButtons.push_back({"Yes", platform::MessageButton::Yes, {}});
        mButtons.push_back({"No", platform::MessageButton::No, {}});
    } else {
        mButtons.push_back({"OK", platform::MessageButton::Ok, {}});
    }
    // Buttons are placed right to left with a 10-pixel gap. In a 260-wide box, No spans 160..240
    // and Yes 70..150, both ending 10 pixels above the bottom.
    int x = mWidth - kMargin - kButtonW;
    for (auto it = mButtons.rbegin(); it != mButtons.rend(); ++it, x -= kButtonW + 10)
        it->rect = IRECT(x, mHeight - kMargin / 2 - kButtonH, x + kButtonW, mHeight - kMargin / 2);
    // The buttons are laid out first, so a box without a window still has them. Close gives it its
    // default answer, so the caller's wait ends.
    if (!mWindow) {
        Close();
        return;
    }
    XErrorTrap trap(display);
    SetTitle(title.c_str());
    XSetWMProtocols(display, mWindow, &mDeleteAtom, 1);
    if (over)
        XSetTransientForHint(display, mWindow, over);
    const Atom wmType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, mWindow, wmType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    // A fixed size, and the position asked for.
    XSizeHints* hints = XAllocSizeHints();
    // Equal minimum and maximum sizes ask the window manager not to resize the box, and PPosition
    // asks it to keep the computed position.
    hints->flags = PPosition | PMinSize | PMaxSize;
    hints->min_width = hints->max_width = mWidth;
    hints->min_height = hints->max_height = mHeight;
    XSetWMNormalHints(display, mWindow, hints);
    XFree(hints);
    Map();
}

void X11MessageBox::Close()
{
    // An answer already chosen is kept; closing only fills in No for Yes/No boxes and OK
    // otherwise.
    if (!mAnswer)
        mAnswer = mType == platform::MessageType::YesNo ? platform::MessageButton::No : platform::MessageButton::Ok;
}

int X11MessageBox::ButtonAt(int x, int y) const
{
    for (int i = 0; i < NButtons(); ++i)
        if (mButtons[i].rect.Contains(x, y))
            return i;
    return -1;
}

bool X11MessageBox::HandleEvent(const XEvent& ev)
{
    if (ev.xany.window != mWindow)
        return false;
    switch (ev.type) {
    case MapNotify: {
        // Keys go to the box while it is open.
        XErrorTrap trap(mDisplay);
        XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
        break;
    }
    case ButtonPress:
        if (ev.xbutton.button == Button1) {
            // Remembers the button under the pointer, or -1 for none; the release must land on
            // that same button to answer.
            mPressed = ButtonAt(ev.xbutton.x, ev.xbutton.y);
            Paint();
        }
        break;
    case ButtonRelease:
        if (ev.xbutton.button == Button1) {
            const int b = ButtonAt(ev.xbutton.x, ev.xbutton.y);
            if (b >= 0 && b == mPressed)
                mAnswer = mButtons[b].answer;
            mPressed = -1;
            Paint();
        }
        break;
    case KeyPress: {
        char buf[8];
        KeySym sym = NoSymbol;
        XKeyEvent key = ev.xkey;
        XLookupString(&key, buf, sizeof(buf), &sym, nullptr);
        // Escape gives the default answer, and Return picks the first button (Yes or OK).
        if (sym == XK_Escape)
            Close();
        else if (sym == XK_Return || sym == XK_KP_Enter)
            mAnswer = mButtons.front().answer;
        break;
    }
    case ClientMessage:
        if (static_cast<Atom>(ev.xclient.data.l[0]) == mDeleteAtom)
            Close();
        break;
    case DestroyNotify:
        Close();
        break;
    default:
        return X11Window::HandleEvent(ev);
    }
    return true;
}

void X11MessageBox::Draw(IDrawContext& g)
{
    g.FillRect(IColor(255, 240, 240, 240), IRECT(0, 0, mWidth, mHeight));
    g.DrawText(kBoxText, mText, IRECT(kMargin, kMargin, mWidth - kMargin, mHeight));
    for (int i = 0; i < NButtons(); ++i)
        x11::DrawButton(g, mButtons[i].rect, mButtons[i].label, i == mPressed, i == 0);
}
