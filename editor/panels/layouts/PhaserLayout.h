// The Phaser panel (type 47): the input levels with the mode switch between
// them, the inputs, then the phaser and its LFO. Its control and gate
// outputs get no frames: selectors set to them highlight nothing.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/PhaserFace.h"

namespace panels {

inline constexpr PanelEntry kPhaserEntries[] = {
    Knob(PhaserFace::kLevelL, 16, 24),
    Switch(PhaserFace::kMode, 60, 32, resources::bitmaps::kBitmapSwitchOrange),
    Knob(PhaserFace::kLevelR, 80, 24),
    Selector(PhaserFace::kInputL, 16, 72, kSignalAudio),
    Selector(PhaserFace::kInputR, 80, 72, kSignalAudio),
    Knob(PhaserFace::kFrequency, 16, 104),
    SmallKnob(PhaserFace::kSpread, 52, 126),
    Knob(PhaserFace::kFeedback, 80, 104),
    Knob(PhaserFace::kModDepth, 16, 168),
    Selector(PhaserFace::kMod, 16, 216, kSignalMod),
    Knob(PhaserFace::kLfoRate, 80, 168),
    Knob(PhaserFace::kMix, 16, 248),
    Knob(PhaserFace::kLfoDepth, 80, 248),
    Frame(kWholePanel, kSignalAudio, 0), // left
    Frame(kWholePanel, kSignalAudio, 1), // right
};
static_assert(DisplaysInOrder(kPhaserEntries) && FramesInOrder(kPhaserEntries));

inline constexpr PanelLayoutTable kPhaserLayout{resources::bitmaps::kBitmapModulePhaser, kPhaserEntries};

} // namespace panels
