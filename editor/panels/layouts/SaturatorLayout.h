// The Dual Saturator panel (type 36): saturator A in the left column, B in
// the right; each output frames its column.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/SaturatorFace.h"

namespace panels {

inline constexpr PanelEntry kSaturatorEntries[] = {
    Knob(SaturatorFace::kGainA, 16, 24),
    Knob(SaturatorFace::kGainB, 80, 24),
    Selector(SaturatorFace::kInputA, 16, 72, kSignalAudio),
    Selector(SaturatorFace::kInputB, 80, 72, kSignalAudio),
    Knob(SaturatorFace::kDriveA, 16, 100),
    Knob(SaturatorFace::kDriveDepthA, 16, 164),
    Selector(SaturatorFace::kDriveModA, 16, 212, kSignalMod),
    Knob(SaturatorFace::kDriveB, 80, 100),
    Knob(SaturatorFace::kDriveDepthB, 80, 164),
    Selector(SaturatorFace::kDriveModB, 80, 212, kSignalMod),
    Knob(SaturatorFace::kCompensateA, 16, 248),
    Knob(SaturatorFace::kCompensateB, 80, 248),
    Frame({1, 1, 63, 299}, kSignalAudio, 0),
    Frame({65, 1, 127, 299}, kSignalAudio, 1),
};
static_assert(DisplaysInOrder(kSaturatorEntries) && FramesInOrder(kSaturatorEntries));

inline constexpr PanelLayoutTable kSaturatorLayout{resources::bitmaps::kBitmapModuleSaturate, kSaturatorEntries};

} // namespace panels
