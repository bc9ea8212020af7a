// The Signal Proc. panel (type 9): channels A and B above, C and D below, each
// an input, a level and its modulation. Outputs A to D frame their quarters
// (overlapping by two pixels in the middle column), the sum the whole panel.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/SignalProcFace.h"

namespace panels {

// Block index of a channel's parameter: channels A to D are 0 to 3.
constexpr int SignalProcParam(int channel, int param)
{
    return SignalProcFace::kChannelStride * channel + param;
}

inline constexpr PanelEntry kSignalProcEntries[] = {
    Selector(SignalProcParam(0, SignalProcFace::kInput), 16, 42, kSignalAudio),
    Selector(SignalProcParam(1, SignalProcFace::kInput), 80, 42, kSignalAudio),
    Knob(SignalProcParam(0, SignalProcFace::kLevel), 16, 80),
    Knob(SignalProcParam(1, SignalProcFace::kLevel), 80, 80),
    Selector(SignalProcParam(0, SignalProcFace::kMod), 16, 128, kSignalMod),
    Selector(SignalProcParam(1, SignalProcFace::kMod), 80, 128, kSignalMod),
    Selector(SignalProcParam(2, SignalProcFace::kInput), 16, 194, kSignalAudio),
    Selector(SignalProcParam(3, SignalProcFace::kInput), 80, 194, kSignalAudio),
    Knob(SignalProcParam(2, SignalProcFace::kLevel), 16, 232),
    Knob(SignalProcParam(3, SignalProcFace::kLevel), 80, 232),
    Selector(SignalProcParam(2, SignalProcFace::kMod), 16, 280, kSignalMod),
    Selector(SignalProcParam(3, SignalProcFace::kMod), 80, 280, kSignalMod),
    Frame({1, 1, 65, 149}, kSignalAudio, 0),
    Frame({63, 1, 127, 149}, kSignalAudio, 1),
    Frame({1, 151, 65, 299}, kSignalAudio, 2),
    Frame({63, 151, 127, 299}, kSignalAudio, 3),
    Frame(kWholePanel, kSignalAudio, 4),
};
static_assert(DisplaysInOrder(kSignalProcEntries) && FramesInOrder(kSignalProcEntries));

inline constexpr PanelLayoutTable kSignalProcLayout{resources::bitmaps::kBitmapModuleSp, kSignalProcEntries};

} // namespace panels
