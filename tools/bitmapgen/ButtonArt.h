// Two-frame buttons: frame 1 (top) off or released, frame 2 on or pressed with
// a lit face.
#pragma once

#include <string>

#include "tools/bitmapgen/Canvas.h"
#include "tools/bitmapgen/Palette.h"

namespace bitmapgen {

// The 34 x 18 source-selector and menu buttons; `lit` is the face colour when
// on. The off face keeps a hint of that colour so the input's kind shows.
void DrawSelectorButton(const Canvas& canvas, const Colour& lit);
// The red buttons (drone, custom tuning, MIDI sources) carry white text in both
// frames, so both faces stay dark enough for it.
void DrawRedButton(const Canvas& canvas);
// The beat-step buttons stand 13 pixels apart in a column, each covering the
// lower part of the one above, so the pad uses only the frame's top 12 rows.
// `barStart` marks steps 1, 5, 9 and 13.
void DrawStepButton(const Canvas& canvas, bool barStart);
void DrawFreezeButton(const Canvas& canvas);
void DrawLearnButton(const Canvas& canvas, const std::string& caption, const Colour& lit);
// dir: -1 previous, +1 next.
void DrawStepArrowButton(const Canvas& canvas, int dir);

} // namespace bitmapgen
