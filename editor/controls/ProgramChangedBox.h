// The box that says an answer was not applied: the program (or the panel it
// was asked from) changed while the menu or dialog was open, so nothing of
// the answer reached another program.
#pragma once

class IGraphics;

namespace editor {

constexpr const char* kProgramChangedTitle = "Program Changed";
constexpr const char* kProgramChangedText =
    "The program was changed while this menu or dialog was open.\n\nNothing was changed.";

void ShowProgramChangedBox(IGraphics& gui);

} // namespace editor
