// The Mixer panel (type 6): four channels of level, pan and input in rows of
// 56 pixels, the output level below; both audio outputs framed over the
// whole panel.
#pragma once

#include <array>

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/MixerFace.h"

namespace panels {

inline constexpr int kMixerChannels = 4;

constexpr std::array<PanelEntry, 3 * kMixerChannels + 3> MixerEntries()
{
    using F = MixerFace;
    std::array<PanelEntry, 3 * kMixerChannels + 3> e{};
    int i = 0;
    for (int n = 0; n < kMixerChannels; ++n) {
        const int p = F::kChannelStride * n, y = 24 + 56 * n;
        e[i++] = Knob(F::kLevel + p, 8, y);
        e[i++] = Knob(F::kPan + p, 88, y);
        e[i++] = Selector(F::kInput + p, 48, y + 10, kSignalAudio);
    }
    e[i++] = Knob(F::kOutputLevel, 48, 248);
    e[i++] = Frame(kWholePanel, kSignalAudio, 0);
    e[i++] = Frame(kWholePanel, kSignalAudio, 1);
    return e;
}

inline constexpr auto kMixerEntries = MixerEntries();
static_assert(DisplaysInOrder(kMixerEntries) && FramesInOrder(kMixerEntries));

inline constexpr PanelLayoutTable kMixerLayout{resources::bitmaps::kBitmapModuleMix, kMixerEntries};

} // namespace panels
