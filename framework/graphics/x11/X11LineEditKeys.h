// The keys of the editor's text fields (its text entry and its file
// dialog's name field), applied to their line.
#pragma once

#include <X11/Xlib.h>

#include "framework/graphics/LineEdit.h"
#include "framework/graphics/x11/X11KeyText.h"

namespace x11 {

// True when the key edited the line or moved in it: a letter (keys.Press;
// also a dead key beginning a sequence), Backspace, Delete, the arrows, Home
// and End (Shift stretching the selection) and Ctrl+A. Return, Escape and
// every other key are left to the caller.
bool EditLine(LineEdit& line, KeyText& keys, const XKeyEvent& key);

} // namespace x11
