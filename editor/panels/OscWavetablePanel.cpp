// The Wavetable Osc. panel's own control (type 26): its file field.
#include "editor/controls/IWMLoadWavetableControl.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/OscWavetableLayout.h"

IControl* MakeWaveTableControl(PanelBuilder& b, const panels::PanelEntry& e)
{
    // Any other Custom entry in this table gets no control, and Build skips the null.
    if (e.custom != panels::kWaveTableFileField)
        return nullptr;
    // Identifies the panel by slot, type and master, with 0 as the last member, as the sample file
    // field does.
    const PanelAnswerStamp stamp{b.Slot(), b.Type(), b.Master(), 0};
    return new IWMLoadWavetableControl(b.Plug(), b.Engine(), b.Services(), b.Rect(e), b.Param(e), stamp);
}
