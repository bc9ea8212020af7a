/*
 * Shows the voice count as two digits cut from the digit strip, and opens the parameter's value
 * prompt on any press. TakeDrawState copies the count while the lock is held, and Draw paints only
 * that copy. The count is looked up in kVoiceCounts, indexed by the parameter's plain value.
 */
#include "editor/controls/IWMDigitsPopUpMenu.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/IGraphics.h"

IWMDigitsPopUpMenu::IWMDigitsPopUpMenu(IPlugBase* plug, IGraphics* graphics, const IRECT& rect)
    : IControl(plug, rect, kVoicesParam), mTensX(rect.L + 2), mUnitsX(rect.L + (rect.R - rect.L) / 2)
{
    if (graphics)
        mDigits = graphics->LoadIBitmap(kDigitsBitmap, "resources/img/digits.png", 10);
}

void IWMDigitsPopUpMenu::BindToPlug()
{
    if (const IParameter* p = GetParam())
        mValue = p->GetNormalized();
}

void IWMDigitsPopUpMenu::TakeDrawState()
{
    mShownCount = VoiceCount();
}

int IWMDigitsPopUpMenu::VoiceCount() const
{
    const IParameter* p = GetParam();
    const double v = p ? p->Value() : 0.0;
    // A value outside the table shows its nearest end, never memory past it.
    const int idx = std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, 0.0, 11.0));
    return kVoiceCounts[idx];
}

IRECT IWMDigitsPopUpMenu::TensRECT() const
{
    return IRECT(mTensX, mRECT.T, mTensX + mDigits.FrameWidth(), mRECT.T + mDigits.FrameHeight());
}

IRECT IWMDigitsPopUpMenu::UnitsRECT() const
{
    return IRECT(mUnitsX, mRECT.T, mUnitsX + mDigits.FrameWidth(), mRECT.T + mDigits.FrameHeight());
}

void IWMDigitsPopUpMenu::Draw(IDrawContext& g)
{
    const int v = mShownCount;
    // Strip frames are numbered from 1, so digit d is frame d + 1; for 24 voices the tens place
    // draws frame 3 and the units place frame 5.
    g.DrawBitmap(mDigits, TensRECT(), (v / 10) % 10 + 1, mBlendWeight);
    g.DrawBitmap(mDigits, UnitsRECT(), v % 10 + 1, mBlendWeight);
}

void IWMDigitsPopUpMenu::OnMouseDown(int, int, const IMouseMod&)
{
    PromptUserInput();
}
