// The Gate Tools panel (type 22): the two gate stretchers in the upper part
// (A left, B right), the clock dividers in the middle, the four-input join at
// the bottom; each gate output frames its part.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/GateToolsFace.h"

namespace panels {

inline constexpr PanelEntry kGateToolsEntries[] = {
    Selector(GateToolsFace::kGateA, 16, 34, kSignalGate),
    Selector(GateToolsFace::kGateB, 80, 34, kSignalGate),
    Knob(GateToolsFace::kLengthA, 16, 56),
    Knob(GateToolsFace::kLengthB, 80, 56),
    Knob(GateToolsFace::kDepthA, 16, 108),
    Knob(GateToolsFace::kDepthB, 80, 108),
    Selector(GateToolsFace::kModA, 16, 156, kSignalMod),
    Selector(GateToolsFace::kModB, 80, 156, kSignalMod),
    Selector(GateToolsFace::kClockC, 16, 206, kSignalGate),
    Selector(GateToolsFace::kClockD, 80, 206, kSignalGate),
    TextMenu(GateToolsFace::kDividerC, 3, 225),
    TextMenu(GateToolsFace::kDividerD, 67, 225),
    Selector(GateToolsFace::kJoin1, 16, 258, kSignalGate),
    Selector(GateToolsFace::kJoin2, 80, 258, kSignalGate),
    Selector(GateToolsFace::kJoin3, 16, 280, kSignalGate),
    Selector(GateToolsFace::kJoin4, 80, 280, kSignalGate),
    Frame({1, 1, 63, 175}, kSignalGate, GateToolsFace::kGateOutA),
    Frame({65, 1, 127, 175}, kSignalGate, GateToolsFace::kGateOutB),
    Frame({1, 176, 63, 248}, kSignalGate, GateToolsFace::kClockDivC),
    Frame({65, 176, 127, 248}, kSignalGate, GateToolsFace::kClockDivD),
    Frame({1, 249, 127, 299}, kSignalGate, GateToolsFace::kClockJoinE),
};
static_assert(DisplaysInOrder(kGateToolsEntries) && FramesInOrder(kGateToolsEntries));

inline constexpr PanelLayoutTable kGateToolsLayout{resources::bitmaps::kBitmapModuleGate, kGateToolsEntries};

} // namespace panels
