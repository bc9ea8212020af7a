// The Hilbert panel (type 10): inputs A and B on top, the quadrature
// generator in the middle, the two ring modulators at the bottom. Each output
// frames its row; the ring sum frames the lower part, over the ring inputs.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/HilbertFace.h"

namespace panels {

inline constexpr PanelRect kHilbertRowA{1, 28, 127, 52};
inline constexpr PanelRect kHilbertRowB{1, 52, 127, 76};
inline constexpr PanelRect kHilbertGenerator{1, 84, 127, 186};
inline constexpr PanelRect kHilbertRings{1, 212, 127, 252};
inline constexpr PanelRect kHilbertRingSum{1, 188, 127, 299};

inline constexpr PanelEntry kHilbertEntries[] = {
    Selector(HilbertFace::kInputA, 80, 34, kSignalAudio),
    Selector(HilbertFace::kInputB, 80, 56, kSignalAudio),
    Knob(HilbertFace::kFrequency, 16, 122),
    Knob(HilbertFace::kFrequencyDepth, 80, 122),
    Switch(HilbertFace::kGenerator, 22, 169, resources::bitmaps::kBitmapSwitchHoriz),
    Selector(HilbertFace::kFrequencyMod, 80, 168, kSignalMod),
    Selector(HilbertFace::kRingA1, 16, 234, kSignalAudio),
    Selector(HilbertFace::kRingA2, 80, 234, kSignalAudio),
    Selector(HilbertFace::kRingB1, 16, 272, kSignalAudio),
    Selector(HilbertFace::kRingB2, 80, 272, kSignalAudio),
    Frame(kHilbertRowA, kSignalAudio, HilbertFace::kRealA),
    Frame(kHilbertRowA, kSignalAudio, HilbertFace::kImagA),
    Frame(kHilbertRowB, kSignalAudio, HilbertFace::kRealB),
    Frame(kHilbertRowB, kSignalAudio, HilbertFace::kImagB),
    Frame(kHilbertGenerator, kSignalAudio, HilbertFace::kCosine),
    Frame(kHilbertGenerator, kSignalAudio, HilbertFace::kSine),
    Frame(kHilbertRings, kSignalAudio, HilbertFace::kRingA),
    Frame(kHilbertRings, kSignalAudio, HilbertFace::kRingB),
    Frame(kHilbertRingSum, kSignalAudio, HilbertFace::kRingSum),
};
static_assert(DisplaysInOrder(kHilbertEntries) && FramesInOrder(kHilbertEntries));

inline constexpr PanelLayoutTable kHilbertLayout{resources::bitmaps::kBitmapModuleHilbert, kHilbertEntries};

} // namespace panels
