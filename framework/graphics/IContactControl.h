// A momentary bitmap button: pressed while the mouse button is down.
#pragma once

#include "framework/graphics/ISwitchControl.h"

class IContactControl : public ISwitchControl {
public:
    using ISwitchControl::ISwitchControl;

    void OnMouseUp(int x, int y, const IMouseMod& mod) override;
    // Let go as at a release.
    void OnMouseCaptureLost() override;
};
