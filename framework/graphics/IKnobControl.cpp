/*
 * Turns the knob's value by drag distance over control size and gearing, clamped to 0..1; a right
 * click alone opens the value prompt.
 */
#include "framework/graphics/IKnobControl.h"

IKnobControl::IKnobControl(IPlugBase* plug, const IRECT& rect, int paramIdx, Direction direction, double gearing)
    : IControl(plug, rect, paramIdx), mDirection(direction), mGearing(gearing)
{
}

void IKnobControl::OnMouseDown(int, int, const IMouseMod& mod)
{
    if (mod.R && !mod.L)
        PromptUserInput();
}

void IKnobControl::OnMouseDrag(int, int, int dX, int dY, const IMouseMod& mod)
{
    // Height 100, gearing 4: a 10-pixel upward drag (dY = -10) adds 10/400 = 0.025; with Shift,
    // 0.0025.
    const double gearing = (mod.S || mod.C) ? mGearing * 10.0 : mGearing;
    if (mDirection == kVertical)
        mValue += -static_cast<double>(dY) / (mRECT.H() * gearing);
    else
        mValue += static_cast<double>(dX) / (mRECT.W() * gearing);
    mValue = Clamp01(mValue);
    // The drag's edit ends with the release (IGraphics).
    BeginEdit();
    SetDirty(true);
}
