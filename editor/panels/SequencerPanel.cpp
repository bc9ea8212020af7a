// The Sequencer panel (type 17): its layout table alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/SequencerLayout.h"

void BuildSequencerPanel(PanelBuilder& b)
{
    b.Build(panels::kSequencerLayout);
}
