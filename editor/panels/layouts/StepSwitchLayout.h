// The Seq. Switch (type 18) and Audio Switch (type 20) panels: one layout,
// differing only in the kind of the nine signal selectors (control or
// audio) and in the output's frame. The step clock on top; the eight inputs
// in two columns below, each with its step LED above it.
#pragma once

#include <array>

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/StepSwitchFace.h"

namespace panels {

constexpr int StepSwitchColumn(int i)
{
    return i < 4 ? 0 : 64;
}
constexpr int StepSwitchRow(int i)
{
    return 38 * (i % 4);
}

// The gate frames' areas: the clock section, the divider's corner of it, the
// inputs' section, one cell per step.
inline constexpr PanelRect kStepSwitchClockArea{1, 1, 127, 144};
inline constexpr PanelRect kStepSwitchDividerArea{1, 104, 56, 144};
inline constexpr PanelRect kStepSwitchStepsArea{1, 145, 127, 299};

constexpr PanelRect StepSwitchCell(int i)
{
    const int l = i < 4 ? 1 : 63, t = 145 + StepSwitchRow(i);
    return {l, t, i < 4 ? 63 : 127, i % 4 == 3 ? 299 : t + 39};
}

// `kind`: the kind of the switched signals, kSignalMod or kSignalAudio.
constexpr auto StepSwitchEntries(int kind)
{
    using F = StepSwitchFace;
    std::array<PanelEntry, 39> e{};
    std::size_t n = 0;
    e[n++] = Knob(F::kRate, 16, 26);
    e[n++] = Selector(F::kClock, 16, 88, kSignalGate);
    e[n++] = Selector(F::kReset, 80, 34, kSignalGate);
    e[n++] = Switch(F::kLoop, 60, 98, resources::bitmaps::kBitmapSwitchOrange);
    e[n++] = Selector(F::kStopInput, 80, 88, kind);
    e[n++] = TextMenu(F::kDivider, 3, 118);
    e[n++] = TextMenu(F::kSteps, 67, 118);
    for (int i = 0; i < F::kMaxSteps; ++i)
        e[n++] = Selector(F::kInput1 + i, 16 + StepSwitchColumn(i), 164 + StepSwitchRow(i), kind);
    for (int i = 0; i < F::kMaxSteps; ++i)
        e[n++] = Led(16 + StepSwitchColumn(i), 154 + StepSwitchRow(i)).AsDisplay(F::kLedStep1 + i);
    e[n++] = Led(50, 16).AsDisplay(F::kLedClock);
    e[n++] = Frame(kWholePanel, kind, 0, kind == kSignalAudio ? FrameColour::kAudio : FrameColour::kControl);
    e[n++] = Frame(kStepSwitchClockArea, kSignalGate, F::kGateClock, FrameColour::kGate);
    e[n++] = Frame(kStepSwitchDividerArea, kSignalGate, F::kGateClockDiv, FrameColour::kGate);
    for (int g : {F::kGateClockLink, F::kGateReset, F::kGateStop})
        e[n++] = Frame(kStepSwitchClockArea, kSignalGate, g, FrameColour::kGate);
    e[n++] = Frame(kStepSwitchStepsArea, kSignalGate, F::kGateStepActive, FrameColour::kGate);
    for (int i = 0; i < F::kMaxSteps; ++i)
        e[n++] = Frame(StepSwitchCell(i), kSignalGate, F::kGateStep1 + i, FrameColour::kGate);
    if (n != e.size())
        throw "every entry is filled"; // stops the constant evaluation
    return e;
}

inline constexpr auto kSeqSwitchEntries = StepSwitchEntries(kSignalMod);
inline constexpr auto kAudioSwitchEntries = StepSwitchEntries(kSignalAudio);
static_assert(DisplaysInOrder(kSeqSwitchEntries) && FramesInOrder(kSeqSwitchEntries));
static_assert(DisplaysInOrder(kAudioSwitchEntries) && FramesInOrder(kAudioSwitchEntries));

inline constexpr PanelLayoutTable kSeqSwitchLayout{resources::bitmaps::kBitmapModuleSeqSw, kSeqSwitchEntries};
inline constexpr PanelLayoutTable kAudioSwitchLayout{resources::bitmaps::kBitmapModuleSeqSw, kAudioSwitchEntries};

} // namespace panels
