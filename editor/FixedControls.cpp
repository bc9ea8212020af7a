/*
 * Appends the master section's controls and one module header per slot to the editor's control
 * list, and records in `fixed` the ones the editor and engine reach later. Each control is made
 * with new and passed through `add`, which attaches it and hands the same pointer back. The `knob`
 * and `selector` helpers share the common bitmaps and arguments. The order is the list order: the
 * editor reads NControls right after this call as its fixed count, and its input gate lets any
 * control below that index take input even while a panel rebuild is pending.
 */
#include "editor/FixedControls.h"

#include "core/EngineView.h"
#include "editor/BitmapTable.h"
#include "editor/controls/IWMDigitsPopUpMenu.h"
#include "editor/controls/IWMDroneControl.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMModuleSelector.h"
#include "editor/controls/IWMSourcesMenuControl.h"
#include "editor/controls/IWMSwitchControl.h"
#include "editor/controls/IWMSwitchMidiLearn.h"
#include "editor/controls/IWMUtilityKick.h"
#include "editor/menus/MenuControls.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ITextControl.h"

using namespace editor;

void BuildFixedControls(IGraphics& graphics, EngineView& engine, EditorServices& services, FixedControls& fixed)
{
    IPlugBase* plug = graphics.GetPlug();
    // Returns the control with the type it was made with, so the result can be stored in a typed
    // field of `fixed` without a cast.
    auto add = [&graphics](auto* control) {
        graphics.AttachControl(control);
        return control;
    };
    auto knob = [&](int param, int x, int y) {
        add(new IWMKnobMultiControlText(plug, x, y, param, TableBitmap(kBitmapKnob), false));
    };
    // Audio source menus for one output side; `master` is true only for the master output pair and
    // false for the Voices Sum pair.
    auto selector = [&](int param, int x, int y, bool master) {
        return add(new IWMSourcesMenuControl(plug, engine, services, x, y, param, kSignalAudio, master,
                                             TableBitmap(kBitmapButtonOutput)));
    };

    fixed.programDisplay = add(MakePresetMenu(graphics, engine, IRECT(40, 58, 64, 74), IRECT(16, 98, 240, 114)));
    add(new IWMUtilityKick(plug, engine, 16, 55, kControlPreviousProgram, TableBitmap(kBitmapPrev)));
    add(new IWMUtilityKick(plug, engine, 66, 55, kControlNextProgram, TableBitmap(kBitmapNext)));
    add(MakeOptionMenu(graphics, engine, kControlOptionsMenu, IRECT(136, 55, 184, 75)));
    fixed.learnButton =
        add(new IWMSwitchMidiLearn(plug, engine, 191, 54, kControlMidiLearn, TableBitmap(kBitmapLearn)));
    // The version label is the only plain text control here; `fit` and the middle alignment are
    // set on the style before it is copied into the control.
    IText versionStyle(12, IColor(128, 255, 255, 255), "Arial", IText::kStyleNormal, IText::kAlignNear);
    versionStyle.fit = true;
    versionStyle.valign = IText::kVAlignMiddle;
    fixed.versionLabel = add(new ITextControl(plug, IRECT(94, 60, 134, 72), versionStyle, engine.VersionLabel()));
    knob(kParamPBRange, 16, 140);
    knob(kParamPortamento, 68, 140);
    fixed.portaLegato = add(new IWMSwitchControl(plug, 110, 146, kParamPortaLegato, TableBitmap(kBitmapSwitchOrange)));
    fixed.customTuning = add(MakeCustomTuningControl(graphics, engine, 143, 149));
    add(MakeOptionMenu(graphics, engine, kControlTuningMenu, IRECT(144, 167, 176, 181)));
    add(MakeMidiSourcesControl(graphics, engine, IRECT(207, 149, 241, 181)));
    add(new IWMDigitsPopUpMenu(plug, &graphics, IRECT(19, 212, 43, 228)));
    add(new IWMSwitchControl(plug, 14, 278, kParamOutTrigger, TableBitmap(kBitmapSwitchOrange)));
    knob(kParamVolume, 144, 208);
    fixed.voicesSumLeft = selector(kParamVoicesSumLeft, 80, 208, false);
    fixed.voicesSumRight = selector(kParamVoicesSumRight, 80, 236, false);
    knob(kParamOutAttack, 40, 272);
    knob(kParamOutDecay, 96, 272);
    knob(kParamOutSustain, 152, 272);
    knob(kParamOutRelease, 208, 272);
    fixed.masterOutLeft = selector(kParamMasterOutLeft, 208, 208, true);
    fixed.masterOutRight = selector(kParamMasterOutRight, 208, 236, true);
    fixed.drone = add(new IWMDroneControl(plug, engine, 16, 234, TableBitmap(kBitmapButtonRed)));
    fixed.drone->SetKey(-1);
    // Header i is made for slot i and stored at index i, so `headers` can be looked up by slot
    // number.
    for (int i = 0; i < kNumSlots; ++i)
        fixed.headers[static_cast<std::size_t>(i)] = add(new IWMModuleSelector(
            plug, engine, services, i, TableBitmap(kBitmapMasterOn), TableBitmap(kBitmapMasterHead)));
    // The two highlight frames come last, so they lie above every earlier fixed control in the
    // list; HiliteSource shows them and HideHiliteFrames hides them.
    fixed.voicesSumFrame = add(new IWMHilitControl(plug, IRECT(0, 192, 128, 256), IColor(64, 64, 160, 255)));
    fixed.midiSourcesFrame = add(new IWMHilitControl(plug, IRECT(196, 124, 252, 188), IColor(64, 255, 255, 0)));
}
