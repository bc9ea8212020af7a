/*
 * Adds a right-click path to the knob. A right press hands the panel of this knob's slot, the slot
 * and the knob's parameter to the loop editor's marker selection; any other press goes to the
 * ordinary knob handling.
 */
#include "editor/controls/IWMKnobLoopControl.h"

#include "editor/EditorServices.h"
#include "editor/controls/IWMLoopEditControl.h"

IWMKnobLoopControl::IWMKnobLoopControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap,
                                       EditorServices& services, int slot)
    : IWMKnobMultiControlText(plug, x, y, paramIdx, bitmap), mServices(services), mSlot(slot)
{
}

void IWMKnobLoopControl::OnMouseDown(int x, int y, const IMouseMod& mod)
{
    if (mod.R)
        IWMLoopEditControl::SelectLoopMarker(mServices.PanelOf(mSlot), mSlot, mParamIdx);
    else
        IWMKnobMultiControlText::OnMouseDown(x, y, mod);
}
