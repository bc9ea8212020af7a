/*
 * A switch on the custom-tuning parameter that also draws the parameter's display text over its
 * bitmap and names the engine's current tuning in its tooltip. TakeDrawState copies the text out
 * of the engine, so Draw reads only that copy; presses pass to the base switch only while the
 * engine's tuning name differs, case-insensitively, from the equal tuning.
 */
#include "editor/menus/IWMCustomTuningControl.h"

#include "core/EngineView.h"
#include "editor/controls/ButtonText.h"
#include "platform/Text.h"
#include "framework/graphics/IDrawContext.h"

namespace {

constexpr const char* kEqualTuning = "Equal (Standard)";

} // namespace

IWMCustomTuningControl::IWMCustomTuningControl(IPlugBase* plug, EngineView& engine, int x, int y, const IBitmap& bitmap)
    : IWMSwitchControl(plug, x, y, kParamCustomTuning, bitmap), mEngine(engine), mText(12, IColor(192, 255, 255, 255))
{
    mTextRECT = mRECT;
    // The text area starts 2 pixels lower without a bitmap, 4 with one.
    mTextRECT.T += bitmap.Empty() ? 2 : 4;
    mText.fit = true;
    mText.valign = IText::kVAlignMiddle;
}

void IWMCustomTuningControl::BindToPlug()
{
    IWMSwitchControl::BindToPlug();
    SetTooltip(mEngine.TuningName());
}

void IWMCustomTuningControl::TakeDrawState()
{
    const IParameter& p = mEngine.Param(kParamCustomTuning);
    char text[IParameter::kDisplayBufferLength] = {};
    // The display text is formatted into a local buffer and kept as a string, so Draw needs
    // nothing from the engine.
    p.ParamDisplayText(p.Value(), false, text, true);
    mShownText = text;
}

void IWMCustomTuningControl::Draw(IDrawContext& g)
{
    IWMSwitchControl::Draw(g);
    if (!mShownText.empty())
        g.DrawText(mText, mShownText, mBitmap.Empty() ? mTextRECT : editor::ButtonTextRect(mTextRECT));
}

void IWMCustomTuningControl::OnMouseDown(int x, int y, const IMouseMod& mod)
{
    // Equal temperament has nothing to switch to.
    if (text::EqualsNoCase(mEngine.TuningName(), kEqualTuning))
        return;
    IWMSwitchControl::OnMouseDown(x, y, mod);
}

void IWMCustomTuningControl::OnMouseOver(int, int, const IMouseMod&)
{
    // The tooltip is set again on each hover because the loaded tuning can change after BindToPlug
    // set it.
    SetTooltip(mEngine.TuningName());
}
