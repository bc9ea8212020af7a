// The Audio S/H panel (type 8): input and tonality, the sampling pitch or a
// fixed frequency, two pitch modulations. The audio and the sync output each
// frame the whole panel.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/AudioSHFace.h"

namespace panels {

inline constexpr PanelEntry kAudioSHEntries[] = {
    Selector(AudioSHFace::kInput, 16, 24, kSignalAudio),
    Knob(AudioSHFace::kTonality, 80, 24),
    Knob(AudioSHFace::kPitch, 16, 88),
    Knob(AudioSHFace::kTune, 80, 88),
    Switch(AudioSHFace::kFixed, 24, 175, resources::bitmaps::kBitmapSwitchOrange),
    Knob(AudioSHFace::kFixedValue, 80, 164),
    Knob(AudioSHFace::kPitchDepth1, 16, 232),
    Knob(AudioSHFace::kPitchDepth2, 80, 232),
    Selector(AudioSHFace::kPitchMod1, 16, 280, kSignalMod),
    Selector(AudioSHFace::kPitchMod2, 80, 280, kSignalMod),
    Frame(kWholePanel, kSignalAudio, 0),
    Frame(kWholePanel, kSignalSync, 0),
};
static_assert(DisplaysInOrder(kAudioSHEntries) && FramesInOrder(kAudioSHEntries));

inline constexpr PanelLayoutTable kAudioSHLayout{resources::bitmaps::kBitmapModuleAudioSH, kAudioSHEntries};

} // namespace panels
