#include "editor/menus/IWMCustomTuningControl.h"

#include "core/EngineView.h"
#include "platform/Text.h"
#include "framework/graphics/IDrawContext.h"

namespace {

constexpr const char* kEqualTuning = "Equal (Standard)";

} // namespace

IWMCustomTuningControl::IWMCustomTuningControl(IPlugBase* plug, EngineView& engine, int x, int y, const IBitmap& bitmap)
    : IWMSwitchControl(plug, x, y, kParamCustomTuning, bitmap), mEngine(engine), mText(12, IColor(192, 255, 255, 255))
{
    mTextRECT = mRECT;
    mTextRECT.T += bitmap.Empty() ? 2 : 4;
    SetTooltip(mEngine.TuningName());
}

void IWMCustomTuningControl::Draw(IDrawContext& g)
{
    IWMSwitchControl::Draw(g);
    const IParameter& p = mEngine.Param(kParamCustomTuning);
    char text[IParameter::kDisplayBufferLength] = {};
    p.ParamDisplayText(p.Value(), false, text, true);
    if (text[0])
        g.DrawText(mText, text, mTextRECT);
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
    SetTooltip(mEngine.TuningName());
}
