// Two-position lever switches: frame 1 off, frame 2 on (lever up or right, lit).
#pragma once

#include "tools/bitmapgen/Canvas.h"

namespace bitmapgen {

// 10 x 20 per frame: lever at the bottom when off, at the top when on.
void DrawVerticalSwitch(const Canvas& canvas);
// 20 x 10 per frame: lever on the left when off, on the right when on.
void DrawHorizontalSwitch(const Canvas& canvas);

} // namespace bitmapgen
