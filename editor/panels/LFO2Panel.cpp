// The Dual LFO panel (type 31): its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/LFO2Layout.h"

void BuildLFO2Panel(PanelBuilder& b)
{
    b.Build(panels::kLFO2Layout);
}
