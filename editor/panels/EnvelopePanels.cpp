// The envelope panels (types 37, 12, 24, 28): their layout tables alone.
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/Envelope2Layout.h"
#include "editor/panels/layouts/Envelope4Layout.h"
#include "editor/panels/layouts/EnvelopeLayout.h"

// Each of these functions builds its panel from its table with no custom function, so any Custom
// entry in these tables would produce no control.
void BuildEnvelopePanel(PanelBuilder& b)
{
    b.Build(panels::kEnvelopeLayout);
}

void BuildEnvelope2Panel(PanelBuilder& b)
{
    b.Build(panels::kEnvelope2Layout);
}

void BuildEnvelope4Panel(PanelBuilder& b)
{
    b.Build(panels::kEnvelope4Layout);
}

void BuildLinEnvelopePanel(PanelBuilder& b)
{
    b.Build(panels::kLinEnvelopeLayout);
}
