// The Oscillator panel (type 1): its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/OscillatorLayout.h"

void BuildOscillatorPanel(PanelBuilder& b)
{
    b.Build(panels::kOscillatorLayout);
}
