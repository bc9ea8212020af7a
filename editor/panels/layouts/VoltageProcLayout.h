// The Voltage Proc. panel (type 15): A and B above (input, scale, offset), C
// and D below (two inputs and a level); each control output frames its
// quarter in the control colour.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/VoltageProcFace.h"

namespace panels {

inline constexpr PanelEntry kVoltageProcEntries[] = {
    Selector(VoltageProcFace::kInputA, 16, 32, kSignalMod),
    Selector(VoltageProcFace::kInputB, 80, 32, kSignalMod),
    Knob(VoltageProcFace::kScaleA, 16, 56),
    Knob(VoltageProcFace::kScaleB, 80, 56),
    Knob(VoltageProcFace::kOffsetA, 16, 116),
    Knob(VoltageProcFace::kOffsetB, 80, 116),
    Selector(VoltageProcFace::kInputC1, 16, 202, kSignalMod),
    Selector(VoltageProcFace::kInputD1, 80, 202, kSignalMod),
    Knob(VoltageProcFace::kLevelC, 16, 232),
    Knob(VoltageProcFace::kLevelD, 80, 232),
    Selector(VoltageProcFace::kInputC2, 16, 280, kSignalMod),
    Selector(VoltageProcFace::kInputD2, 80, 280, kSignalMod),
    Frame({1, 1, 63, 166}, kSignalMod, 0, FrameColour::kControl),
    Frame({65, 1, 127, 166}, kSignalMod, 1, FrameColour::kControl),
    Frame({1, 168, 63, 299}, kSignalMod, 2, FrameColour::kControl),
    Frame({65, 168, 127, 299}, kSignalMod, 3, FrameColour::kControl),
};
static_assert(DisplaysInOrder(kVoltageProcEntries) && FramesInOrder(kVoltageProcEntries));

inline constexpr PanelLayoutTable kVoltageProcLayout{resources::bitmaps::kBitmapModuleVp, kVoltageProcEntries};

} // namespace panels
