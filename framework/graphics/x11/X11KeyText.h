// The text that keys type into a text field, as Unicode whatever locale the
// host process runs with: a key's symbol as its letter (libxkbcommon's table,
// which covers the Unicode symbols and the legacy Latin, Greek, Cyrillic and
// other tables), and dead-key and Compose sequences through the Compose
// table of the user's locale as the environment names it (LC_ALL, LC_CTYPE,
// LANG), or the en_US.UTF-8 one where that is not a UTF-8 locale. The
// process's own locale (setlocale) is neither read nor changed.
#pragma once

#include <string>

#include <X11/X.h>

struct xkb_compose_state;

namespace x11 {

class KeyText {
public:
    // Loads the Compose table on the first use in the process (a few
    // milliseconds); without one, keys type their own letters only.
    KeyText();
    ~KeyText();
    KeyText(const KeyText&) = delete;
    KeyText& operator=(const KeyText&) = delete;

    struct Typed {
        std::string utf8;   // the letters typed; empty when none
        bool taken = false; // the key typed, began or ended a sequence
    };
    // A pressed key's symbol (as XLookupString gives it, with the key's
    // group and level). Modifier keys leave a sequence going; control
    // characters type nothing.
    Typed Press(KeySym sym);
    // Drops a sequence begun (an editing key came between).
    void Reset();

private:
    xkb_compose_state* mCompose = nullptr;
};

} // namespace x11
