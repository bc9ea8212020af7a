// The bitmap switch of the master section and the panels. Every press (any
// button, double clicks too) sets the clicked flag, which the slot's module
// reads and clears in its display refresh, then steps the switch.
#pragma once

#include "framework/graphics/ISwitchControl.h"

class IWMSwitchControl : public ISwitchControl {
public:
    // The value starts as the parameter's plain value (these parameters run
    // 0..1), or 0 for a negative index.
    IWMSwitchControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap);

    void BindToPlug() override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

    bool Clicked() const { return mClicked; }
    void ClearClicked() { mClicked = false; }

protected:
    bool mClicked = false;
};
