// The Envelope panel (type 37): each stage's knob on the left, its
// modulation depth on the right, the modulation selector centred below; the
// LED shows gate activity.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/EnvelopeFace.h"

namespace panels {

inline constexpr PanelEntry kEnvelopeEntries[] = {
    Selector(EnvelopeFace::kGateA, 16, 22, kSignalGate),
    Selector(EnvelopeFace::kGateB, 80, 22, kSignalGate),
    Knob(EnvelopeFace::kAttack, 16, 56),
    Knob(EnvelopeFace::kAttackDepth, 80, 56),
    Selector(EnvelopeFace::kAttackMod, 48, 88, kSignalMod),
    Knob(EnvelopeFace::kDecay, 16, 120),
    Knob(EnvelopeFace::kDecayDepth, 80, 120),
    Selector(EnvelopeFace::kDecayMod, 48, 152, kSignalMod),
    Knob(EnvelopeFace::kSustain, 16, 184),
    Knob(EnvelopeFace::kSustainDepth, 80, 184),
    Selector(EnvelopeFace::kSustainMod, 48, 216, kSignalMod),
    Knob(EnvelopeFace::kRelease, 16, 248),
    Knob(EnvelopeFace::kReleaseDepth, 80, 248),
    Selector(EnvelopeFace::kReleaseMod, 48, 280, kSignalMod),
    Led(60, 25).AsDisplay(EnvelopeFace::kLed),
    Frame(kWholePanel, kSignalMod, 0, FrameColour::kControl),
};
static_assert(DisplaysInOrder(kEnvelopeEntries) && FramesInOrder(kEnvelopeEntries));

inline constexpr PanelLayoutTable kEnvelopeLayout{resources::bitmaps::kBitmapModuleEnv, kEnvelopeEntries};

} // namespace panels
