// The knob of a sample point (start, end, loop start, loop end): a knob whose
// right click opens the loop editor on that point.
#pragma once

#include "editor/controls/IWMKnobMultiControlText.h"

class EditorServices;

class IWMKnobLoopControl : public IWMKnobMultiControlText {
public:
    IWMKnobLoopControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap, EditorServices& services,
                       int slot);

    // Right button: the loop editor opens on this knob's point; otherwise as
    // any knob.
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;

private:
    EditorServices& mServices;
    int mSlot;
};
