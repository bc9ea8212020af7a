// A bitmap switch: a press steps the value by 1 / (N - 1) (1 with fewer than
// two frames), wrapping to 0 past 1, and sends it. A double click counts as a
// press.
#pragma once

#include "framework/graphics/IBitmapControl.h"

class ISwitchControl : public IBitmapControl {
public:
    ISwitchControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap);

    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

protected:
    void SwitchStep();
};
