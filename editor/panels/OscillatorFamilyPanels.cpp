// The panels of the Osc. Lin.FM, Osc. Formant, Dual Oscillator and Dual
// Noise (types 2, 19, 25, 29): their layout tables alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/NoiseLayout.h"
#include "editor/panels/layouts/OscFormantLayout.h"
#include "editor/panels/layouts/OscLinFMLayout.h"
#include "editor/panels/layouts/Oscillator2Layout.h"

void BuildOscLinFMPanel(PanelBuilder& b)
{
    b.Build(panels::kOscLinFMLayout);
}

void BuildOscFormantPanel(PanelBuilder& b)
{
    b.Build(panels::kOscFormantLayout);
}

void BuildOscillator2Panel(PanelBuilder& b)
{
    b.Build(panels::kOscillator2Layout);
}

void BuildNoisePanel(PanelBuilder& b)
{
    b.Build(panels::kNoiseLayout);
}
