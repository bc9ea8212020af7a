// The Mod.Delay/M2G panel (type 38): its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/ModDelayLayout.h"

void BuildModDelayPanel(PanelBuilder& b)
{
    b.Build(panels::kModDelayLayout);
}
