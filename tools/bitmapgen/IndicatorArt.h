// Single pictures and small strips: the LED, the voice-count digits and the
// master-slot pictures of the module headers and panels.
#pragma once

#include "tools/bitmapgen/Canvas.h"

namespace bitmapgen {

// The lit LED; the backgrounds carry the unlit socket under it.
void DrawLed(const Canvas& canvas);
// Seven-segment digits 0..9 top to bottom, 12 x 16 each. The voice count puts
// two of them 10 pixels apart, so the segments keep to columns 2..9.
void DrawDigitStrip(const Canvas& canvas);
// The master sign drawn into a header's master rectangle.
void DrawMasterSign(const Canvas& canvas);
// The header bar of a master slot, drawn over its master sign: open where the
// sign sits.
void DrawMasterHead(const Canvas& canvas);
// The backdrop behind a master slot's panel; it shows as a copper rim around
// the panel and fills an empty master slot.
void DrawMasterBack(const Canvas& canvas);
// The dim master sign of a voice slot, printed on the background in every
// header's master rectangle at (x, y).
void DrawUnlitMasterSign(cairo_t* cr, int x, int y);
// A header bar at (x, y), 128 x 24, as the background shows it.
void DrawHeaderBar(cairo_t* cr, int x, int y, bool master);

} // namespace bitmapgen
