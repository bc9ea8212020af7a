// The comb filter panels, mono (type 27) and stereo (42): one body of
// controls; the stereo type frames both outputs over the whole panel.
#pragma once

#include <array>

#include "editor/panels/layouts/JoinEntries.h"
#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/CombFace.h"

namespace panels {

// Both comb tables begin with these sixteen controls, and their frames come after. The size 16
// must match the initializer count, so adding a control here means raising it.
inline constexpr std::array<PanelEntry, 16> kCombBody{{
    Knob(CombFace::kLevel1, 16, 24),
    SmallKnob(CombFace::kDrive, 52, 46),
    Knob(CombFace::kLevel2, 80, 24),
    Selector(CombFace::kInput1, 16, 72, kSignalAudio),
    Selector(CombFace::kInput2, 80, 72, kSignalAudio),
    TextMenu(CombFace::kMode, 3, 90),
    Knob(CombFace::kFeedback, 80, 104),
    Knob(CombFace::kPitch, 16, 124),
    SmallKnob(CombFace::kFeedbackDepth, 84, 156),
    Selector(CombFace::kFeedbackMod, 80, 194, kSignalMod),
    Selector(CombFace::kClear, 80, 208, kSignalGate),
    SmallKnob(CombFace::kKeyTracking, 20, 188),
    Knob(CombFace::kPitchDepth1, 16, 232),
    Knob(CombFace::kPitchDepth2, 80, 232),
    Selector(CombFace::kPitchMod1, 16, 280, kSignalMod),
    Selector(CombFace::kPitchMod2, 80, 280, kSignalMod),
}};

// The two tables differ only in their trailing frames, and each joined array takes its size from
// its parts. A change to the body reaches both types.
inline constexpr auto kCombEntries = JoinEntries(kCombBody, kWholePanelAudioFrame);
inline constexpr auto kStereoCombEntries = JoinEntries(kCombBody, kWholePanelStereoFrames);
// Checked at compile time: a frame entry out of order in either joined table fails the build.
static_assert(FramesInOrder(kCombEntries) && FramesInOrder(kStereoCombEntries));

inline constexpr PanelLayoutTable kCombLayout{resources::bitmaps::kBitmapModuleComb, kCombEntries};
// The stereo type gets its own background bitmap over the same body, so the two types differ in
// bitmap as well as frames.
inline constexpr PanelLayoutTable kStereoCombLayout{resources::bitmaps::kBitmapModuleStComb, kStereoCombEntries};

} // namespace panels
