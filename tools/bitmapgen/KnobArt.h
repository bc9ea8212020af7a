// The 65-frame knob strips: frame 1 (top) is the minimum, the pointer sweeps
// from -135 to +135 degrees about twelve o'clock, and a value arc grows along
// the track.
#pragma once

#include "tools/bitmapgen/Canvas.h"

namespace bitmapgen {

inline constexpr int kKnobFrames = 65;

// The pointer angle of a frame in degrees clockwise from twelve o'clock.
double KnobAngleDegrees(int frame);
// size: 32 for knob.png, 24 for knob_small.png.
void DrawKnobStrip(const Canvas& canvas, int size);

} // namespace bitmapgen
