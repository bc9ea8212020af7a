// The Seq. Clock panel (type 48): the run clock on top, the two gate
// switches with their LEDs, the join, and the two comparators at the bottom.
// The LEDs show the states as the module holds them, which the gates change
// without moving the switches.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/SeqClockFace.h"

namespace panels {

inline constexpr PanelEntry kSeqClockEntries[] = {
    Knob(SeqClockFace::kRate, 16, 26),
    Switch(SeqClockFace::kRun, 92, 32, resources::bitmaps::kBitmapSwitchOrange),
    Selector(SeqClockFace::kRunGate, 80, 58, kSignalGate),
    Selector(SeqClockFace::kGateInput1, 16, 98, kSignalGate),
    Switch(SeqClockFace::kSwitch1, 18, 124, resources::bitmaps::kBitmapSwitchOrange),
    Selector(SeqClockFace::kSwitch1Gate, 16, 150, kSignalGate),
    Selector(SeqClockFace::kGateInput2, 80, 98, kSignalGate),
    Switch(SeqClockFace::kSwitch2, 82, 124, resources::bitmaps::kBitmapSwitchOrange),
    Selector(SeqClockFace::kSwitch2Gate, 80, 150, kSignalGate),
    Selector(SeqClockFace::kJoin1, 16, 196, kSignalGate),
    Selector(SeqClockFace::kJoin2, 80, 176, kSignalGate),
    Selector(SeqClockFace::kJoin3, 80, 196, kSignalGate),
    Knob(SeqClockFace::kThresholdA, 16, 232),
    Knob(SeqClockFace::kThresholdB, 80, 232),
    Selector(SeqClockFace::kComparatorA, 16, 280, kSignalMod),
    Selector(SeqClockFace::kComparatorB, 80, 280, kSignalMod),
    Led(50, 16).AsDisplay(SeqClockFace::kLedClock),
    Led(102, 16).AsDisplay(SeqClockFace::kLedRun),
    Led(36, 124).AsDisplay(SeqClockFace::kLedSwitch1),
    Led(100, 124).AsDisplay(SeqClockFace::kLedSwitch2),
    Led(8, 225).AsDisplay(SeqClockFace::kLedM2GA),
    Led(112, 225).AsDisplay(SeqClockFace::kLedM2GB),
    Frame({1, 1, 127, 79}, kSignalGate, SeqClockFace::kGateClock, FrameColour::kGate),
    Frame({1, 80, 63, 167}, kSignalGate, SeqClockFace::kGateSwitch1, FrameColour::kGate),
    Frame({65, 80, 127, 167}, kSignalGate, SeqClockFace::kGateSwitch2, FrameColour::kGate),
    Frame({1, 169, 127, 215}, kSignalGate, SeqClockFace::kGateJoin, FrameColour::kGate),
    Frame({1, 216, 63, 299}, kSignalGate, SeqClockFace::kGateM2GA, FrameColour::kGate),
    Frame({65, 216, 127, 299}, kSignalGate, SeqClockFace::kGateM2GB, FrameColour::kGate),
};
static_assert(DisplaysInOrder(kSeqClockEntries) && FramesInOrder(kSeqClockEntries));

inline constexpr PanelLayoutTable kSeqClockLayout{resources::bitmaps::kBitmapModuleSeqClk, kSeqClockEntries};

} // namespace panels
