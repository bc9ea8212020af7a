#include "editor/controls/IWMBeatStepControl.h"

#include <algorithm>

#include "editor/controls/IWMSwitchControl.h"
#include "framework/IParameter.h"

IWMBeatStepControl::IWMBeatStepControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& normal,
                                       const IBitmap& bar)
    : IControl(plug, IRECT(x, y, x + kWidth, y + kHeight), paramIdx)
{
    mDblAsSingleClick = true; // the second click of a double click toggles again
    for (int i = 0; i < kSteps; ++i) {
        auto button = std::make_unique<IWMSwitchControl>(plug, x, y + kPitch * i, -1, i % 4 == 0 ? bar : normal);
        // Buttons 18 pixels high at a 13-pixel pitch overlap; the column
        // alone decides which step a click means.
        button->SetTargetRECT(IRECT());
        mButtons[static_cast<std::size_t>(i)] = button.get();
        mOwned[static_cast<std::size_t>(i)] = std::move(button);
    }
}

IWMBeatStepControl::~IWMBeatStepControl() = default;

IControl* IWMBeatStepControl::ReleaseButton(int i)
{
    return mOwned[static_cast<std::size_t>(i)].release();
}

void IWMBeatStepControl::BindToPlug()
{
    if (const IParameter* p = GetParam()) {
        mValue = p->GetNormalized();
        ShowMask(p->Int());
    }
}

void IWMBeatStepControl::TakeDrawState()
{
    // The buttons lie inside the column's rectangle, so they are repainted
    // with it in this same pass.
    if (const IParameter* p = GetParam())
        ShowMask(p->Int());
}

void IWMBeatStepControl::Draw(IDrawContext&) {}

void IWMBeatStepControl::ValueFromPlug(double value)
{
    IControl::ValueFromPlug(value);
    MarkDirty(); // automation: the buttons follow before the next paint
}

int IWMBeatStepControl::StepAt(int y) const
{
    const int i = (y - mRECT.T) / kPitch;
    return y >= mRECT.T && i < kSteps ? i : -1;
}

int IWMBeatStepControl::Toggled(int mask, int step)
{
    const int bit = 1 << step;
    return (mask & bit) ? mask & (0xFFFF - bit) : mask | bit;
}

void IWMBeatStepControl::OnMouseDown(int, int y, const IMouseMod&)
{
    const int step = StepAt(y);
    IParameter* p = GetParam();
    if (step < 0 || !p)
        return;
    // From the pattern itself, not from what the button last showed.
    const int mask = Toggled(p->Int(), step);
    mButtons[static_cast<std::size_t>(step)]->SetValue((mask >> step) & 1);
    mButtons[static_cast<std::size_t>(step)]->Redraw();
    mValue = p->ParamNormalized(std::clamp(static_cast<double>(mask), p->GetMin(), p->GetMax()));
    SendUserEdit();
}

void IWMBeatStepControl::ShowMask(int mask)
{
    for (int i = 0; i < kSteps; ++i)
        mButtons[static_cast<std::size_t>(i)]->SetValue((mask >> i) & 1);
}
