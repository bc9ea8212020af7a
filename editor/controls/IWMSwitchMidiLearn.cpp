/*
 * A left press steps the switch and tells the engine whether learning is armed and whether it is
 * in unlearn mode. A right press, only while the switch is off, flips the mode and swaps the
 * picture.
 */
#include "editor/controls/IWMSwitchMidiLearn.h"

#include "core/EngineView.h"
#include "framework/graphics/IGraphics.h"

IWMSwitchMidiLearn::IWMSwitchMidiLearn(IPlugBase* plug, EngineView& engine, int x, int y, int id,
                                       const IBitmap& learnBitmap)
    : ISwitchControl(plug, x, y, id, learnBitmap), mEngine(engine)
{
}

void IWMSwitchMidiLearn::OnMouseDown(int, int, const IMouseMod& mod)
{
    if (mod.L) {
        SwitchStep();
        // The second argument is true in unlearn mode.
        mEngine.ArmMidiLearn(mValue > 0.0, !mLearnMode);
        return;
    }
    if (mod.R && mValue == 0.0) {
        mLearnMode = !mLearnMode;
        const int id = mLearnMode ? kLearnBitmap : kUnlearnBitmap;
        const char* name = mLearnMode ? "resources/img/learn.png" : "resources/img/unlearn.png";
        const IBitmap picture = GetGUI() ? GetGUI()->LoadIBitmap(id, name, 2) : IBitmap();
        // If the picture fails to load, the old bitmap stays even though the mode has flipped.
        if (!picture.Empty())
            mBitmap = picture;
        Redraw();
    }
}
