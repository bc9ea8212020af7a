// The Sample + Hold panel (type 14): its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/SHNoiseLayout.h"

void BuildSHNoisePanel(PanelBuilder& b)
{
    b.Build(panels::kSHNoiseLayout);
}
