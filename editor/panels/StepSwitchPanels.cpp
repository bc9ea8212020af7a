// The Seq. Switch (type 18) and Audio Switch (type 20) panels: one layout
// table each, made from the same rule.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/StepSwitchLayout.h"

void BuildSeqSwitchPanel(PanelBuilder& b)
{
    b.Build(panels::kSeqSwitchLayout);
}

void BuildAudioSwitchPanel(PanelBuilder& b)
{
    b.Build(panels::kAudioSwitchLayout);
}
