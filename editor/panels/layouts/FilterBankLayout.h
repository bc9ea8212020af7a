// The Filter Bank panel (type 50): input level, the stereo input pair, pitch
// shift and the double switch on the left; ten bands in two columns, each a
// pitch knob over the selector of its level input (an extra parameter); the
// "Set" spot whose menu copies an analyzer's bands or switches all levels.
#pragma once

#include <array>

#include "editor/panels/layouts/AnalyzerLayout.h"
#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/FilterBankFace.h"

namespace panels {

// The filter bank's type-specific control.
inline constexpr int kFilterBankSet = 1;
inline constexpr PanelEntry kFilterBankSetEntry = Custom(kFilterBankSet, PanelEntry::kNoParam, {8, 280, 40, 292});

constexpr std::array<PanelEntry, 28> FilterBankEntries()
{
    std::array<PanelEntry, 28> e{{
        Knob(FilterBankFace::kLevel, 8, 24),
        Selector(FilterBankFace::kInputLeft, 8, 88, kSignalAudio),
        Selector(FilterBankFace::kInputRight, 8, 120, kSignalAudio),
        Knob(FilterBankFace::kShift, 8, 160),
        Switch(FilterBankFace::kDouble, 19, 234, resources::bitmaps::kBitmapSwitchOrange),
    }};
    for (int k = 0; k < kAnalyzerBands; ++k) {
        const bool left = k < kAnalyzerBands / 2;
        const int x = left ? 52 : 92, y = 10 + kAnalyzerBandStep * (k % (kAnalyzerBands / 2));
        const auto i = static_cast<std::size_t>(k);
        e[5 + i] = SmallKnob(FilterBankFace::kPitchA + k, x, y);
        e[15 + i] = Selector(FilterBankFace::kLevelA + k, x - 4, y + 38, kSignalMod).OfExtra();
    }
    e[25] = kFilterBankSetEntry;
    e[26] = Frame(kWholePanel, kSignalAudio, 0);
    e[27] = Frame(kWholePanel, kSignalAudio, 1);
    return e;
}

inline constexpr auto kFilterBankEntries = FilterBankEntries();
static_assert(FramesInOrder(kFilterBankEntries));

inline constexpr PanelLayoutTable kFilterBankLayout{resources::bitmaps::kBitmapModuleFilterBank, kFilterBankEntries};

} // namespace panels
