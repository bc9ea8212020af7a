// The Sequencer panel (type 17): clock, reset, loop, stop and steps on top;
// the eight step knobs in two columns below, each with its LED beside it and
// the frame of its step gate around it.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/SequencerFace.h"

namespace panels {

// Step i's knob, LED and gate frame: steps 1..4 in the left column, 5..8 in
// the right, 56 pixels apart.
constexpr int SequencerStepColumn(int i)
{
    return i < 4 ? 0 : 64;
}
constexpr int SequencerStepRow(int i)
{
    return 56 * (i % 4);
}
constexpr PanelEntry SequencerStepKnob(int i)
{
    return Knob(SequencerFace::kValue1 + i, 16 + SequencerStepColumn(i), 80 + SequencerStepRow(i)).WheelStep();
}
constexpr PanelEntry SequencerStepLed(int i)
{
    return Led(48 + SequencerStepColumn(i), 75 + SequencerStepRow(i)).AsDisplay(SequencerFace::kLedStep1 + i);
}
constexpr PanelEntry SequencerStepFrame(int i)
{
    const int l = i < 4 ? 1 : 63, t = 72 + SequencerStepRow(i);
    return Frame({l, t, l + (i < 4 ? 62 : 64), i % 4 == 3 ? 299 : t + 56}, kSignalGate, SequencerFace::kGateStep1 + i,
                 FrameColour::kGate);
}

inline constexpr PanelRect kSequencerClockArea{1, 1, 127, 72};

inline constexpr PanelEntry kSequencerEntries[] = {
    Selector(SequencerFace::kClock, 16, 24, kSignalGate),
    Selector(SequencerFace::kReset, 16, 54, kSignalGate),
    Switch(SequencerFace::kLoop, 60, 34, resources::bitmaps::kBitmapSwitchOrange),
    Selector(SequencerFace::kStopInput, 80, 24, kSignalMod),
    TextMenu(SequencerFace::kSteps, 67, 54),
    SequencerStepKnob(0),
    SequencerStepKnob(1),
    SequencerStepKnob(2),
    SequencerStepKnob(3),
    SequencerStepKnob(4),
    SequencerStepKnob(5),
    SequencerStepKnob(6),
    SequencerStepKnob(7),
    SequencerStepLed(0),
    SequencerStepLed(1),
    SequencerStepLed(2),
    SequencerStepLed(3),
    SequencerStepLed(4),
    SequencerStepLed(5),
    SequencerStepLed(6),
    SequencerStepLed(7),
    Frame(kWholePanel, kSignalMod, 0, FrameColour::kControl),
    Frame(kSequencerClockArea, kSignalGate, SequencerFace::kGateClock, FrameColour::kGate),
    Frame(kSequencerClockArea, kSignalGate, SequencerFace::kGateClockLink, FrameColour::kGate),
    Frame(kSequencerClockArea, kSignalGate, SequencerFace::kGateReset, FrameColour::kGate),
    Frame(kSequencerClockArea, kSignalGate, SequencerFace::kGateStop, FrameColour::kGate),
    SequencerStepFrame(0),
    SequencerStepFrame(1),
    SequencerStepFrame(2),
    SequencerStepFrame(3),
    SequencerStepFrame(4),
    SequencerStepFrame(5),
    SequencerStepFrame(6),
    SequencerStepFrame(7),
};
static_assert(DisplaysInOrder(kSequencerEntries) && FramesInOrder(kSequencerEntries));

inline constexpr PanelLayoutTable kSequencerLayout{resources::bitmaps::kBitmapModuleSeq, kSequencerEntries};

} // namespace panels
