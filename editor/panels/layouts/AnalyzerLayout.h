// The Analyzer panel (type 49): input, response and the double switch on
// the left; the ten band pitches in two columns, outputs "A" to "E" and "F"
// to "J", each output framed around its band's pitch knob.
#pragma once

#include <array>

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/AnalyzerFace.h"

namespace panels {

inline constexpr int kAnalyzerBands = 10;
inline constexpr int kAnalyzerBandStep = 58; // rows of a band column

constexpr std::array<PanelEntry, 24> AnalyzerEntries()
{
    std::array<PanelEntry, 24> e{{
        Knob(AnalyzerFace::kLevel, 8, 24),
        Selector(AnalyzerFace::kInput, 8, 72, kSignalAudio),
        Knob(AnalyzerFace::kResponse, 8, 160),
        Switch(AnalyzerFace::kDouble, 19, 234, resources::bitmaps::kBitmapSwitchOrange),
    }};
    for (int k = 0; k < kAnalyzerBands; ++k) {
        const bool left = k < kAnalyzerBands / 2;
        const int row = kAnalyzerBandStep * (k % (kAnalyzerBands / 2));
        const auto i = static_cast<std::size_t>(k);
        e[4 + i] = SmallKnob(AnalyzerFace::kPitchA + k, left ? 52 : 92, 22 + row);
        e[14 + i] = Frame({left ? 44 : 86, 16 + row, left ? 86 : 127, 63 + row}, kSignalMod, k, FrameColour::kControl);
    }
    return e;
}

inline constexpr auto kAnalyzerEntries = AnalyzerEntries();
static_assert(FramesInOrder(kAnalyzerEntries));

inline constexpr PanelLayoutTable kAnalyzerLayout{resources::bitmaps::kBitmapModuleAnalyze, kAnalyzerEntries};

} // namespace panels
