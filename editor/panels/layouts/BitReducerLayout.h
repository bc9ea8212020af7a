// The Bit Reducer panel (type 33): channel A in the left column, B in the
// right, row by row (input gain, input, scale, bits, bits modulation depth
// and source); each output frames its column.
#pragma once

#include <array>

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/BitReducerFace.h"

namespace panels {

constexpr std::array<PanelEntry, 14> BitReducerEntries()
{
    using F = BitReducerFace;
    std::array<PanelEntry, 14> e{};
    int i = 0;
    for (int c = 0; c < 2; ++c) {
        const int x = c == 0 ? 16 : 80, b = F::kChannelStride * c;
        e[i + 0] = Knob(F::kGain + b, x, 36);
        e[i + 2] = Selector(F::kInput + b, x, 84, kSignalAudio);
        e[i + 4] = Knob(F::kScale + b, x, 108);
        e[i + 6] = Knob(F::kBits + b, x, 168);
        e[i + 8] = Knob(F::kBitsDepth + b, x, 232);
        e[i + 10] = Selector(F::kBitsMod + b, x, 280, kSignalMod);
        ++i; // each row A first, then B
    }
    e[12] = Frame({1, 1, 63, 299}, kSignalAudio, 0);
    e[13] = Frame({65, 1, 127, 299}, kSignalAudio, 1);
    return e;
}

inline constexpr auto kBitReducerEntries = BitReducerEntries();
static_assert(DisplaysInOrder(kBitReducerEntries) && FramesInOrder(kBitReducerEntries));

inline constexpr PanelLayoutTable kBitReducerLayout{resources::bitmaps::kBitmapModuleBitReducer, kBitReducerEntries};

} // namespace panels
