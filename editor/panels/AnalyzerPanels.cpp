// The Analyzer and Filter Bank panels (types 49, 50): their layout tables,
// and the filter bank's "Set" spot.
#include "editor/controls/IWMFilterBankSetControl.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/PanelBuilder.h"
#include "editor/panels/layouts/AnalyzerLayout.h"
#include "editor/panels/layouts/FilterBankLayout.h"

namespace {

IControl* MakeFilterBankControl(PanelBuilder& b, const panels::PanelEntry& e)
{
    if (e.custom != panels::kFilterBankSet)
        return nullptr;
    return new IWMFilterBankSetControl(b.Plug(), b.Engine(), b.Services(), b.Rect(e), b.Slot());
}

} // namespace

void BuildAnalyzerPanel(PanelBuilder& b)
{
    b.Build(panels::kAnalyzerLayout);
}

void BuildFilterBankPanel(PanelBuilder& b)
{
    b.Build(panels::kFilterBankLayout, MakeFilterBankControl);
}
