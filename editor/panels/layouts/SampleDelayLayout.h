// The Sample Delay panel (type 16): channels A to F in rows of 48 pixels, an
// input and its delay menu on an always-lit button ("1" .. "15"); each output
// frames its row.
#pragma once

#include <array>

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/SampleDelayFace.h"

namespace panels {

constexpr int SampleDelayRowY(int channel)
{
    return 32 + 48 * channel;
}

constexpr std::array<PanelEntry, 3 * SampleDelayFace::kChannels> SampleDelayEntries()
{
    using F = SampleDelayFace;
    std::array<PanelEntry, 3 * F::kChannels> e{};
    for (int n = 0; n < F::kChannels; ++n) {
        const int y = SampleDelayRowY(n);
        e[n] = Selector(F::kInput + n, 16, y, kSignalAudio);
        e[F::kChannels + n] = ButtonMenu(F::kDelay + n, 80, y, resources::bitmaps::kBitmapButton).Lit();
        e[2 * F::kChannels + n] = Frame({1, y - 8, 127, y + 18}, kSignalAudio, n);
    }
    return e;
}

inline constexpr auto kSampleDelayEntries = SampleDelayEntries();
static_assert(DisplaysInOrder(kSampleDelayEntries) && FramesInOrder(kSampleDelayEntries));

inline constexpr PanelLayoutTable kSampleDelayLayout{resources::bitmaps::kBitmapModuleSmplDly, kSampleDelayEntries};

} // namespace panels
