// The Filter Bank panel's own control (type 50): the "Set" spot.
#include "editor/controls/IWMFilterBankSetControl.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/FilterBankLayout.h"

IControl* MakeFilterBankControl(PanelBuilder& b, const panels::PanelEntry& e)
{
    if (e.custom != panels::kFilterBankSet)
        return nullptr;
    return new IWMFilterBankSetControl(b.Plug(), b.Engine(), b.Services(), b.Rect(e), b.Slot());
}
