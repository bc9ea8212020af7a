// The Osc. Formant panel (type 19). The formant knob and the ratio knob share
// one place: the module's display refresh shows the one its mode uses.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/OscFormantFace.h"

namespace panels {

inline constexpr PanelEntry kOscFormantEntries[] = {
    TextMenu(OscFormantFace::kMode, 3, 11),
    Knob(OscFormantFace::kDamping, 80, 28),
    Knob(OscFormantFace::kFormantModADepth, 16, 86),
    Knob(OscFormantFace::kFormantModBDepth, 80, 86),
    Selector(OscFormantFace::kFormantModA, 16, 132, kSignalMod),
    Selector(OscFormantFace::kFormantModB, 80, 132, kSignalMod),
    Knob(OscFormantFace::kCoarse, 16, 168),
    Knob(OscFormantFace::kFine, 80, 168),
    Knob(OscFormantFace::kPitchMod1Depth, 16, 232),
    Knob(OscFormantFace::kPitchMod2Depth, 80, 232),
    Selector(OscFormantFace::kPitchMod1, 16, 280, kSignalMod),
    Selector(OscFormantFace::kPitchMod2, 80, 280, kSignalMod),
    Knob(OscFormantFace::kFormant, 16, 28).AsDisplay(OscFormantFace::kFormantKnob),
    Knob(OscFormantFace::kRatio, 16, 28).AsDisplay(OscFormantFace::kRatioKnob).Hidden(),
    Frame(kWholePanel, kSignalAudio, 0),
};
static_assert(DisplaysInOrder(kOscFormantEntries) && FramesInOrder(kOscFormantEntries));

inline constexpr PanelLayoutTable kOscFormantLayout{resources::bitmaps::kBitmapModuleOscFormant, kOscFormantEntries};

} // namespace panels
