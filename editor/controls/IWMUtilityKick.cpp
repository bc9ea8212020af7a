#include "editor/controls/IWMUtilityKick.h"

IWMUtilityKick::IWMUtilityKick(IPlugBase* plug, EditorEngine* engine, int x, int y, int id, const IBitmap& bitmap)
    : IContactControl(plug, x, y, id, bitmap), mEngine(engine)
{
}

void IWMUtilityKick::OnMouseUp(int, int, const IMouseMod&)
{
    mValue = 0.0;
    Redraw();
    if (!mEngine || (mParamIdx != kPreviousProgram && mParamIdx != kNextProgram))
        return;
    int program;
    {
        IMutexLock lock(mPlug->Mutex());
        const int n = mPlug->NPresets();
        if (n <= 0)
            return;
        const int current = mPlug->GetCurrentPresetIdx();
        if (mParamIdx == kPreviousProgram)
            program = current <= 0 ? n - 1 : current - 1;
        else
            program = current >= n - 1 ? 0 : current + 1;
    }
    mEngine->SelectProgram(program);
}
