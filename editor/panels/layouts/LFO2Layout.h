// The Dual LFO panel (type 31): LFO A in the left column, B in the right;
// each output's frame covers its column.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/LFO2Face.h"

namespace panels {

// The two columns leave x 64 uncovered, so none of the output frames below reach it.
inline constexpr PanelRect kLFO2ColumnA{1, 1, 63, 299};
inline constexpr PanelRect kLFO2ColumnB{65, 1, 127, 299};

// Each row lists A, then B at x plus 64. Control output indices run 0 to 3 over both LFOs, while
// gate outputs count from 0 again, so an index is only unique within its signal kind. The LEDs are
// display controls kLedA and kLedB, and the check below keeps them in order.
inline constexpr PanelEntry kLFO2Entries[] = {
    TextMenu(LFO2Face::kWaveformA, 4, 24),
    TextMenu(LFO2Face::kWaveformB, 68, 24),
    Knob(LFO2Face::kRateA, 16, 64),
    Knob(LFO2Face::kRateB, 80, 64),
    Knob(LFO2Face::kLevelA, 16, 120),
    Knob(LFO2Face::kLevelB, 80, 120),
    Knob(LFO2Face::kLevelModDepthA, 16, 176),
    Knob(LFO2Face::kLevelModDepthB, 80, 176),
    Selector(LFO2Face::kLevelModA, 16, 222, kSignalMod),
    Selector(LFO2Face::kLevelModB, 80, 222, kSignalMod),
    ButtonMenu(LFO2Face::kTempoSyncA, 16, 251, resources::bitmaps::kBitmapButton),
    ButtonMenu(LFO2Face::kTempoSyncB, 80, 251, resources::bitmaps::kBitmapButton),
    Selector(LFO2Face::kRestartA, 16, 280, kSignalGate),
    Selector(LFO2Face::kRestartB, 80, 280, kSignalGate),
    Led(12, 60).AsDisplay(LFO2Face::kLedA),
    Led(108, 60).AsDisplay(LFO2Face::kLedB),
    Frame(kLFO2ColumnA, kSignalMod, 0, FrameColour::kControl), // "A"
    Frame(kLFO2ColumnA, kSignalMod, 1, FrameColour::kControl), // "A (positive)"
    Frame(kLFO2ColumnB, kSignalMod, 2, FrameColour::kControl), // "B"
    Frame(kLFO2ColumnB, kSignalMod, 3, FrameColour::kControl), // "B (positive)"
    Frame(kLFO2ColumnA, kSignalGate, 0, FrameColour::kGate),
    Frame(kLFO2ColumnB, kSignalGate, 1, FrameColour::kGate),
};
// Checked at compile time, so a reordered LED or frame entry stops the build.
static_assert(DisplaysInOrder(kLFO2Entries) && FramesInOrder(kLFO2Entries));

// Pairs the dual LFO bitmap with the entries above.
inline constexpr PanelLayoutTable kLFO2Layout{resources::bitmaps::kBitmapModuleLfo2, kLFO2Entries};

} // namespace panels
