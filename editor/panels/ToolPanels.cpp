// The tool family's panels: Voltage Proc., Sample Delay and LAG/Adder (their
// layout tables alone), the Oscilloscope (with its scope display) and the
// gate tools and keyed modules (with their key controls).
#include "editor/controls/IWMKeyControl.h"
#include "editor/controls/IWMScopeControl.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/GateToolsLayout.h"
#include "editor/panels/layouts/KeyedLayout.h"
#include "editor/panels/layouts/LAGAdderLayout.h"
#include "editor/panels/layouts/SampleDelayLayout.h"
#include "editor/panels/layouts/ScopeToolLayout.h"
#include "editor/panels/layouts/VoltageProcLayout.h"

namespace {

IControl* ScopeDisplay(PanelBuilder& b, const panels::PanelEntry& e)
{
    return e.custom == panels::kScopeDisplayControl ? new IWMScopeControl(b.Plug(), b.Rect(e)) : nullptr;
}

IControl* KeyText(PanelBuilder& b, const panels::PanelEntry& e)
{
    if (e.custom != panels::kKeyedKeyText)
        return nullptr;
    const IRECT r = b.Rect(e);
    return new IWMKeyControl(b.Plug(), r.L, r.T, b.Param(e));
}

} // namespace

void BuildVoltageProcPanel(PanelBuilder& b)
{
    b.Build(panels::kVoltageProcLayout);
}

void BuildSampleDelayPanel(PanelBuilder& b)
{
    b.Build(panels::kSampleDelayLayout);
}

void BuildLAGAdderPanel(PanelBuilder& b)
{
    b.Build(panels::kLAGAdderLayout);
}

void BuildScopeToolPanel(PanelBuilder& b)
{
    b.Build(panels::kScopeToolLayout, ScopeDisplay);
}

void BuildGateToolsPanel(PanelBuilder& b)
{
    b.Build(panels::kGateToolsLayout);
}

void BuildKeyGatePanel(PanelBuilder& b)
{
    b.Build(panels::kKeyGateLayout, KeyText);
}

void BuildKeyModPanel(PanelBuilder& b)
{
    b.Build(panels::kKeyModLayout, KeyText);
}

void BuildKeySignalPanel(PanelBuilder& b)
{
    b.Build(panels::kKeySignalLayout, KeyText);
}
