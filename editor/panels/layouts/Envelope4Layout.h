// The Quad Envelope panel (type 24): envelopes A (left) and B (right) in the
// upper half, C and D in the lower half, each a gate, attack, decay and LED.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/Envelope4Face.h"

namespace panels {

inline constexpr PanelEntry kEnvelope4Entries[] = {
    Selector(Envelope4Face::kGateA, 16, 24, kSignalGate),
    Selector(Envelope4Face::kGateB, 80, 24, kSignalGate),
    Knob(Envelope4Face::kAttackA, 16, 44),
    Knob(Envelope4Face::kAttackB, 80, 44),
    Knob(Envelope4Face::kDecayA, 16, 96),
    Knob(Envelope4Face::kDecayB, 80, 96),
    Selector(Envelope4Face::kGateC, 16, 176, kSignalGate),
    Selector(Envelope4Face::kGateD, 80, 176, kSignalGate),
    Knob(Envelope4Face::kAttackC, 16, 196),
    Knob(Envelope4Face::kAttackD, 80, 196),
    Knob(Envelope4Face::kDecayC, 16, 248),
    Knob(Envelope4Face::kDecayD, 80, 248),
    Led(8, 11).AsDisplay(Envelope4Face::kLedA),
    Led(112, 11).AsDisplay(Envelope4Face::kLedB),
    Led(8, 163).AsDisplay(Envelope4Face::kLedC),
    Led(112, 163).AsDisplay(Envelope4Face::kLedD),
    Frame({1, 1, 65, 149}, kSignalMod, 0, FrameColour::kControl),
    Frame({63, 1, 127, 149}, kSignalMod, 1, FrameColour::kControl),
    Frame({1, 151, 65, 299}, kSignalMod, 2, FrameColour::kControl),
    Frame({63, 151, 127, 299}, kSignalMod, 3, FrameColour::kControl),
};
static_assert(DisplaysInOrder(kEnvelope4Entries) && FramesInOrder(kEnvelope4Entries));

inline constexpr PanelLayoutTable kEnvelope4Layout{resources::bitmaps::kBitmapModuleEnv4, kEnvelope4Entries};

} // namespace panels
