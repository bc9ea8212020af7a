// The Osc. Lin.FM panel (type 2): the Oscillator's layout with the width row
// given to the linear FM depth, its audio input and its modulation.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/OscLinFMFace.h"

namespace panels {

inline constexpr PanelEntry kOscLinFMEntries[] = {
    TextMenu(OscLinFMFace::kWave, 18, 24),
    Selector(OscLinFMFace::kSyncIn, 84, 25, kSignalSync),
    Knob(OscLinFMFace::kCoarse, 16, 64),
    Knob(OscLinFMFace::kFine, 80, 64),
    SmallKnob(OscLinFMFace::kStartPhase, 52, 120),
    Selector(OscLinFMFace::kGate, 12, 129, kSignalGate),
    Selector(OscLinFMFace::kPhaseMod, 84, 129, kSignalMod),
    Knob(OscLinFMFace::kFmDepth, 16, 164),
    Selector(OscLinFMFace::kFmIn, 16, 212, kSignalAudio),
    Knob(OscLinFMFace::kFmDepthModDepth, 80, 164),
    Selector(OscLinFMFace::kFmDepthMod, 80, 212, kSignalMod),
    Knob(OscLinFMFace::kPitchMod1Depth, 16, 232),
    Knob(OscLinFMFace::kPitchMod2Depth, 80, 232),
    Selector(OscLinFMFace::kPitchMod1, 16, 280, kSignalMod),
    Selector(OscLinFMFace::kPitchMod2, 80, 280, kSignalMod),
    Frame(kWholePanel, kSignalAudio, 0),
    Frame(kWholePanel, kSignalSync, 0),
};
static_assert(DisplaysInOrder(kOscLinFMEntries) && FramesInOrder(kOscLinFMEntries));

inline constexpr PanelLayoutTable kOscLinFMLayout{resources::bitmaps::kBitmapModuleOscLinFM, kOscLinFMEntries};

} // namespace panels
