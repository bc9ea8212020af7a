/*
 * Draws a filled rectangle in its colour, binds no parameter and starts hidden.
 */
#include "editor/controls/IWMHilitControl.h"

IWMHilitControl::IWMHilitControl(IPlugBase* plug, const IRECT& rect, const IColor& color)
    : IControl(plug, rect, -1), mColor(color)
{
    mHide = true;
}

void IWMHilitControl::Draw(IDrawContext& g)
{
    g.FillRect(mColor, mRECT);
}
