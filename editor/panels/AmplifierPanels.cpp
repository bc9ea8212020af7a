// The amplifier family's panels: Amplifier, Mixer, St.Mixer, Blender and
// Signal Proc., each its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/AmplifierLayout.h"
#include "editor/panels/layouts/BlenderLayout.h"
#include "editor/panels/layouts/MixerLayout.h"
#include "editor/panels/layouts/SignalProcLayout.h"
#include "editor/panels/layouts/StereoMixerLayout.h"

void BuildAmplifierPanel(PanelBuilder& b)
{
    b.Build(panels::kAmplifierLayout);
}

void BuildMixerPanel(PanelBuilder& b)
{
    b.Build(panels::kMixerLayout);
}

void BuildStereoMixerPanel(PanelBuilder& b)
{
    b.Build(panels::kStereoMixerLayout);
}

void BuildBlenderPanel(PanelBuilder& b)
{
    b.Build(panels::kBlenderLayout);
}

void BuildSignalProcPanel(PanelBuilder& b)
{
    b.Build(panels::kSignalProcLayout);
}
