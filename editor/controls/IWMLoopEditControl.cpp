/*
 * Drives the loop editor pop-over for one slot. SelectLoopMarker maps a knob's parameter to a view
 * and calls Layout, which copies the slot's sample view, moves the rectangles for that view and
 * shows the control. TakeDrawState then reads the four point values and works out the labels, text
 * styles and the first sample of each window, and Draw traces both windows from that state. Clicks
 * and the wheel go to Nudge, which shifts one point by whole samples and sends it to the host.
 * Layout must run before TakeDrawState, because the windows are measured against mSample.
 */
#include "editor/controls/IWMLoopEditControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/panels/SlotPanel.h"
#include "framework/IParameter.h"
#include "framework/graphics/IGraphics.h"
#include "modules/faces/OscROMplerFace.h"

namespace {

// Prints the value with no decimals, rounded, so 1234.6 becomes "1235".
std::string Frames(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%0.0f", v);
    return buf;
}

} // namespace

IWMLoopEditControl::IWMLoopEditControl(IPlugBase* plug, EngineView& engine, int slot, int x, int y,
                                       const IBitmap& bitmap)
    : IControl(plug, IRECT(x, y, x + kSize, y + kSize), -1), mEngine(engine), mSlot(slot), mOriginX(x), mOriginY(y),
      mBitmap(bitmap), mActive(12, kActiveColor), mInactive(12, kInactiveColor)
{
    mActive.fit = true;
    mActive.valign = IText::kVAlignMiddle;
    mInactive.fit = true;
    mInactive.valign = IText::kVAlignMiddle;
    Place();
}

void IWMLoopEditControl::SelectLoopMarker(SlotPanel& panel, int slot, int index)
{
    using F = OscROMplerFace;
    // A panel whose display count differs from the face's gets no editor.
    if (panel.Count() != F::kDisplayCount)
        return;
    int view;
    // Subtracting the slot's base leaves the parameter's offset within its block. Any offset other
    // than the four points returns with the view unchanged.
    switch (index - slot * kParamsPerSlot) {
    case F::kStart:
        view = kStartView;
        break;
    case F::kEnd:
        view = kEndView;
        break;
    case F::kLoopStart:
    case F::kLoopEnd:
        view = kLoopView;
        break;
    default:
        return;
    }
    // If that display control is not a loop editor, the cast gives null and nothing opens.
    if (auto* editor = dynamic_cast<IWMLoopEditControl*>(panel.DisplayControl(F::kLoopEditor))) {
        editor->SetView(view);
        editor->Layout();
    }
}

void IWMLoopEditControl::Place()
{
    const int l = mOriginX;
    // The loop view sits kLoopViewRaise (64) pixels higher, so an origin at y 300 gives a top of
    // 236.
    const int t = mView == kLoopView ? mOriginY - kLoopViewRaise : mOriginY;
    // The old rectangle is invalidated before it moves so that the area it leaves gets repainted.
    // This is skipped while the control is hidden.
    if (!mHide && GetGUI())
        GetGUI()->Invalidate(mRECT); // the place it leaves
    mRECT = IRECT(l, t, l + kSize, t + kSize);
    mTargetRECT = mRECT;
    mTextRects[0] = IRECT(l + 12, t + 1, l + 56, t + 10);
    mTextRects[1] = IRECT(l + 12, t + 11, l + 56, t + 20);
    mTextRects[2] = IRECT(l + 58, t + 1, l + 104, t + 10);
    mTextRects[3] = IRECT(l + 58, t + 11, l + 104, t + 20);
    mCloseBox = IRECT(l + 103, t + 2, l + 113, t + 12);
    for (int i = 0; i < 4; ++i) {
        // Each button is 10 pixels square and they are 11 apart. The left group starts at x+2 and
        // the right group at x+70. Button i nudges by kSteps[i].
        mButtons[0][i] = IRECT(l + 2 + 11 * i, t + 103, l + 12 + 11 * i, t + 113);
        mButtons[1][i] = IRECT(l + 70 + 11 * i, t + 103, l + 80 + 11 * i, t + 113);
    }
}

void IWMLoopEditControl::Layout()
{
    mSample = mEngine.SlotSample(mSlot);
    Place();
    Hide(false);
    MarkDirty();
}

int IWMLoopEditControl::ParamOf(int point) const
{
    using F = OscROMplerFace;
    // Maps the Point order to the face's block offsets. With slot 2, loop end is parameter 2 ×
    // kParamsPerSlot + F::kLoopEnd.
    static constexpr int kBlock[kPoints] = {F::kStart, F::kEnd, F::kLoopStart, F::kLoopEnd};
    return mSlot * kParamsPerSlot + kBlock[point];
}

void IWMLoopEditControl::TakeDrawState()
{
    for (int p = 0; p < kPoints; ++p)
        mValues[p] = mEngine.Param(ParamOf(p)).Value();
    // Without sample data or with zero length, nothing is drawn, and the texts and windows keep
    // their previous values.
    mDrawable = mSample.left && mSample.length > 0;
    if (!mDrawable)
        return;
    // n maps a 0..1 value to a sample index, while c maps it to the frame number shown. With
    // length 1001, the value 0.5 lands on index floor(1000 × 0.5) = 500.
    const double n = mSample.length - 1.0;
    const double c = mSample.fileLength > 0 ? mSample.fileLength - 1.0 : 0.0;
    auto at = [n](double v) { return static_cast<long long>(std::floor(n * v)); };
    const double start = mValues[kStart], end = mValues[kEnd];
    const double loopStart = mValues[kLoopStart], loopEnd = mValues[kLoopEnd];
    if (mView == kLoopView) {
        const bool reversed = loopStart > loopEnd;
        // left is always the larger of the two loop values, so the left window shows the loop's
        // end side of the seam and the right window its start.
        const double left = reversed ? loopStart : loopEnd, right = reversed ? loopEnd : loopStart;
        mTexts[0] = reversed ? "L.START" : "L.END";
        mTexts[2] = reversed ? "L.END" : "L.START";
        mTexts[1] = Frames(c * left);
        mTexts[3] = Frames(c * right);
        // The left window ends with its anchor sample.
        mWindowStart[0] = at(left) - kWindow;
        mWindowStart[1] = at(right);
        mLeftActive = mRightActive = true;
    } else {
        mTexts[0] = "START";
        mTexts[1] = Frames(c * start);
        mTexts[2] = "END";
        mTexts[3] = Frames(c * end);
        // Both windows meet at the point: the left one ends before it.
        const long long a = at(mView == kStartView ? start : end);
        // With a = 500 the left window covers 444..499 and the right window 500..555. Each window
        // spans kWindow + 1 samples.
        mWindowStart[0] = a - (kWindow + 1);
        mWindowStart[1] = a;
        // Only the window of the point being edited uses the active text style.
        mLeftActive = mView == kStartView;
        mRightActive = !mLeftActive;
    }
}

double IWMLoopEditControl::Sample(long long j) const
{
    // Indices outside the sample return 56, the vertical middle, so a window running past either
    // end draws a flat line there.
    if (j < 0 || j >= static_cast<long long>(mSample.length))
        return 56.0;
    // Maps 1.0 to the top (0) and −1.0 to the bottom (112). For example, 0.5 gives 28.
    return std::clamp((1.0 - mSample.left[j]) * 56.0, 0.0, 112.0);
}

void IWMLoopEditControl::DrawWindow(IDrawContext& g, long long first, int dx, const IColor& color) const
{
    const int l = mRECT.L + dx, t = mRECT.T;
    // Draws 55 segments between consecutive samples first..first+55, at x offsets 1..56 from the
    // window's left edge.
    for (int k = 1; k <= kWindow; ++k)
        g.DrawLine(color, l + k, t + Sample(first + k - 1), l + k + 1, t + Sample(first + k));
}

void IWMLoopEditControl::Draw(IDrawContext& g)
{
    g.DrawBitmap(mBitmap, mRECT);
    if (!mDrawable)
        return;
    DrawWindow(g, mWindowStart[0], 0, kLeftWindowColor);
    DrawWindow(g, mWindowStart[1], 56, kRightWindowColor);
    for (int i = 0; i < 4; ++i)
        g.DrawText((i < 2 ? mLeftActive : mRightActive) ? mActive : mInactive, mTexts[i], mTextRects[i]);
}

void IWMLoopEditControl::OnMouseDown(int x, int y, const IMouseMod&)
{
    // The close box is tested before the buttons.
    if (mCloseBox.Contains(x, y)) {
        Hide(true);
        return;
    }
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 4; ++i)
            if (mButtons[w][i].Contains(x, y)) {
                Nudge(kSteps[i], w);
                return;
            }
}

void IWMLoopEditControl::OnMouseWheel(int x, int, const IMouseMod&, int notches)
{
    if (notches == 0)
        return;
    // Wheel up moves the point 10 samples back and wheel down 10 forward. Pointers right of origin
    // + 56 pick the right window.
    Nudge(notches > 0 ? -10 : 10, x > mOriginX + 56 ? 1 : 0);
}

void IWMLoopEditControl::Nudge(int step, int window)
{
    // A length of at least 2 keeps n above zero for the division below.
    if (!mSample.left || mSample.length < 2 || mView < kStartView || mView > kLoopView)
        return;
    const double n = mSample.length - 1.0;
    int point;
    double delta = step;
    if (mView != kLoopView) {
        point = mView == kStartView ? kStart : kEnd;
    } else {
        const bool reversed = mEngine.Param(ParamOf(kLoopStart)).Value() > mEngine.Param(ParamOf(kLoopEnd)).Value();
        // The left window shows the loop's end (the start when reversed),
        // the right one its start; a reversed loop moves backwards.
        point = (window == 0) != reversed ? kLoopEnd : kLoopStart;
        if (reversed)
            delta = -delta;
    }
    const int idx = ParamOf(point);
    const IParameter& record = mEngine.Param(idx);
    // The step is applied in sample units. With n 1000, a value of 0.5 and +10, the result is (500
    // + 10) / 1000 = 0.51, clamped to 0..1.
    const double v = std::clamp((n * record.Value() + delta) / n, 0.0, 1.0);
    // The Begin and End calls bracket the change as one edit reported to the host.
    mPlug->BeginInformHostOfParamChange(idx);
    mPlug->SetParamFromEditor(idx, record.ParamNormalized(v));
    mPlug->EndInformHostOfParamChange(idx);
    MarkDirty();
}
