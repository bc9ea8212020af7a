// The Reverb panel (type 35): its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/ReverbLayout.h"

void BuildReverbPanel(PanelBuilder& b)
{
    b.Build(panels::kReverbLayout);
}
