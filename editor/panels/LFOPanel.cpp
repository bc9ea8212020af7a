// The LFO panel (type 13): its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/LFOLayout.h"

void BuildLFOPanel(PanelBuilder& b)
{
    b.Build(panels::kLFOLayout);
}
