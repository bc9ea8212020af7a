// The St.Mixer panel (type 46): four stereo pairs of left input, level and
// right input in rows of 56 pixels, the two output levels below; both audio
// outputs framed over the whole panel.
#pragma once

#include <array>

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/StereoMixerFace.h"

namespace panels {

inline constexpr int kStereoMixerPairs = 4;

constexpr std::array<PanelEntry, 3 * kStereoMixerPairs + 4> StereoMixerEntries()
{
    using F = StereoMixerFace;
    std::array<PanelEntry, 3 * kStereoMixerPairs + 4> e{};
    int i = 0;
    for (int n = 0; n < kStereoMixerPairs; ++n) {
        const int p = F::kChannelStride * n, y = 24 + 56 * n;
        e[i++] = Selector(F::kInputLeft + p, 8, y + 10, kSignalAudio);
        e[i++] = Knob(F::kLevel + p, 48, y);
        e[i++] = Selector(F::kInputRight + p, 88, y + 10, kSignalAudio);
    }
    e[i++] = Knob(F::kOutputLeft, 16, 248);
    e[i++] = Knob(F::kOutputRight, 80, 248);
    e[i++] = Frame(kWholePanel, kSignalAudio, 0);
    e[i++] = Frame(kWholePanel, kSignalAudio, 1);
    return e;
}

inline constexpr auto kStereoMixerEntries = StereoMixerEntries();
static_assert(DisplaysInOrder(kStereoMixerEntries) && FramesInOrder(kStereoMixerEntries));

inline constexpr PanelLayoutTable kStereoMixerLayout{resources::bitmaps::kBitmapModuleStMix, kStereoMixerEntries};

} // namespace panels
