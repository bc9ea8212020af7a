// The two equalizer panels, "Equalizer" (type 39) and "Parametric EQ" (44):
// the inputs with the mono/stereo switch between them on top, then two
// columns of five small knobs; both outputs framed over the whole panel.
// Equalizer: gains of 16000 to 1000 Hz on the left, 500 to 30 Hz on the
// right. Parametric EQ: band i's frequency on the left, its gain on the right.
#pragma once

#include <array>

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/EQ10Face.h"
#include "modules/faces/ParaEQ5Face.h"

namespace panels {

inline constexpr int kEqualizerRows = 5;
inline constexpr int kEqualizerRowY = 92;
inline constexpr int kEqualizerRowStep = 42;

// Face: EQ10Face or ParaEQ5Face (the top rows share their indices). Row i of
// the left column at (leftX, 92 + 42i) holds parameter left + leftStep * i,
// the right column likewise.
template <typename Face>
constexpr std::array<PanelEntry, 17> EqualizerEntries(int leftX, int left, int leftStep, int rightX, int right,
                                                      int rightStep)
{
    std::array<PanelEntry, 17> e{{
        Knob(Face::kLevel1, 16, 24),
        Switch(Face::kChannelMode, 60, 32, resources::bitmaps::kBitmapSwitchOrange),
        Knob(Face::kLevel2, 80, 24),
        Selector(Face::kInput1, 16, 72, kSignalAudio),
        Selector(Face::kInput2, 80, 72, kSignalAudio),
    }};
    for (int i = 0; i < kEqualizerRows; ++i) {
        const int y = kEqualizerRowY + kEqualizerRowStep * i;
        e[static_cast<std::size_t>(5 + i)] = SmallKnob(left + leftStep * i, leftX, y);
        e[static_cast<std::size_t>(10 + i)] = SmallKnob(right + rightStep * i, rightX, y);
    }
    e[15] = Frame(kWholePanel, kSignalAudio, 0);
    e[16] = Frame(kWholePanel, kSignalAudio, 1);
    return e;
}

inline constexpr auto kEQ10Entries = EqualizerEntries<EQ10Face>(12, EQ10Face::kGain16000, 1, 92, EQ10Face::kGain500, 1);
inline constexpr auto kParaEQ5Entries =
    EqualizerEntries<ParaEQ5Face>(20, ParaEQ5Face::kFrequency1, 2, 84, ParaEQ5Face::kGain1, 2);
static_assert(FramesInOrder(kEQ10Entries) && FramesInOrder(kParaEQ5Entries));

inline constexpr PanelLayoutTable kEQ10Layout{resources::bitmaps::kBitmapModuleEq10, kEQ10Entries};
inline constexpr PanelLayoutTable kParaEQ5Layout{resources::bitmaps::kBitmapModulePara5, kParaEQ5Entries};

} // namespace panels
