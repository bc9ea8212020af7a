// The BBD Delay (type 32) and St.BBD Delay (type 51) panels: the shared body
// on each type's background.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/BbdDelayLayout.h"

void BuildBbdDelayPanel(PanelBuilder& b)
{
    b.Build(panels::kBbdDelayLayout);
}

void BuildStereoBbdDelayPanel(PanelBuilder& b)
{
    b.Build(panels::kStereoBbdDelayLayout);
}
