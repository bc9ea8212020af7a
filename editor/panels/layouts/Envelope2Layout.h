// The Dual Envelope panel (type 12) and the Dual Linear Env. panel (type 28)
// on the same picture: envelope A in the left column, B in the right, knob
// rows attack, decay, sustain, release. The Dual Linear Env.'s LED B sits a
// pixel higher and its one output lights the whole panel.
#pragma once

#include <array>

#include "editor/panels/layouts/JoinEntries.h"
#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/DualEnvelopeFace.h"

namespace panels {

inline constexpr std::array<PanelEntry, 10> kEnvelope2Controls{{
    Selector(DualEnvelopeFace::kGateA, 16, 24, kSignalGate),
    Selector(DualEnvelopeFace::kGateB, 80, 24, kSignalGate),
    Knob(DualEnvelopeFace::kAttackA, 16, 56),
    Knob(DualEnvelopeFace::kAttackB, 80, 56),
    Knob(DualEnvelopeFace::kDecayA, 16, 120),
    Knob(DualEnvelopeFace::kDecayB, 80, 120),
    Knob(DualEnvelopeFace::kSustainA, 16, 184),
    Knob(DualEnvelopeFace::kSustainB, 80, 184),
    Knob(DualEnvelopeFace::kReleaseA, 16, 248),
    Knob(DualEnvelopeFace::kReleaseB, 80, 248),
}};

// Each type's LEDs and frames after the shared controls.
inline constexpr std::array<PanelEntry, 4> kEnvelope2Indicators{{
    Led(8, 11).AsDisplay(DualEnvelopeFace::kLedA),
    Led(112, 11).AsDisplay(DualEnvelopeFace::kLedB),
    Frame({1, 1, 63, 299}, kSignalMod, 0, FrameColour::kControl),
    Frame({65, 1, 127, 299}, kSignalMod, 1, FrameColour::kControl),
}};
inline constexpr std::array<PanelEntry, 3> kLinEnvelopeIndicators{{
    Led(8, 11).AsDisplay(DualEnvelopeFace::kLedA),
    Led(112, 10).AsDisplay(DualEnvelopeFace::kLedB),
    Frame(kWholePanel, kSignalMod, 0, FrameColour::kControl),
}};

inline constexpr auto kEnvelope2Entries = JoinEntries(kEnvelope2Controls, kEnvelope2Indicators);
inline constexpr auto kLinEnvelopeEntries = JoinEntries(kEnvelope2Controls, kLinEnvelopeIndicators);
static_assert(DisplaysInOrder(kEnvelope2Entries) && FramesInOrder(kEnvelope2Entries));
static_assert(DisplaysInOrder(kLinEnvelopeEntries) && FramesInOrder(kLinEnvelopeEntries));

inline constexpr PanelLayoutTable kEnvelope2Layout{resources::bitmaps::kBitmapModuleEnv2, kEnvelope2Entries};
inline constexpr PanelLayoutTable kLinEnvelopeLayout{resources::bitmaps::kBitmapModuleEnv2, kLinEnvelopeEntries};

} // namespace panels
