// The LAG/Adder panel (type 21): two lags above, two two-input adders below;
// each control output frames its part in the control colour.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/LAGAdderFace.h"

namespace panels {

// Rows pair channel A or C at x 16 with B or D at x 80, and each adder's selector is listed before
// its level knob though it sits below it. Frame output indices 0 to 3 go lag A, lag B, adder C,
// adder D, each over one quarter split at y 111 and x 64.
inline constexpr PanelEntry kLAGAdderEntries[] = {
    Selector(LAGAdderFace::kLagInputA, 16, 34, kSignalMod),
    Selector(LAGAdderFace::kLagInputB, 80, 34, kSignalMod),
    Knob(LAGAdderFace::kLagRateA, 16, 56),
    Knob(LAGAdderFace::kLagRateB, 80, 56),
    Selector(LAGAdderFace::kInputC1, 16, 194, kSignalMod),
    Selector(LAGAdderFace::kInputD1, 80, 194, kSignalMod),
    Knob(LAGAdderFace::kLevelC1, 16, 146),
    Knob(LAGAdderFace::kLevelD1, 80, 146),
    Selector(LAGAdderFace::kInputC2, 16, 280, kSignalMod),
    Selector(LAGAdderFace::kInputD2, 80, 280, kSignalMod),
    Knob(LAGAdderFace::kLevelC2, 16, 232),
    Knob(LAGAdderFace::kLevelD2, 80, 232),
    Frame({1, 1, 63, 110}, kSignalMod, 0, FrameColour::kControl),
    Frame({65, 1, 127, 110}, kSignalMod, 1, FrameColour::kControl),
    Frame({1, 112, 63, 299}, kSignalMod, 2, FrameColour::kControl),
    Frame({65, 112, 127, 299}, kSignalMod, 3, FrameColour::kControl),
};
// Fails the build if display or frame entries break the order rules of PanelLayoutTable.
static_assert(DisplaysInOrder(kLAGAdderEntries) && FramesInOrder(kLAGAdderEntries));

inline constexpr PanelLayoutTable kLAGAdderLayout{resources::bitmaps::kBitmapModuleLag, kLAGAdderEntries};

} // namespace panels
