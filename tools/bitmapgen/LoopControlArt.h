// The loop editor's 116 x 116 pop-over: two sample windows side by side with
// the point names and values above them and four nudge buttons under each.
#pragma once

#include "tools/bitmapgen/Canvas.h"

namespace bitmapgen {

void DrawLoopControl(const Canvas& canvas);

} // namespace bitmapgen
