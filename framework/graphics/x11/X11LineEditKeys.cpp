/*
 * Turns one key press into a LineEdit action. Movement and deletion keys are matched by symbol,
 * Ctrl+A selects all and other Control chords are refused. Any remaining key goes to KeyText for
 * its letters or a dead-key sequence.
 */
#include "framework/graphics/x11/X11LineEditKeys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace x11 {

bool EditLine(LineEdit& line, KeyText& keys, const XKeyEvent& key)
{
    // Only the symbol: the bytes XLookupString gives are in the locale's
    // encoding.
    char buf[16] = {};
    KeySym sym = NoSymbol;
    XKeyEvent copy = key;
    // XLookupString applies Shift and the key's group to the symbol, so a letter arrives as typed;
    // the bytes it writes are not used.
    XLookupString(&copy, buf, sizeof(buf) - 1, &sym, nullptr);
    const bool shift = (key.state & ShiftMask) != 0;
    using K = LineEdit::Key;
    const auto press = [&](K k, bool stretch = false) {
        keys.Reset(); // an editing key ends a sequence begun
        line.Press(k, stretch);
        return true;
    };
    switch (sym) {
    case XK_Left:
    case XK_KP_Left:
        return press(K::kLeft, shift);
    case XK_Right:
    case XK_KP_Right:
        return press(K::kRight, shift);
    case XK_Home:
    case XK_KP_Home:
        return press(K::kHome, shift);
    case XK_End:
    case XK_KP_End:
        return press(K::kEnd, shift);
    case XK_BackSpace:
        return press(K::kBackspace);
    case XK_Delete:
    case XK_KP_Delete:
        return press(K::kDelete);
    default:
        break;
    }
    // Control chords are checked only after the editing keys, so Ctrl+Left still moves. A refused
    // chord never reaches KeyText, so it types nothing and leaves a sequence going.
    if (key.state & ControlMask) {
        if (sym != XK_a && sym != XK_A)
            return false;
        return press(K::kSelectAll);
    }
    const KeyText::Typed typed = keys.Press(sym);
    if (!typed.utf8.empty())
        line.Type(typed.utf8);
    // A dead key that begins a sequence returns true with no letters.
    return typed.taken;
}

} // namespace x11
