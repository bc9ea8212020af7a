// The Dual Delay Line panel (type 34): line A in the upper half, B in the
// lower; each output's frame covers its half.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/DelayLineFace.h"

namespace panels {

inline constexpr PanelEntry kDelayLineEntries[] = {
    Selector(DelayLineFace::kInputA, 16, 24, kSignalAudio),
    Selector(DelayLineFace::kClearA, 16, 64, kSignalGate),
    Knob(DelayLineFace::kTimeA, 80, 24),
    Knob(DelayLineFace::kFeedForwardA, 16, 100),
    Knob(DelayLineFace::kFeedbackA, 80, 100),
    Selector(DelayLineFace::kInputB, 16, 172, kSignalAudio),
    Selector(DelayLineFace::kClearB, 16, 212, kSignalGate),
    Knob(DelayLineFace::kTimeB, 80, 172),
    Knob(DelayLineFace::kFeedForwardB, 16, 248),
    Knob(DelayLineFace::kFeedbackB, 80, 248),
    Frame({1, 1, 127, 149}, kSignalAudio, 0),
    Frame({1, 150, 127, 299}, kSignalAudio, 1),
};
static_assert(DisplaysInOrder(kDelayLineEntries) && FramesInOrder(kDelayLineEntries));

inline constexpr PanelLayoutTable kDelayLineLayout{resources::bitmaps::kBitmapModuleDelayLine, kDelayLineEntries};

} // namespace panels
