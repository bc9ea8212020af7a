/*
 * Draws the sample player's play meter. TakeDrawState reads the four point values at mFirstParam
 * plus each block offset, turns them into pixel x values and notes which ranges run backwards. The
 * play position comes from the control's own value. Draw lays the range, the loop and the position
 * onto the top row in that order.
 */
#include "editor/controls/IWMPlayMeter.h"

#include <cmath>

#include "core/EngineView.h"
#include "framework/IParameter.h"
#include "modules/faces/OscROMplerFace.h"

IWMPlayMeter::IWMPlayMeter(IPlugBase* plug, const IRECT& rect, EngineView& engine, int firstParam)
    : IControl(plug, rect, -1), mEngine(engine), mFirstParam(firstParam)
{
}

double IWMPlayMeter::X(double share) const
{
    // A share that is NaN or infinite is drawn at the left edge.
    if (!std::isfinite(share))
        share = 0.0;
    // With width 100, L 20 and share 0.25, the x is 20 + 25 = 45.
    return mRECT.W() * share + mRECT.L;
}

void IWMPlayMeter::TakeDrawState()
{
    using F = OscROMplerFace;
    auto value = [this](int block) { return mEngine.Param(mFirstParam + block).Value(); };
    mStartX = X(value(F::kStart));
    mEndX = X(value(F::kEnd));
    mLoopStartX = X(value(F::kLoopStart));
    mLoopEndX = X(value(F::kLoopEnd));
    // A range running backwards switches to its reversed colour.
    mStartAfterEnd = mStartX > mEndX;
    mLoopReversed = mLoopStartX > mLoopEndX;
    mPlayX = X(mValue);
}

void IWMPlayMeter::Draw(IDrawContext& g)
{
    // One row: the later drawing covers the earlier. The editor clips the
    // control to its rectangle, so a point at the right end draws nothing
    // beyond it.
    const double row = mRECT.T;
    g.FillRect(kBackgroundColor, mRECT);
    // Both ends are truncated toward zero, so 45.9 draws at 45.
    g.DrawLine(mStartAfterEnd ? kReversedRangeColor : kRangeColor, std::trunc(mStartX), row, std::trunc(mEndX), row,
               false);
    g.DrawLine(mLoopReversed ? kReversedLoopColor : kLoopColor, std::trunc(mLoopStartX), row, std::trunc(mLoopEndX),
               row, false);
    // The position is rounded to the nearest pixel rather than truncated.
    g.PutPixel(kPositionColor, static_cast<int>(std::trunc(mPlayX + 0.5)), static_cast<int>(std::trunc(row + 0.5)));
}
