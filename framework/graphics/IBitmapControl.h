// A control that shows one frame of a bitmap chosen by its value: frame
// 1 + the nearest integer to (N - 1) x value.
#pragma once

#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"

class IBitmapControl : public IControl {
public:
    // Rectangle (x, y, x + frame width, y + frame height).
    IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap);
    IBitmapControl(IPlugBase* plug, const IRECT& rect, int paramIdx, const IBitmap& bitmap);

    void Draw(IDrawContext& g) override;

    // The frame number (1-based) for a value.
    static int FrameFor(double value, int nFrames);
    const IBitmap& GetBitmap() const { return mBitmap; }

protected:
    IBitmap mBitmap;
};
