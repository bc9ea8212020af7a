// The keyed modules' panels: "Keyed Gate" (type 53), "Keyed Mod." (54) and
// "Keyed Signal" (55) share one picture and one layout and differ in the kind
// of their inputs and outputs. Channels A to H sit in four bands of two
// columns, each an input selector (an extra parameter) over its low and high
// key controls (text, 32 x 12); each channel frames its cell, and the
// modulation and signal forms add the whole panel for "Sum".
#pragma once

#include <array>

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/KeyBaseFace.h"

namespace panels {

// The type-specific control of these panels: a key control in text form.
inline constexpr int kKeyedKeyText = 1;
inline constexpr int kKeyedBands = 4;
inline constexpr int kKeyedChannels = 2 * kKeyedBands;

constexpr PanelEntry KeyText(int param, int x, int y)
{
    return Custom(kKeyedKeyText, param, {x, y, x + 32, y + 12});
}

// The cell of channel n: its column and its band.
constexpr PanelRect KeyedCell(int n)
{
    constexpr int tops[kKeyedBands] = {1, 76, 149, 222};
    constexpr int bottoms[kKeyedBands] = {75, 148, 221, 299};
    const int band = n / 2;
    return n % 2 == 0 ? PanelRect{1, tops[band], 63, bottoms[band]} : PanelRect{65, tops[band], 127, bottoms[band]};
}

// kind: the inputs' and outputs' signal kind; sum: the "Sum" output.
template <int kind, bool sum>
constexpr std::array<PanelEntry, 6 * kKeyedBands + kKeyedChannels + (sum ? 1 : 0)> KeyedEntries()
{
    using F = KeyBaseFace;
    std::array<PanelEntry, 6 * kKeyedBands + kKeyedChannels + (sum ? 1 : 0)> e{};
    int i = 0;
    for (int b = 0; b < kKeyedBands; ++b) {
        const int d = 72 * b;
        e[i++] = Selector(F::kInput1 + 2 * b, 16, 26 + d, kind).OfExtra();
        e[i++] = Selector(F::kInput1 + 2 * b + 1, 80, 26 + d, kind).OfExtra();
        e[i++] = KeyText(F::kLowKey1 + 2 * b, 16, 44 + d);
        e[i++] = KeyText(F::kLowKey1 + 2 * b + 1, 80, 44 + d);
        e[i++] = KeyText(F::kHighKey1 + 2 * b, 16, 60 + d);
        e[i++] = KeyText(F::kHighKey1 + 2 * b + 1, 80, 60 + d);
    }
    for (int n = 0; n < kKeyedChannels; ++n)
        e[i++] = Frame(KeyedCell(n), kind, n);
    if (sum)
        e[i++] = Frame(kWholePanel, kind, kKeyedChannels);
    return e;
}

inline constexpr auto kKeyGateEntries = KeyedEntries<kSignalGate, false>();
inline constexpr auto kKeyModEntries = KeyedEntries<kSignalMod, true>();
inline constexpr auto kKeySignalEntries = KeyedEntries<kSignalAudio, true>();
static_assert(FramesInOrder(kKeyGateEntries) && FramesInOrder(kKeyModEntries) && FramesInOrder(kKeySignalEntries));

inline constexpr PanelLayoutTable kKeyGateLayout{resources::bitmaps::kBitmapModuleKeyGate, kKeyGateEntries};
inline constexpr PanelLayoutTable kKeyModLayout{resources::bitmaps::kBitmapModuleKeyGate, kKeyModEntries};
inline constexpr PanelLayoutTable kKeySignalLayout{resources::bitmaps::kBitmapModuleKeyGate, kKeySignalEntries};

} // namespace panels
