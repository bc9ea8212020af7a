// A column of sixteen step buttons editing one Beat Seq. line's 16-bit step
// pattern, held in one integer parameter (bit i = step i + 1). The buttons
// only draw: the column lies above them in the control list and takes the
// clicks, and whenever it is redrawn (after every change of the pattern) it
// sets their values from the parameter first.
#pragma once

#include <array>
#include <memory>

#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"

class IWMSwitchControl;

class IWMBeatStepControl : public IControl {
public:
    static constexpr int kSteps = 16;
    static constexpr int kPitch = 13; // pixels from one button to the next
    static constexpr int kWidth = 26;
    static constexpr int kHeight = 210;

    // (x, y): the column's top-left corner; button i at (x, y + 13i) shows
    // `bar` for steps 1, 5, 9 and 13 and `normal` for the others.
    IWMBeatStepControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& normal, const IBitmap& bar);
    ~IWMBeatStepControl() override;

    // Hands button i to the caller, which attaches it before the column (the
    // column keeps a reference only). Each button is released once.
    IControl* ReleaseButton(int i);
    IWMSwitchControl* Button(int i) const { return mButtons[static_cast<std::size_t>(i)]; }

    void BindToPlug() override;
    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;
    void ValueFromPlug(double value) override;

    // The step a click at height y (editor coordinates) toggles, or -1 below
    // the last button.
    int StepAt(int y) const;
    // The pattern with step i toggled; a cleared step also drops the bits
    // above the sixteen steps.
    static int Toggled(int mask, int step);

private:
    void ShowMask(int mask);

    std::array<IWMSwitchControl*, kSteps> mButtons{};
    std::array<std::unique_ptr<IWMSwitchControl>, kSteps> mOwned;
};
