// The editor's knob: a 65-frame knob strip with the parameter's value text
// below it, which a module may replace by a text of its own. Vertical drag
// with gearing 4 (40 with Shift or Ctrl), wheel steps, double click to the
// default; a right click does nothing.
#pragma once

#include <string>

#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IKnobControl.h"
#include "framework/graphics/IText.h"

class IWMKnobMultiControlText : public IKnobControl {
public:
    static constexpr int kOverrideTextSize = 24;
    static constexpr double kDefaultWheelStep = 0.001;

    // (x, y): the knob picture's top-left corner. With the wheel-step flag the
    // wheel moves by the parameter's step, else by 0.001 (times 10 without
    // Shift or Ctrl).
    IWMKnobMultiControlText(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap,
                            bool wheelStepFromParam = false);

    void BindToPlug() override;
    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseWheel(int x, int y, const IMouseMod& mod, int notches) override;

    // Written by a module's display refresh (editor thread); an empty text
    // brings the value text back.
    void SetOverrideText(const char* text);
    const char* OverrideText() const { return mOverrideText; }
    // The text to draw under the knob, read now (hold the plug-in lock).
    std::string ValueText() const;

    const IRECT& KnobRECT() const { return mKnobRECT; }
    const IRECT& TextRECT() const { return mTextRECT; }
    double WheelStep() const { return mWheelStep; }
    int Frame() const;

protected:
    IRECT mTextRECT;
    IRECT mKnobRECT;
    IBitmap mBitmap;
    double mWheelStep;
    bool mWheelStepFromParam;
    char mOverrideText[kOverrideTextSize] = {};
    std::string mShownText;
    IText mText;
};
