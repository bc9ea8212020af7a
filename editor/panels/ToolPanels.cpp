// The tool family's own controls: the Oscilloscope's display (type 45) and
// the keyed modules' key (types 53 to 55).
#include "editor/controls/IWMKeyControl.h"
#include "editor/controls/IWMScopeControl.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/KeyedLayout.h"
#include "editor/panels/layouts/ScopeToolLayout.h"

IControl* MakeScopeDisplay(PanelBuilder& b, const panels::PanelEntry& e)
{
    return e.custom == panels::kScopeDisplayControl ? new IWMScopeControl(b.Plug(), b.Rect(e)) : nullptr;
}

IControl* MakeKeyText(PanelBuilder& b, const panels::PanelEntry& e)
{
    if (e.custom != panels::kKeyedKeyText)
        return nullptr;
    const IRECT r = b.Rect(e);
    return new IWMKeyControl(b.Plug(), r.L, r.T, b.Param(e));
}
