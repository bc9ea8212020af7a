#include "framework/graphics/x11/X11TextEntry.h"

#include <algorithm>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "framework/graphics/Fonts.h"
#include "framework/graphics/x11/XErrorTrap.h"

X11TextEntry::X11TextEntry(Display* display, Window editor, Visual* visual, int depth, const IRECT& where,
                           const IText& style, const std::string& text, int maxChars)
    : X11Window(display, where, Options{editor, false, KeyPressMask | ButtonPressMask, visual, depth}), mStyle(style),
      mText(gfx::ToUtf8(text)), mMaxChars(maxChars > 0 ? maxChars : 255)
{
    // A text longer than allowed is cut.
    if (gfx::Utf8Length(mText) > static_cast<std::size_t>(mMaxChars))
        mText.resize(gfx::Utf8Offset(mText, static_cast<std::size_t>(mMaxChars)));
    mCaret = gfx::Utf8Length(mText);
    mStyle.color = IColor(255, 0, 0, 0);
    mStyle.align = IText::kAlignNear;
    if (!mWindow) {
        Cancel();
        return;
    }
    XErrorTrap trap(display);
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
    return mText;
}

void X11TextEntry::DeleteSelection()
{
    if (mAllSelected) {
        mText.clear();
        mCaret = 0;
        mAllSelected = false;
    }
}

void X11TextEntry::Insert(const std::string& utf8)
{
    DeleteSelection();
    if (gfx::Utf8Length(mText) + gfx::Utf8Length(utf8) > static_cast<std::size_t>(mMaxChars))
        return;
    mText.insert(gfx::Utf8Offset(mText, mCaret), utf8);
    mCaret += gfx::Utf8Length(utf8);
}

bool X11TextEntry::HandleEvent(const XEvent& ev)
{
    if (ev.xany.window != mWindow)
        return false;
    if (ev.type != KeyPress)
        return X11Window::HandleEvent(ev);
    char buf[16] = {};
    KeySym sym = NoSymbol;
    XKeyEvent key = ev.xkey;
    const int n = XLookupString(&key, buf, sizeof(buf) - 1, &sym, nullptr);
    const std::size_t len = gfx::Utf8Length(mText);
    switch (sym) {
    case XK_Return:
    case XK_KP_Enter:
        Commit();
        return true;
    case XK_Escape:
        Cancel();
        return true;
    case XK_BackSpace:
        if (mAllSelected) {
            DeleteSelection();
        } else if (mCaret > 0) {
            const std::size_t a = gfx::Utf8Offset(mText, mCaret - 1);
            mText.erase(a, gfx::Utf8Offset(mText, mCaret) - a);
            --mCaret;
        }
        break;
    case XK_Delete:
    case XK_KP_Delete:
        if (mAllSelected) {
            DeleteSelection();
        } else if (mCaret < len) {
            const std::size_t a = gfx::Utf8Offset(mText, mCaret);
            mText.erase(a, gfx::Utf8Offset(mText, mCaret + 1) - a);
        }
        break;
    case XK_Left:
    case XK_KP_Left:
        mAllSelected = false;
        if (mCaret > 0)
            --mCaret;
        break;
    case XK_Right:
    case XK_KP_Right:
        mAllSelected = false;
        if (mCaret < len)
            ++mCaret;
        break;
    case XK_Home:
    case XK_KP_Home:
        mAllSelected = false;
        mCaret = 0;
        break;
    case XK_End:
    case XK_KP_End:
        mAllSelected = false;
        mCaret = len;
        break;
    default:
        // Printable Latin-1 characters from the key map; control keys and
        // combinations with Ctrl add nothing.
        if (n == 1 && !(ev.xkey.state & ControlMask)) {
            const auto c = static_cast<unsigned char>(buf[0]);
            if ((c >= 0x20 && c < 0x7F) || c >= 0xA0)
                Insert(gfx::ToUtf8(std::string(1, static_cast<char>(c))));
        }
        break;
    }
    Paint();
    return true;
}

void X11TextEntry::Draw(IDrawContext& g)
{
    const IRECT all(0, 0, mWidth, mHeight);
    g.FillRect(IColor(255, 255, 255, 255), all);
    g.DrawRect(IColor(255, 60, 60, 60), all);
    const int lineH = static_cast<int>(gfx::LineHeight(mStyle));
    const int top = std::max(0, (mHeight - lineH) / 2);
    const int textW = static_cast<int>(gfx::TextWidth(mStyle, mText));
    if (mAllSelected && !mText.empty())
        g.FillRect(IColor(255, 170, 200, 245), IRECT(3, top, 3 + textW, top + lineH));
    g.DrawText(mStyle, mText, IRECT(3, top, mWidth - 3, mHeight));
    const int caretX = 3 + static_cast<int>(gfx::TextWidth(mStyle, mText.substr(0, gfx::Utf8Offset(mText, mCaret))));
    g.DrawLine(IColor(255, 0, 0, 0), caretX, top, caretX, top + lineH - 1, false);
}
