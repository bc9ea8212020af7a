// The Dual Oscillator panel (type 25): oscillator A in the left half, B in
// the right; knobs row by row, A before B.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/Oscillator2Face.h"

namespace panels {

// With exclusive right edges, half A covers x 1 to 62 and half B covers x 65 to 126, so the two
// columns at x 63 and 64 stay outside both frames.
inline constexpr PanelRect kOscillator2HalfA{1, 1, 63, 299};
inline constexpr PanelRect kOscillator2HalfB{65, 1, 127, 299};

// Each oscillator frames its audio and sync outputs over its own half: output 0 over A, output 1
// over B. The menus, knobs and selectors carry no frames.
inline constexpr PanelEntry kOscillator2Entries[] = {
    TextMenu(Oscillator2Face::kWaveA, 4, 24),
    TextMenu(Oscillator2Face::kWaveB, 68, 24),
    Knob(Oscillator2Face::kCoarseA, 16, 64),
    Knob(Oscillator2Face::kCoarseB, 80, 64),
    Knob(Oscillator2Face::kFineA, 16, 120),
    Knob(Oscillator2Face::kFineB, 80, 120),
    Knob(Oscillator2Face::kWidthA, 16, 176),
    Knob(Oscillator2Face::kWidthB, 80, 176),
    Knob(Oscillator2Face::kPitchModADepth, 16, 232),
    Knob(Oscillator2Face::kPitchModBDepth, 80, 232),
    Selector(Oscillator2Face::kPitchModA, 16, 280, kSignalMod),
    Selector(Oscillator2Face::kPitchModB, 80, 280, kSignalMod),
    Frame(kOscillator2HalfA, kSignalAudio, 0),
    Frame(kOscillator2HalfA, kSignalSync, 0),
    Frame(kOscillator2HalfB, kSignalAudio, 1),
    Frame(kOscillator2HalfB, kSignalSync, 1),
};
// No entry is a display control, so only the frame check can fail here. It counts each kind
// separately, so audio 0, sync 0, audio 1, sync 1 passes; swapping the two audio frames would not.
static_assert(DisplaysInOrder(kOscillator2Entries) && FramesInOrder(kOscillator2Entries));

// The background picture sits behind these entries, which keep their listed order.
inline constexpr PanelLayoutTable kOscillator2Layout{resources::bitmaps::kBitmapModuleOsc2, kOscillator2Entries};

} // namespace panels
