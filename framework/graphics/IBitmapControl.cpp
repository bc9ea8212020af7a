/*
 * Draws the bitmap frame chosen by the control's normalised value. The x/y constructor sizes the
 * rectangle to exactly one frame.
 */
#include "framework/graphics/IBitmapControl.h"

#include <algorithm>
#include <cmath>

IBitmapControl::IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap)
    : IControl(plug, IRECT(x, y, x + bitmap.FrameWidth(), y + bitmap.FrameHeight()), paramIdx), mBitmap(bitmap)
{
}

IBitmapControl::IBitmapControl(IPlugBase* plug, const IRECT& rect, int paramIdx, const IBitmap& bitmap)
    : IControl(plug, rect, paramIdx), mBitmap(bitmap)
{
}

int IBitmapControl::FrameFor(double value, int nFrames)
{
    if (nFrames < 2)
        return 1;
    const double v = std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 1.0);
    // For example, N = 5 and value 0.6 give 1 + lround(4 x 0.6) = 3. A NaN value counts as 0 and
    // gives frame 1.
    return std::clamp(1 + static_cast<int>(std::lround((nFrames - 1) * v)), 1, nFrames);
}

void IBitmapControl::Draw(IDrawContext& g)
{
    g.DrawBitmap(mBitmap, mRECT, FrameFor(mValue, mBitmap.N), mBlendWeight);
}
