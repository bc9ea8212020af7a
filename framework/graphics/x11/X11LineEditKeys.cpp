#include "framework/graphics/x11/X11LineEditKeys.h"

#include <string>

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace x11 {

bool EditLine(LineEdit& line, const XKeyEvent& key)
{
    char buf[16] = {};
    KeySym sym = NoSymbol;
    XKeyEvent copy = key;
    const int n = XLookupString(&copy, buf, sizeof(buf) - 1, &sym, nullptr);
    const bool shift = (key.state & ShiftMask) != 0;
    using K = LineEdit::Key;
    switch (sym) {
    case XK_Left:
    case XK_KP_Left:
        line.Press(K::kLeft, shift);
        return true;
    case XK_Right:
    case XK_KP_Right:
        line.Press(K::kRight, shift);
        return true;
    case XK_Home:
    case XK_KP_Home:
        line.Press(K::kHome, shift);
        return true;
    case XK_End:
    case XK_KP_End:
        line.Press(K::kEnd, shift);
        return true;
    case XK_BackSpace:
        line.Press(K::kBackspace);
        return true;
    case XK_Delete:
    case XK_KP_Delete:
        line.Press(K::kDelete);
        return true;
    default:
        break;
    }
    if (key.state & ControlMask) {
        if (sym != XK_a && sym != XK_A)
            return false;
        line.Press(K::kSelectAll);
        return true;
    }
    if (n != 1)
        return false;
    // Printable Latin-1 characters from the key map; control characters
    // add nothing.
    const auto c = static_cast<unsigned char>(buf[0]);
    if ((c < 0x20 || c >= 0x7F) && c < 0xA0)
        return false;
    line.Type(std::string(1, static_cast<char>(c)));
    return true;
}

} // namespace x11
