// The Mod.Delay/M2G panel (type 38): the delay on top, the adder in the
// middle, the two comparators with their LEDs at the bottom.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/ModDelayFace.h"

namespace panels {

inline constexpr PanelEntry kModDelayEntries[] = {
    SmallKnob(ModDelayFace::kDelayGain1, 20, 22),
    SmallKnob(ModDelayFace::kDelayGain2, 84, 22),
    Selector(ModDelayFace::kDelayInput1, 16, 64, kSignalMod),
    Selector(ModDelayFace::kDelayInput2, 80, 64, kSignalMod),
    Knob(ModDelayFace::kDelayTime, 16, 96),
    Knob(ModDelayFace::kFeedback, 80, 96),
    Knob(ModDelayFace::kAdderGain1, 16, 152),
    Knob(ModDelayFace::kAdderGain2, 80, 152),
    Selector(ModDelayFace::kAdderInput1, 16, 200, kSignalMod),
    Selector(ModDelayFace::kAdderInput2, 80, 200, kSignalMod),
    Knob(ModDelayFace::kThresholdA, 16, 232),
    Knob(ModDelayFace::kThresholdB, 80, 232),
    Selector(ModDelayFace::kCompareInputA, 16, 280, kSignalMod),
    Selector(ModDelayFace::kCompareInputB, 80, 280, kSignalMod),
    Led(8, 225).AsDisplay(ModDelayFace::kLedA),
    Led(112, 225).AsDisplay(ModDelayFace::kLedB),
    Frame({1, 1, 127, 144}, kSignalMod, 0, FrameColour::kControl),   // "Delay"
    Frame({1, 148, 127, 214}, kSignalMod, 1, FrameColour::kControl), // "Adder"
    Frame({1, 216, 63, 299}, kSignalGate, 0, FrameColour::kGate),    // "M2G A"
    Frame({65, 216, 127, 299}, kSignalGate, 1, FrameColour::kGate),  // "M2G B"
};
static_assert(DisplaysInOrder(kModDelayEntries) && FramesInOrder(kModDelayEntries));

inline constexpr PanelLayoutTable kModDelayLayout{resources::bitmaps::kBitmapModuleModDly, kModDelayEntries};

} // namespace panels
