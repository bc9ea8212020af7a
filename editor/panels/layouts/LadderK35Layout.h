// The ladder and K35 filter panels, mono (types 3, 4) and stereo (40, 41):
// one body of controls; the mono types frame their output over the whole
// panel, the stereo types both outputs ("Left", "Right") the same way.
#pragma once

#include <array>

#include "editor/panels/layouts/JoinEntries.h"
#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/LadderK35Face.h"

namespace panels {

inline constexpr std::array<PanelEntry, 15> kLadderK35Body{{
    Knob(LadderK35Face::kLevel1, 16, 24),
    SmallKnob(LadderK35Face::kDrive, 52, 46),
    Knob(LadderK35Face::kLevel2, 80, 24),
    Selector(LadderK35Face::kInput1, 16, 72, kSignalAudio),
    Selector(LadderK35Face::kInput2, 80, 72, kSignalAudio),
    TextMenu(LadderK35Face::kMode, 3, 90),
    Knob(LadderK35Face::kResonance, 80, 104),
    Knob(LadderK35Face::kCutoff, 16, 124),
    Knob(LadderK35Face::kResonanceDepth, 80, 160),
    SmallKnob(LadderK35Face::kKeyTracking, 20, 188),
    Selector(LadderK35Face::kResonanceMod, 80, 208, kSignalMod),
    Knob(LadderK35Face::kCutoffDepth1, 16, 232),
    Knob(LadderK35Face::kCutoffDepth2, 80, 232),
    Selector(LadderK35Face::kCutoffMod1, 16, 280, kSignalMod),
    Selector(LadderK35Face::kCutoffMod2, 80, 280, kSignalMod),
}};

inline constexpr auto kLadderK35Entries = JoinEntries(kLadderK35Body, kWholePanelAudioFrame);
inline constexpr auto kStereoLadderK35Entries = JoinEntries(kLadderK35Body, kWholePanelStereoFrames);
static_assert(FramesInOrder(kLadderK35Entries) && FramesInOrder(kStereoLadderK35Entries));

inline constexpr PanelLayoutTable kLadderK35Layout{resources::bitmaps::kBitmapModuleFilter, kLadderK35Entries};
inline constexpr PanelLayoutTable kStereoLadderK35Layout{resources::bitmaps::kBitmapModuleStFilter,
                                                         kStereoLadderK35Entries};

} // namespace panels
