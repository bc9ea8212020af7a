// The Sample + Hold panel (type 14): the noise levels on top, channels A
// (left) and B (right) below, each a clock rate with its LED, a trigger and
// the input it samples.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/SHNoiseFace.h"

namespace panels {

inline constexpr PanelEntry kSHNoiseEntries[] = {
    Knob(SHNoiseFace::kWhiteLevel, 16, 40),
    Knob(SHNoiseFace::kPinkLevel, 80, 40),
    Knob(SHNoiseFace::kClockRateA, 16, 168),
    Knob(SHNoiseFace::kClockRateB, 80, 168),
    Selector(SHNoiseFace::kTriggerA, 16, 238, kSignalGate),
    Selector(SHNoiseFace::kTriggerB, 80, 238, kSignalGate),
    Selector(SHNoiseFace::kInputA, 16, 280, kSignalAudioOrMod),
    Selector(SHNoiseFace::kInputB, 80, 280, kSignalAudioOrMod),
    Led(28, 142).AsDisplay(SHNoiseFace::kLedA),
    Led(92, 142).AsDisplay(SHNoiseFace::kLedB),
    Frame({1, 1, 63, 90}, kSignalAudio, 0),   // "White Noise"
    Frame({65, 1, 127, 90}, kSignalAudio, 1), // "Pink Noise"
    Frame({1, 90, 63, 299}, kSignalMod, 0, FrameColour::kControl),
    Frame({65, 90, 127, 299}, kSignalMod, 1, FrameColour::kControl),
};
static_assert(DisplaysInOrder(kSHNoiseEntries) && FramesInOrder(kSHNoiseEntries));

inline constexpr PanelLayoutTable kSHNoiseLayout{resources::bitmaps::kBitmapModuleSHNoise, kSHNoiseEntries};

} // namespace panels
