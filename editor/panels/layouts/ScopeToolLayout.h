// The Oscilloscope panel (type 45): gains, display mode and inputs above the
// scope display, time and trigger below. The display is the panel's only
// display control; the module has no outputs, so there are no frames.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/ScopeToolFace.h"

namespace panels {

// The type-specific control of this panel: the scope display.
inline constexpr int kScopeDisplayControl = 1;
inline constexpr PanelRect kScopeScreen{9, 106, 119, 215};

inline constexpr PanelEntry kScopeToolEntries[] = {
    Knob(ScopeToolFace::kGainA, 16, 24),
    Knob(ScopeToolFace::kGainB, 80, 24),
    Switch(ScopeToolFace::kMode, 60, 32, resources::bitmaps::kBitmapSwitchOrange),
    Selector(ScopeToolFace::kInputA, 16, 72, kSignalAudioOrMod),
    Selector(ScopeToolFace::kInputB, 80, 72, kSignalAudioOrMod),
    Knob(ScopeToolFace::kTime, 16, 248),
    Knob(ScopeToolFace::kTriggerLevel, 80, 248),
    Switch(ScopeToolFace::kTriggerSlope, 60, 252, resources::bitmaps::kBitmapSwitchOrange),
    Custom(kScopeDisplayControl, PanelEntry::kNoParam, kScopeScreen).AsDisplay(ScopeToolFace::kScopeDisplay),
};
static_assert(DisplaysInOrder(kScopeToolEntries) && FramesInOrder(kScopeToolEntries));

inline constexpr PanelLayoutTable kScopeToolLayout{resources::bitmaps::kBitmapModuleScope, kScopeToolEntries};

} // namespace panels
