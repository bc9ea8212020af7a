// The Blender panel (type 11): blender A in the upper half, B in the lower,
// each framing its own output.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/BlenderFace.h"

namespace panels {

inline constexpr PanelEntry kBlenderEntries[] = {
    Selector(BlenderFace::kInputA1, 16, 30, kSignalAudio),
    Selector(BlenderFace::kInputA2, 80, 30, kSignalAudio),
    Knob(BlenderFace::kBlendA, 80, 72),
    Selector(BlenderFace::kBlendModA, 80, 118, kSignalMod),
    Selector(BlenderFace::kInputB1, 16, 182, kSignalAudio),
    Selector(BlenderFace::kInputB2, 80, 182, kSignalAudio),
    Knob(BlenderFace::kBlendB, 80, 224),
    Selector(BlenderFace::kBlendModB, 80, 270, kSignalMod),
    Frame({1, 1, 127, 149}, kSignalAudio, 0),
    Frame({1, 151, 127, 299}, kSignalAudio, 1),
};
static_assert(DisplaysInOrder(kBlenderEntries) && FramesInOrder(kBlenderEntries));

inline constexpr PanelLayoutTable kBlenderLayout{resources::bitmaps::kBitmapModuleBlend, kBlenderEntries};

} // namespace panels
