/*
 * On release the button always un-presses. Only the previous-program and next-program ids go on to
 * pick a program.
 */
#include "editor/controls/IWMUtilityKick.h"

#include "core/Constants.h"
#include "core/EngineView.h"
#include "framework/graphics/IGraphics.h"

IWMUtilityKick::IWMUtilityKick(IPlugBase* plug, EngineView& engine, int x, int y, int id, const IBitmap& bitmap)
    : IContactControl(plug, x, y, id, bitmap), mEngine(engine)
{
}

void IWMUtilityKick::OnMouseUp(int, int, const IMouseMod&)
{
    mValue = 0.0;
    Redraw();
    if (mParamIdx != kPreviousProgram && mParamIdx != kNextProgram)
        return;
    const int current = mEngine.CurrentProgram();
    int program;
    if (mParamIdx == kPreviousProgram)
        program = current <= 0 ? kNumPrograms - 1 : current - 1;
    else
        program = current >= kNumPrograms - 1 ? 0 : current + 1;
    EngineView& engine = mEngine;
    if (GetGUI())
        GetGUI()->AfterInput([&engine, program] { engine.SelectProgram(program); });
    else
        engine.SelectProgram(program);
}
