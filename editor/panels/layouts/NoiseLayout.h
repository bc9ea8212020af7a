// The Dual Noise panel (type 29): pair A in the upper half, pair B in the
// lower, white noise on the left, pink on the right; one frame per output
// over its quarter, the sum over the whole panel.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/NoiseFace.h"

namespace panels {

inline constexpr PanelEntry kNoiseEntries[] = {
    Knob(NoiseFace::kWhiteALevel, 16, 24),
    Knob(NoiseFace::kPinkALevel, 80, 24),
    Knob(NoiseFace::kWhiteADepth, 16, 84),
    Knob(NoiseFace::kPinkADepth, 80, 84),
    Selector(NoiseFace::kWhiteAMod, 16, 130, kSignalMod),
    Selector(NoiseFace::kPinkAMod, 80, 130, kSignalMod),
    Knob(NoiseFace::kWhiteBLevel, 16, 172),
    Knob(NoiseFace::kPinkBLevel, 80, 172),
    Knob(NoiseFace::kWhiteBDepth, 16, 232),
    Knob(NoiseFace::kPinkBDepth, 80, 232),
    Selector(NoiseFace::kWhiteBMod, 16, 280, kSignalMod),
    Selector(NoiseFace::kPinkBMod, 80, 280, kSignalMod),
    Frame({1, 1, 63, 149}, kSignalAudio, NoiseFace::kWhiteA),
    Frame({63, 1, 127, 149}, kSignalAudio, NoiseFace::kPinkA),
    Frame({1, 151, 63, 299}, kSignalAudio, NoiseFace::kWhiteB),
    Frame({63, 151, 127, 299}, kSignalAudio, NoiseFace::kPinkB),
    Frame(kWholePanel, kSignalAudio, NoiseFace::kSum),
};
static_assert(DisplaysInOrder(kNoiseEntries) && FramesInOrder(kNoiseEntries));

inline constexpr PanelLayoutTable kNoiseLayout{resources::bitmaps::kBitmapModuleNoise, kNoiseEntries};

} // namespace panels
