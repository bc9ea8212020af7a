// The Reverb panel (type 35): the input levels with the mode switch between
// them, the inputs, then three rows of settings.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/ReverbFace.h"

namespace panels {

inline constexpr PanelEntry kReverbEntries[] = {
    Knob(ReverbFace::kLevelL, 16, 24),
    Switch(ReverbFace::kMode, 60, 32, resources::bitmaps::kBitmapSwitchOrange),
    Knob(ReverbFace::kLevelR, 80, 24),
    Selector(ReverbFace::kInputL, 16, 72, kSignalAudio),
    Selector(ReverbFace::kInputR, 80, 72, kSignalAudio),
    Knob(ReverbFace::kPreDelay, 16, 104),
    Knob(ReverbFace::kSize, 80, 104),
    Knob(ReverbFace::kDamping, 16, 176),
    Knob(ReverbFace::kDecay, 80, 176),
    Knob(ReverbFace::kWidth, 16, 248),
    Knob(ReverbFace::kMix, 80, 248),
    Frame(kWholePanel, kSignalAudio, 0), // left
    Frame(kWholePanel, kSignalAudio, 1), // right
};
static_assert(DisplaysInOrder(kReverbEntries) && FramesInOrder(kReverbEntries));

inline constexpr PanelLayoutTable kReverbLayout{resources::bitmaps::kBitmapModuleReverb, kReverbEntries};

} // namespace panels
