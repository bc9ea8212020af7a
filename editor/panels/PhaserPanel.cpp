// The Phaser panel (type 47): its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/PhaserLayout.h"

void BuildPhaserPanel(PanelBuilder& b)
{
    b.Build(panels::kPhaserLayout);
}
