// The processor family's panels: Ring Mod, Audio S/H, Hilbert, Bit Reducer
// and Dual Saturator, each its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/AudioSHLayout.h"
#include "editor/panels/layouts/BitReducerLayout.h"
#include "editor/panels/layouts/HilbertLayout.h"
#include "editor/panels/layouts/RingLayout.h"
#include "editor/panels/layouts/SaturatorLayout.h"

void BuildRingPanel(PanelBuilder& b)
{
    b.Build(panels::kRingLayout);
}

void BuildAudioSHPanel(PanelBuilder& b)
{
    b.Build(panels::kAudioSHLayout);
}

void BuildHilbertPanel(PanelBuilder& b)
{
    b.Build(panels::kHilbertLayout);
}

void BuildBitReducerPanel(PanelBuilder& b)
{
    b.Build(panels::kBitReducerLayout);
}

void BuildSaturatorPanel(PanelBuilder& b)
{
    b.Build(panels::kSaturatorLayout);
}
