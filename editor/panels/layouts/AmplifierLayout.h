// The Amplifier panel (type 5): inputs A and B with their levels, pans and
// pan modulation; the level modulation row shares the mode switch. Both audio
// outputs are framed over the whole panel.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/AmplifierFace.h"

namespace panels {

inline constexpr PanelEntry kAmplifierEntries[] = {
    Knob(AmplifierFace::kLevelA, 16, 24),
    Knob(AmplifierFace::kLevelB, 80, 24),
    Selector(AmplifierFace::kInputA, 16, 72, kSignalAudio),
    Selector(AmplifierFace::kInputB, 80, 72, kSignalAudio),
    Knob(AmplifierFace::kPanA, 16, 92),
    Knob(AmplifierFace::kPanDepthA, 16, 148),
    Selector(AmplifierFace::kPanModA, 16, 196, kSignalMod),
    Knob(AmplifierFace::kPanB, 80, 92),
    Knob(AmplifierFace::kPanDepthB, 80, 148),
    Selector(AmplifierFace::kPanModB, 80, 196, kSignalMod),
    Knob(AmplifierFace::kLevelDepthA, 16, 232),
    Switch(AmplifierFace::kMode, 60, 238, resources::bitmaps::kBitmapSwitchOrange),
    Knob(AmplifierFace::kLevelDepthB, 80, 232),
    Selector(AmplifierFace::kLevelModA, 16, 280, kSignalMod),
    Selector(AmplifierFace::kLevelModB, 80, 280, kSignalMod),
    Frame(kWholePanel, kSignalAudio, 0),
    Frame(kWholePanel, kSignalAudio, 1),
};
static_assert(DisplaysInOrder(kAmplifierEntries) && FramesInOrder(kAmplifierEntries));

inline constexpr PanelLayoutTable kAmplifierLayout{resources::bitmaps::kBitmapModuleAmp, kAmplifierEntries};

} // namespace panels
