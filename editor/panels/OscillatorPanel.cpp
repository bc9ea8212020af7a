// The Oscillator panel (type 1), the pattern the other panels follow:
// background, controls in creation order, no display controls, one
// highlight frame per output kind over the whole panel.
#include "core/Constants.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"

namespace {

// Block indices of the Oscillator's parameters.
enum OscillatorParam : int {
    kWave = 0,
    kWidth = 1,
    kWidthModDepth = 2,
    kWidthMod = 3,
    kCoarse = 4,
    kFine = 5,
    kPitchMod1Depth = 6,
    kPitchMod1 = 7,
    kPitchMod2Depth = 8,
    kPitchMod2 = 9,
    kSync = 10,
    kPhase = 11,
    kPhaseMod = 12,
    kGate = 13,
};

} // namespace

void BuildOscillatorPanel(PanelBuilder& b)
{
    using namespace editor;
    b.Background(24);
    b.Menu(b.P(kWave), 18, 24);
    b.Selector(b.P(kSync), 84, 25, kSignalSync, kBitmapButtonBlue);
    b.Knob(b.P(kCoarse), 16, 64);
    b.Knob(b.P(kFine), 80, 64);
    b.Knob(b.P(kPhase), 52, 120, kBitmapKnobSmall);
    b.Selector(b.P(kGate), 12, 129, kSignalGate, kBitmapButtonOrange);
    b.Selector(b.P(kPhaseMod), 84, 129, kSignalMod, kBitmapButton);
    b.Knob(b.P(kWidth), 16, 164);
    b.Knob(b.P(kWidthModDepth), 80, 164);
    b.Selector(b.P(kWidthMod), 80, 212, kSignalMod, kBitmapButton);
    b.Knob(b.P(kPitchMod1Depth), 16, 232);
    b.Knob(b.P(kPitchMod2Depth), 80, 232);
    b.Selector(b.P(kPitchMod1), 16, 280, kSignalMod, kBitmapButton);
    b.Selector(b.P(kPitchMod2), 80, 280, kSignalMod, kBitmapButton);
    b.AddHiliteFrame(PanelBuilder::kWholePanel, kSignalAudio);
    b.AddHiliteFrame(PanelBuilder::kWholePanel, kSignalSync);
}
