#include "editor/controls/IWMScopeControl.h"

#include <algorithm>
#include <utility>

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
    mText.valign = IText::kVAlignMiddle;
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
    // A point of the trace in whole pixels. The centre lies half a pixel off
    // the grid, so a full-scale value (+-55) would land one pixel outside the
    // 110 x 109 rectangle and be clipped away: it is kept on the edge row or
    // column instead.
    auto point = [this](float x, float y) {
        return std::pair{std::clamp(Pixel(x), mRECT.L, mRECT.R - 1), std::clamp(Pixel(y), mRECT.T, mRECT.B - 1)};
    };
    auto line = [&](std::pair<int, int> a, std::pair<int, int> b) {
        g.DrawLine(color, a.first, a.second, b.first, b.second);
    };
    if (mMode == 1) {
        auto xy = [&](int i) {
            return point(mCentreX - static_cast<float>(Limit(mColumnsB[i])),
                         mCentreY - static_cast<float>(Limit(mColumnsA[i])));
        };
        for (int i = 0; i + 1 < kColumns; ++i)
            line(xy(i), xy(i + 1));
    } else {
        // The sum of both inputs, limited after adding.
        auto time = [&](int i) {
            return point(static_cast<float>(mRECT.L + i),
                         mCentreY - static_cast<float>(Limit(mColumnsA[i] + mColumnsB[i])));
        };
        for (int i = 1; i < kColumns; ++i)
            line(time(i - 1), time(i));
    }
    if (!mRunning)
        g.DrawText(mText, "PAUSED", mRECT);
}
