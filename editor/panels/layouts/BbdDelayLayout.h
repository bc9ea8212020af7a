// The BBD Delay (type 32) and St.BBD Delay (type 51) panels: one body on two
// backgrounds. The time knob shows the delay in milliseconds that the module
// writes over its value text; the freeze button has no parameter, the module
// keeps its state. One audio frame for both types: the stereo type's right
// output highlights nothing.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/BbdDelayFace.h"

namespace panels {

inline constexpr PanelEntry kBbdDelayEntries[] = {
    Knob(BbdDelayFace::kLevel1, 16, 24),
    Knob(BbdDelayFace::kLevel2, 80, 24),
    Selector(BbdDelayFace::kInput1, 16, 72, kSignalAudio),
    Selector(BbdDelayFace::kInput2, 80, 72, kSignalAudio),
    TextMenu(BbdDelayFace::kRange, 68, 94),
    Selector(BbdDelayFace::kFreezeGate, 80, 133, kSignalGate),
    Knob(BbdDelayFace::kTimeModDepth, 16, 168),
    Selector(BbdDelayFace::kTimeMod, 16, 216, kSignalMod),
    Knob(BbdDelayFace::kFeedback, 80, 168),
    Knob(BbdDelayFace::kMix, 16, 248),
    Knob(BbdDelayFace::kTone, 80, 248),
    Knob(BbdDelayFace::kTime, 16, 104).AsDisplay(BbdDelayFace::kTimeKnob),
    Switch(PanelEntry::kNoParam, 73, 115, resources::bitmaps::kBitmapButtonFreeze)
        .AsDisplay(BbdDelayFace::kFreezeButton),
    Frame(kWholePanel, kSignalAudio, 0),
};
static_assert(DisplaysInOrder(kBbdDelayEntries) && FramesInOrder(kBbdDelayEntries));

inline constexpr PanelLayoutTable kBbdDelayLayout{resources::bitmaps::kBitmapModuleDelay, kBbdDelayEntries};
inline constexpr PanelLayoutTable kStereoBbdDelayLayout{resources::bitmaps::kBitmapModuleStDelay, kBbdDelayEntries};

} // namespace panels
