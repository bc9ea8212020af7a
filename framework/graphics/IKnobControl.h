// A knob turned by dragging: a move of dY pixels (positive downwards) changes
// the value by -dY / (control height x gearing); Shift or Ctrl gears down ten
// times; the host is told of one edit from the first change to the release. A
// right click opens the value prompt unless prompting is disabled.
#pragma once

#include "framework/graphics/IControl.h"

class IKnobControl : public IControl {
public:
    enum Direction { kVertical, kHorizontal };

    IKnobControl(IPlugBase* plug, const IRECT& rect, int paramIdx, Direction direction = kVertical,
                 double gearing = 4.0);

    void OnMouseDown(int x, int y, const IMouseMod& mod) override;
    void OnMouseDrag(int x, int y, int dX, int dY, const IMouseMod& mod) override;

protected:
    Direction mDirection;
    double mGearing;
};
