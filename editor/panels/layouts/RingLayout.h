// The Ring Mod panel (type 7): ring modulators A and B (input 1 times input
// 2), one amount with two modulations. Each output frames its input row.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/RingFace.h"

namespace panels {

inline constexpr PanelEntry kRingEntries[] = {
    Selector(RingFace::kInputA1, 16, 36, kSignalAudio),
    Selector(RingFace::kInputA2, 80, 36, kSignalAudio),
    Selector(RingFace::kInputB1, 16, 90, kSignalAudio),
    Selector(RingFace::kInputB2, 80, 90, kSignalAudio),
    Knob(RingFace::kAmount, 48, 152),
    Knob(RingFace::kAmountDepth1, 16, 232),
    Knob(RingFace::kAmountDepth2, 80, 232),
    Selector(RingFace::kAmountMod1, 16, 280, kSignalMod),
    Selector(RingFace::kAmountMod2, 80, 280, kSignalMod),
    Frame({1, 16, 127, 56}, kSignalAudio, 0),
    Frame({1, 56, 127, 96}, kSignalAudio, 1),
};
static_assert(DisplaysInOrder(kRingEntries) && FramesInOrder(kRingEntries));

inline constexpr PanelLayoutTable kRingLayout{resources::bitmaps::kBitmapModuleRing, kRingEntries};

} // namespace panels
