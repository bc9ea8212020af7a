// The Beat Seq. panel (type 23): clock, reset, loop, divider and steps on
// top; four step columns, lines A to D, with the step LEDs on their left.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/BeatSeqFace.h"

namespace panels {

// The panel's own control: a column of sixteen step buttons.
inline constexpr int kBeatStepColumn = 1;

// Line l's column (neighbours overlap by one pixel) and its gate frame.
constexpr PanelEntry BeatSeqColumn(int l)
{
    return Custom(kBeatStepColumn, BeatSeqFace::kPatternA + l, {19 + 25 * l, 83, 45 + 25 * l, 293});
}
constexpr PanelEntry BeatSeqLineFrame(int l)
{
    return Frame({20 + 25 * l, 64, 44 + 25 * l, 294}, kSignalGate, BeatSeqFace::kGateLineA + l, FrameColour::kGate);
}
// Step i's LED, level with its buttons.
constexpr PanelEntry BeatSeqLed(int i)
{
    return Led(8, 87 + 13 * i).AsDisplay(BeatSeqFace::kStepColumn1 + i);
}

inline constexpr PanelRect kBeatSeqClockArea{1, 1, 127, 70};

inline constexpr PanelEntry kBeatSeqEntries[] = {
    Selector(BeatSeqFace::kClock, 16, 24, kSignalGate),
    Selector(BeatSeqFace::kReset, 16, 54, kSignalGate),
    Switch(BeatSeqFace::kLoop, 60, 34, resources::bitmaps::kBitmapSwitchOrange),
    TextMenu(BeatSeqFace::kDivider, 67, 24),
    TextMenu(BeatSeqFace::kSteps, 67, 54),
    BeatSeqColumn(0),
    BeatSeqColumn(1),
    BeatSeqColumn(2),
    BeatSeqColumn(3),
    BeatSeqLed(0),
    BeatSeqLed(1),
    BeatSeqLed(2),
    BeatSeqLed(3),
    BeatSeqLed(4),
    BeatSeqLed(5),
    BeatSeqLed(6),
    BeatSeqLed(7),
    BeatSeqLed(8),
    BeatSeqLed(9),
    BeatSeqLed(10),
    BeatSeqLed(11),
    BeatSeqLed(12),
    BeatSeqLed(13),
    BeatSeqLed(14),
    BeatSeqLed(15),
    Frame(kBeatSeqClockArea, kSignalGate, BeatSeqFace::kGateClock, FrameColour::kGate),
    Frame({72, 8, 120, 40}, kSignalGate, BeatSeqFace::kGateClockDiv, FrameColour::kGate),
    Frame(kBeatSeqClockArea, kSignalGate, BeatSeqFace::kGateClockLink, FrameColour::kGate),
    Frame(kBeatSeqClockArea, kSignalGate, BeatSeqFace::kGateReset, FrameColour::kGate),
    Frame(kBeatSeqClockArea, kSignalGate, BeatSeqFace::kGateStop, FrameColour::kGate),
    BeatSeqLineFrame(0),
    BeatSeqLineFrame(1),
    BeatSeqLineFrame(2),
    BeatSeqLineFrame(3),
};
static_assert(DisplaysInOrder(kBeatSeqEntries) && FramesInOrder(kBeatSeqEntries));

inline constexpr PanelLayoutTable kBeatSeqLayout{resources::bitmaps::kBitmapModuleBeat, kBeatSeqEntries};

} // namespace panels
