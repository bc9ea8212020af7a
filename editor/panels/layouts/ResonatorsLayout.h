// The resonators panels, mono (type 30) and stereo (43): one body of
// controls. The mono type frames its mixed output over the whole panel and
// each resonator's output around its pitch knob; the stereo type frames both
// outputs over the whole panel.
#pragma once

#include <array>

#include "editor/panels/layouts/JoinEntries.h"
#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/ResonatorsFace.h"

namespace panels {

inline constexpr std::array<PanelEntry, 12> kResonatorsBody{{
    Knob(ResonatorsFace::kLevel1, 16, 24),
    Knob(ResonatorsFace::kLevel2, 80, 24),
    Selector(ResonatorsFace::kInput1, 16, 72, kSignalAudio),
    Selector(ResonatorsFace::kInput2, 80, 72, kSignalAudio),
    Knob(ResonatorsFace::kMix, 48, 88),
    Knob(ResonatorsFace::kPitchA, 16, 128),
    Knob(ResonatorsFace::kPitchB, 48, 168),
    Knob(ResonatorsFace::kPitchC, 80, 128),
    Knob(ResonatorsFace::kPitchDepth1, 16, 232),
    Knob(ResonatorsFace::kPitchDepth2, 80, 232),
    Selector(ResonatorsFace::kPitchMod1, 16, 280, kSignalMod),
    Selector(ResonatorsFace::kPitchMod2, 80, 280, kSignalMod),
}};

// The mixed output over the whole panel, each resonator's around its knob.
inline constexpr std::array<PanelEntry, 4> kResonatorsFrames{{
    Frame(kWholePanel, kSignalAudio, ResonatorsFace::kMixedOut),
    Frame({8, 120, 56, 168}, kSignalAudio, ResonatorsFace::kOutA),
    Frame({40, 160, 88, 208}, kSignalAudio, ResonatorsFace::kOutB),
    Frame({72, 120, 120, 168}, kSignalAudio, ResonatorsFace::kOutC),
}};

inline constexpr auto kResonatorsEntries = JoinEntries(kResonatorsBody, kResonatorsFrames);
inline constexpr auto kStereoResonatorsEntries = JoinEntries(kResonatorsBody, kWholePanelStereoFrames);
static_assert(FramesInOrder(kResonatorsEntries) && FramesInOrder(kStereoResonatorsEntries));

inline constexpr PanelLayoutTable kResonatorsLayout{resources::bitmaps::kBitmapModuleReso, kResonatorsEntries};
inline constexpr PanelLayoutTable kStereoResonatorsLayout{resources::bitmaps::kBitmapModuleStReso,
                                                          kStereoResonatorsEntries};

} // namespace panels
