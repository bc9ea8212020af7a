// The Seq. Clock panel (type 48): its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/SeqClockLayout.h"

void BuildSeqClockPanel(PanelBuilder& b)
{
    b.Build(panels::kSeqClockLayout);
}
