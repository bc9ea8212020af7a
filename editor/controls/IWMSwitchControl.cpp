/*
 * The switch records every press in a clicked flag and binds its value to the parameter's plain
 * value, clamped to 0..1.
 */
#include "editor/controls/IWMSwitchControl.h"

IWMSwitchControl::IWMSwitchControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap)
    : ISwitchControl(plug, x, y, paramIdx, bitmap)
{
}

void IWMSwitchControl::BindToPlug()
{
    const IParameter* p = mParamIdx >= 0 ? GetParam() : nullptr;
    mValue = p ? Clamp01(p->Value()) : 0.0;
}

void IWMSwitchControl::OnMouseDown(int x, int y, const IMouseMod& mod)
{
    // The flag is set before the base class steps the switch.
    mClicked = true;
    ISwitchControl::OnMouseDown(x, y, mod);
}
