#include "editor/controls/IWMScopeControl.h"

#include <algorithm>
#include <cmath>

namespace {

int Limit(std::int32_t v)
{
    return static_cast<int>(std::clamp<std::int32_t>(v, -IWMScopeControl::kLimit, IWMScopeControl::kLimit));
}

// Coordinates are computed as floats and truncated to whole pixels.
int Pixel(float v)
{
    return static_cast<int>(v);
}

} // namespace

IWMScopeControl::IWMScopeControl(IPlugBase* plug, const IRECT& rect)
    : IControl(plug, rect), mCentreX(static_cast<float>(rect.L) + static_cast<float>(rect.R - rect.L) * 0.5f),
      mCentreY(static_cast<float>(rect.T) + static_cast<float>(rect.B - rect.T) * 0.5f),
      mText(14, kPausedColor, "Arial", IText::kStyleNormal, IText::kAlignCenter)
{
}

void IWMScopeControl::SetTrace(const ScopeTrace& trace)
{
    mMode = trace.xy ? 1 : 0;
    mRunning = trace.running ? 1 : 0;
    std::copy(std::begin(trace.columnsA), std::end(trace.columnsA), mColumnsA);
    std::copy(std::begin(trace.columnsB), std::end(trace.columnsB), mColumnsB);
}

void IWMScopeControl::Draw(IDrawContext& g)
{
    const IColor color = mRunning ? mRunningColor : mPausedColor;
    if (mMode == 1) {
        for (int i = 0; i + 1 < kColumns; ++i)
            g.DrawLine(color, Pixel(mCentreX - static_cast<float>(Limit(mColumnsB[i]))),
                       Pixel(mCentreY - static_cast<float>(Limit(mColumnsA[i]))),
                       Pixel(mCentreX - static_cast<float>(Limit(mColumnsB[i + 1]))),
                       Pixel(mCentreY - static_cast<float>(Limit(mColumnsA[i + 1]))));
    } else {
        // The sum of both inputs, limited after adding.
        auto sum = [this](int i) { return static_cast<float>(Limit(mColumnsA[i] + mColumnsB[i])); };
        const float left = static_cast<float>(mRECT.L);
        for (int i = 1; i < kColumns; ++i)
            g.DrawLine(color, Pixel(left + static_cast<float>(i - 1)), Pixel(mCentreY - sum(i - 1)),
                       Pixel(left + static_cast<float>(i)), Pixel(mCentreY - sum(i)));
    }
    if (!mRunning) {
        const int top = Pixel(mCentreY) - mText.size / 2;
        g.DrawText(mText, "PAUSED", IRECT(mRECT.L, top, mRECT.R, top + mText.size + 4));
    }
}
