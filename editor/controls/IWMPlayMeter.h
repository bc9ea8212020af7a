// The sample player's play meter: a one-pixel strip showing the start-to-end
// range, the loop range and the play position. The module's display refresh
// writes the position (a share of the sample, the control's value) while a
// note plays; the points are the slot's knob values, copied before a paint.
#pragma once

#include "framework/graphics/IControl.h"

class EngineView;

class IWMPlayMeter : public IControl {
public:
    static constexpr IColor kBackgroundColor{192, 32, 32, 32};
    static constexpr IColor kPositionColor{192, 255, 255, 0};
    static constexpr IColor kRangeColor{192, 64, 96, 128};
    static constexpr IColor kReversedRangeColor{192, 128, 64, 64};
    static constexpr IColor kLoopColor{192, 64, 128, 64};
    static constexpr IColor kReversedLoopColor{192, 128, 96, 64};

    // firstParam: the slot's block parameter 0.
    IWMPlayMeter(IPlugBase* plug, const IRECT& rect, EngineView& engine, int firstParam);

    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;

    // Pixel x of the start and end points: w x value + L, w the meter's width.
    double StartX() const { return mStartX; }
    double EndX() const { return mEndX; }

private:
    double X(double share) const;

    EngineView& mEngine;
    int mFirstParam;
    double mStartX = 0.0, mEndX = 0.0, mLoopStartX = 0.0, mLoopEndX = 0.0, mPlayX = 0.0;
    bool mStartAfterEnd = false;
    bool mLoopReversed = false;
};
