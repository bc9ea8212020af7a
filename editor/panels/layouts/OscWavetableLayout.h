// The Wavetable Osc. panel (type 26): the Oscillator's picture and rows, with
// the wave-table file field in place of the wave menu and the table mode
// menu beside the position modulation selector.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/OscWavetableFace.h"

namespace panels {

// Its type-specific control.
enum OscWavetableCustom : int { kWaveTableFileField = 1 };

inline constexpr PanelEntry kOscWavetableEntries[] = {
    Selector(OscWavetableFace::kSyncIn, 84, 25, kSignalSync),
    Knob(OscWavetableFace::kCoarse, 16, 64),
    Knob(OscWavetableFace::kFine, 80, 64),
    SmallKnob(OscWavetableFace::kStartPhase, 52, 120),
    Selector(OscWavetableFace::kGate, 12, 129, kSignalGate),
    Selector(OscWavetableFace::kPhaseMod, 84, 129, kSignalMod),
    Knob(OscWavetableFace::kPosition, 16, 164),
    Knob(OscWavetableFace::kPositionModDepth, 80, 164),
    TextMenu(OscWavetableFace::kMode, 3, 212),
    Selector(OscWavetableFace::kPositionMod, 80, 212, kSignalMod),
    Knob(OscWavetableFace::kPitchMod1Depth, 16, 232),
    Knob(OscWavetableFace::kPitchMod2Depth, 80, 232),
    Selector(OscWavetableFace::kPitchMod1, 16, 280, kSignalMod),
    Selector(OscWavetableFace::kPitchMod2, 80, 280, kSignalMod),
    // Registered as display control 0, though nothing refreshes it.
    Custom(kWaveTableFileField, OscWavetableFace::kLoad, {14, 24, 78, 40}).AsDisplay(0),
    Frame(kWholePanel, kSignalAudio, 0),
    Frame(kWholePanel, kSignalSync, 0),
};
static_assert(DisplaysInOrder(kOscWavetableEntries) && FramesInOrder(kOscWavetableEntries));

inline constexpr PanelLayoutTable kOscWavetableLayout{resources::bitmaps::kBitmapModuleOsc, kOscWavetableEntries};

} // namespace panels
