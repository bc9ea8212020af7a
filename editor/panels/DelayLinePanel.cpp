// The Dual Delay Line panel (type 34): its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/DelayLineLayout.h"

void BuildDelayLinePanel(PanelBuilder& b)
{
    b.Build(panels::kDelayLineLayout);
}
