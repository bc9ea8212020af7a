// Joins runs of layout entries into one table: panels that share a body of
// controls (a mono type and its stereo form) and differ in their frames.
#pragma once

#include <array>
#include <cstddef>

#include "editor/panels/layouts/PanelLayoutTable.h"

namespace panels {

template <std::size_t... N>
constexpr std::array<PanelEntry, (N + ...)> JoinEntries(const std::array<PanelEntry, N>&... parts)
{
    std::array<PanelEntry, (N + ...)> out{};
    std::size_t i = 0;
    (([&] {
         for (const PanelEntry& e : parts)
             out[i++] = e;
     }()),
     ...);
    return out;
}

// The frames of a module's one audio output, and of its two ("Left",
// "Right"), over the whole panel.
inline constexpr std::array<PanelEntry, 1> kWholePanelAudioFrame{{Frame(kWholePanel, kSignalAudio, 0)}};
inline constexpr std::array<PanelEntry, 2> kWholePanelStereoFrames{{
    Frame(kWholePanel, kSignalAudio, 0),
    Frame(kWholePanel, kSignalAudio, 1),
}};

} // namespace panels
