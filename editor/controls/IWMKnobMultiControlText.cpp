/*
 * Draws a knob frame chosen from the normalized value, with a text line below it taken from either
 * an override text or the parameter's display. TakeDrawState reads the text into mShownText, so
 * Draw uses only that copy. BindToPlug refreshes the value and the default from the parameter, and
 * also the wheel step when the flag is set. Wheel turns change the normalized value directly and
 * send it as a user edit.
 */
#include "editor/controls/IWMKnobMultiControlText.h"

#include "platform/Text.h"
#include "framework/graphics/IBitmapControl.h"

// The control rectangle is the picture widened by 4 pixels on each side and 16 pixels taller, to
// hold the text row that starts one pixel below the picture.
IWMKnobMultiControlText::IWMKnobMultiControlText(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap& bitmap,
                                                 bool wheelStepFromParam)
    : IKnobControl(plug, IRECT(x - 4, y, x + bitmap.FrameWidth() + 4, y + bitmap.FrameHeight() + 16), paramIdx,
                   kVertical, 4.0),
      mTextRECT(x - 4, y + bitmap.FrameHeight() + 1, x + bitmap.FrameWidth() + 4, y + bitmap.FrameHeight() + 11),
      mKnobRECT(x, y, x + bitmap.FrameWidth(), y + bitmap.FrameHeight()), mBitmap(bitmap),
      mWheelStep(kDefaultWheelStep), mWheelStepFromParam(wheelStepFromParam), mText(14, IColor(160, 255, 255, 192))
{
    mText.fit = true;
    mText.valign = IText::kVAlignMiddle;
    mDisablePrompt = true;
}

void IWMKnobMultiControlText::BindToPlug()
{
    if (const IParameter* p = GetParam()) {
        mValue = p->GetNormalized();
        mDefaultValue = p->GetDefaultNormalized();
        if (mWheelStepFromParam)
            mWheelStep = p->GetStep();
    }
}

int IWMKnobMultiControlText::Frame() const
{
    return IBitmapControl::FrameFor(mValue, mBitmap.N);
}

std::string IWMKnobMultiControlText::ValueText() const
{
    if (mOverrideText[0])
        return mOverrideText;
    const IParameter* p = GetParam();
    if (!p)
        return std::string();
    char buf[IParameter::kDisplayBufferLength] = {};
    p->ParamDisplayText(p->Value(), false, buf, true);
    // The label follows the display text with no space between them, so "440" and "Hz" make
    // "440Hz".
    return std::string(buf) + p->ParamLabelText();
}

void IWMKnobMultiControlText::TakeDrawState()
{
    mShownText = ValueText();
}

void IWMKnobMultiControlText::Draw(IDrawContext& g)
{
    g.DrawBitmap(mBitmap, mKnobRECT, Frame(), mBlendWeight);
    if (!mShownText.empty())
        g.DrawText(mText, mShownText, mTextRECT);
}

void IWMKnobMultiControlText::OnMouseWheel(int, int, const IMouseMod& mod, int notches)
{
    // Without Shift or Ctrl, one notch moves ten steps: with the default 0.001 step, 3 notches add
    // 0.03, or 0.003 with a modifier. The sum is clamped to 0..1 before it is sent.
    mValue += notches * mWheelStep * ((mod.S || mod.C) ? 1.0 : 10.0);
    mValue = Clamp01(mValue);
    SendUserEdit();
}

void IWMKnobMultiControlText::SetOverrideText(const char* text)
{
    const std::string before = mOverrideText;
    text::CopyString(mOverrideText, text ? text : "", sizeof(mOverrideText));
    // Only a changed text asks for a paint, so a display refresh that writes the same text every
    // time does not keep the control dirty.
    if (before != mOverrideText)
        Redraw();
}
