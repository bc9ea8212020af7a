// The Oscillator panel (type 1), the pattern the other panels follow: the
// controls in creation order, no display controls, one frame per output kind
// over the whole panel. Its picture is shared with the Wavetable Osc.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/OscillatorFace.h"

namespace panels {

inline constexpr PanelEntry kOscillatorEntries[] = {
    TextMenu(OscillatorFace::kWave, 18, 24),
    Selector(OscillatorFace::kSyncIn, 84, 25, kSignalSync),
    Knob(OscillatorFace::kCoarse, 16, 64),
    Knob(OscillatorFace::kFine, 80, 64),
    SmallKnob(OscillatorFace::kStartPhase, 52, 120),
    Selector(OscillatorFace::kGate, 12, 129, kSignalGate),
    Selector(OscillatorFace::kPhaseMod, 84, 129, kSignalMod),
    Knob(OscillatorFace::kWidth, 16, 164),
    Knob(OscillatorFace::kWidthModDepth, 80, 164),
    Selector(OscillatorFace::kWidthMod, 80, 212, kSignalMod),
    Knob(OscillatorFace::kPitchMod1Depth, 16, 232),
    Knob(OscillatorFace::kPitchMod2Depth, 80, 232),
    Selector(OscillatorFace::kPitchMod1, 16, 280, kSignalMod),
    Selector(OscillatorFace::kPitchMod2, 80, 280, kSignalMod),
    Frame(kWholePanel, kSignalAudio, 0),
    Frame(kWholePanel, kSignalSync, 0),
};
static_assert(DisplaysInOrder(kOscillatorEntries) && FramesInOrder(kOscillatorEntries));

inline constexpr PanelLayoutTable kOscillatorLayout{resources::bitmaps::kBitmapModuleOsc, kOscillatorEntries};

} // namespace panels
