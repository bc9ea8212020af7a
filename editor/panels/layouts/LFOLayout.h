// The LFO panel (type 13): waveform, shape and phase on top, rate and level
// with the LED between them, their modulation below, tempo sync and restart
// at the bottom.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/LFOFace.h"

namespace panels {

inline constexpr PanelEntry kLFOEntries[] = {
    TextMenu(LFOFace::kWaveform, 35, 24),
    Knob(LFOFace::kShape, 16, 72),
    Knob(LFOFace::kPhaseOffset, 80, 72),
    Knob(LFOFace::kRate, 16, 136),
    Knob(LFOFace::kLevel, 80, 136),
    Knob(LFOFace::kRateModDepth, 16, 198),
    Knob(LFOFace::kLevelModDepth, 80, 198),
    Selector(LFOFace::kRateMod, 16, 246, kSignalMod),
    Selector(LFOFace::kLevelMod, 80, 246, kSignalMod),
    ButtonMenu(LFOFace::kTempoSync, 16, 280, resources::bitmaps::kBitmapButton),
    Selector(LFOFace::kRestart, 80, 280, kSignalGate),
    Led(60, 148).AsDisplay(LFOFace::kLed),
    Frame(kWholePanel, kSignalMod, 0, FrameColour::kControl),
    Frame(kWholePanel, kSignalMod, 1, FrameColour::kControl),
    Frame(kWholePanel, kSignalGate, 0, FrameColour::kGate),
};
static_assert(DisplaysInOrder(kLFOEntries) && FramesInOrder(kLFOEntries));

inline constexpr PanelLayoutTable kLFOLayout{resources::bitmaps::kBitmapModuleLfo, kLFOEntries};

} // namespace panels
