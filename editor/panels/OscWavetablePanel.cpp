// The Wavetable Osc. panel (type 26): its layout table and its file field.
#include "editor/controls/IWMLoadWavetableControl.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/OscWavetableLayout.h"

namespace {

IControl* MakeWaveTableControl(PanelBuilder& b, const panels::PanelEntry& e)
{
    if (e.custom != panels::kWaveTableFileField)
        return nullptr;
    const PanelAnswerStamp stamp{b.Slot(), b.Type(), b.Master(), 0};
    return new IWMLoadWavetableControl(b.Plug(), b.Engine(), b.Services(), b.Rect(e), b.Param(e), stamp);
}

} // namespace

void BuildOscWavetablePanel(PanelBuilder& b)
{
    b.Build(panels::kOscWavetableLayout, MakeWaveTableControl);
}
