/*
 * Steps a bitmap switch's value through its frames on every press and sends each step as a user
 * edit: with three frames it goes 0, 0.5, 1, then back to 0.
 */
#include "framework/graphics/ISwitchControl.h"

ISwitchControl::ISwitchControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap)
    : IBitmapControl(plug, x, y, paramIdx, bitmap)
{
    mDblAsSingleClick = true;
}

void ISwitchControl::OnMouseDown(int, int, const IMouseMod&)
{
    SwitchStep();
}

void ISwitchControl::SwitchStep()
{
    mValue += mBitmap.N > 1 ? 1.0 / (mBitmap.N - 1) : 1.0;
    if (mValue > 1.001)
        mValue = 0.0;
    SendUserEdit();
}
