// The MIDI controller names of the MIDI-sources menu: for each controller
// number 0..119 the number in three digits, four blanks and the name, as in
// "000    Bank Select".
#pragma once

namespace editor {

inline constexpr int kNumControllerNames = 120;

// The table's text for a controller number; null for any other number (an
// unassigned source, or a number from a state that names no controller).
const char* ControllerName(int controller);

} // namespace editor
