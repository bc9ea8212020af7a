// The sample player's loop editor: a 116 x 116 pop-over of its panel showing
// two zoomed windows of 55 samples each around the points being placed, the
// points' names and values above them, and eight nudge buttons below (-10,
// -1, +1, +10 samples per window); the wheel nudges by 10. Three views: the
// start point, the end point, the loop (its seam: the samples before the
// loop's end and after its start), placed 64 pixels higher so that the knobs
// of the points shown stay visible. Display control 4 of its panel, created
// hidden; a right click on a point knob opens it, its close box hides it.
#pragma once

#include <string>

#include "core/EngineView.h"
#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IText.h"

class SlotPanel;

class IWMLoopEditControl : public IControl {
public:
    enum View { kStartView = 0, kEndView = 1, kLoopView = 2 };
    static constexpr int kSize = 116;
    static constexpr int kWindow = 55;
    static constexpr int kLoopViewRaise = 64;
    static constexpr IColor kLeftWindowColor{255, 96, 192, 96};
    static constexpr IColor kRightWindowColor{255, 192, 96, 96};
    static constexpr IColor kActiveColor{192, 255, 255, 255};
    static constexpr IColor kInactiveColor{192, 160, 160, 160};

    // (x, y): the start/end view's top-left corner. Reads nothing of the
    // plug-in; the builder hides it.
    IWMLoopEditControl(IPlugBase* plug, EngineView& engine, int slot, int x, int y, const IBitmap& bitmap);

    // The knobs' callback: opens the panel's loop editor on the view of
    // parameter `index` (start, end, loop start or end) when the panel has
    // its five display controls.
    static void SelectLoopMarker(SlotPanel& panel, int slot, int index);

    void SetView(int view) { mView = view; }
    int View() const { return mView; }
    // Places and shows the control for its view and takes the slot's sample
    // (hold the plug-in lock).
    void Layout();

    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;
    void OnMouseWheel(int x, int y, const IMouseMod& mod, int notches) override;

    // Moves the point of a window (0 left, 1 right) by `step` samples at the
    // host rate and sends it; nothing without a sample of 2 frames or more
    // (hold the plug-in lock).
    void Nudge(int step, int window);

    const IRECT& CloseBox() const { return mCloseBox; }
    const IRECT& Button(int window, int i) const { return mButtons[window][i]; }
    const std::string& LeftName() const { return mTexts[0]; }
    const std::string& LeftValue() const { return mTexts[1]; }
    const std::string& RightValue() const { return mTexts[3]; }
    // First sample index of each window at the last paint's state.
    long long WindowStart(int window) const { return mWindowStart[window]; }

private:
    static constexpr int kSteps[4] = {-10, -1, 1, 10};
    enum Point { kStart, kEnd, kLoopStart, kLoopEnd, kPoints };

    void Place();
    int ParamOf(int point) const;
    double Sample(long long j) const;
    void DrawWindow(IDrawContext& g, long long first, int dx, const IColor& color) const;

    EngineView& mEngine;
    int mSlot;
    int mView = kStartView;
    int mOriginX, mOriginY;
    IBitmap mBitmap;
    SlotSampleView mSample;
    double mValues[kPoints] = {};
    IRECT mTextRects[4];
    IRECT mCloseBox;
    IRECT mButtons[2][4];
    IText mActive;
    IText mInactive;
    // What the last TakeDrawState found: texts, their styles, the windows.
    std::string mTexts[4];
    bool mLeftActive = true;
    bool mRightActive = false;
    long long mWindowStart[2] = {};
    bool mDrawable = false;
};
