// The filter, resonator and equalizer panels (types 3, 4, 27, 30, 39, 40 to
// 44): their layout tables alone; a mono type and its stereo form share one
// body of controls and differ in background and frames.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/CombLayout.h"
#include "editor/panels/layouts/EqualizerLayout.h"
#include "editor/panels/layouts/LadderK35Layout.h"
#include "editor/panels/layouts/ResonatorsLayout.h"

void BuildLadderK35Panel(PanelBuilder& b)
{
    b.Build(panels::kLadderK35Layout);
}

void BuildStereoLadderK35Panel(PanelBuilder& b)
{
    b.Build(panels::kStereoLadderK35Layout);
}

void BuildCombPanel(PanelBuilder& b)
{
    b.Build(panels::kCombLayout);
}

void BuildStereoCombPanel(PanelBuilder& b)
{
    b.Build(panels::kStereoCombLayout);
}

void BuildResonatorsPanel(PanelBuilder& b)
{
    b.Build(panels::kResonatorsLayout);
}

void BuildStereoResonatorsPanel(PanelBuilder& b)
{
    b.Build(panels::kStereoResonatorsLayout);
}

void BuildEQ10Panel(PanelBuilder& b)
{
    b.Build(panels::kEQ10Layout);
}

void BuildParaEQ5Panel(PanelBuilder& b)
{
    b.Build(panels::kParaEQ5Layout);
}
