// What a module type's panel builder works with: the panel area of one
// position (x .. x + 128, y .. y + 300), the slot's first parameter and
// master flag, and the operations that create and register its controls.
// Positions passed to the helpers are relative to the panel's top-left
// corner; parameter indices are absolute (P(block) or Extra(k)).
//
// Builders run inside the panel rebuild on the editor's thread, WITHOUT the
// plug-in lock: the controls they make join the editor later, in one swap
// under the lock. So a builder (and every control constructor) reads nothing
// of the engine: no parameter record, descriptor or module; what a control
// shows of them it takes in BindToPlug and TakeDrawState (IControl.h).
#pragma once

#include "editor/BitmapTable.h"
#include "framework/graphics/IColor.h"
#include "framework/graphics/IRECT.h"

class EditorServices;
class EngineView;
class IControl;
class IGraphics;
class IPlugBase;
class IWMHilitControl;
class IWMKnobMultiControlText;
class IWMPopUpMenuControl;
class IWMSourcesMenuControl;
class IWMSwitchControl;
class SlotPanel;
struct PanelStage;

class PanelBuilder {
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 300;

    // The controls go to the stage, the registrations to the stage's panel of
    // the slot, which is marked as built for `type`.
    PanelBuilder(IGraphics& graphics, EngineView& engine, EditorServices& services, PanelStage& stage, int slot,
                 int type, bool master, int x, int y);

    int X() const { return mX; }
    int Y() const { return mY; }
    int Slot() const { return mSlot; }
    int Type() const { return mType; }
    bool Master() const { return mMaster; }
    // Parameter index of block parameter `block` (0..15) and of the slot's
    // extra parameter k.
    int P(int block) const;
    int Extra(int k) const;
    IPlugBase* Plug() const;
    // For controls to keep; nothing is read through it while building.
    EngineView& Engine() const { return mEngine; }
    IGraphics& Graphics() const { return mGraphics; }

    // Plain controls, attached in the order of the calls.
    IControl* Background(int bitmap);
    IWMKnobMultiControlText* Knob(int param, int dx, int dy, int bitmap = editor::kBitmapKnob, bool wheelStep = false);
    // A source selector in the slot's list (master list for a master slot).
    IWMSourcesMenuControl* Selector(int param, int dx, int dy, int kind, int bitmap);
    // An enum menu, text only (bitmap 0) or on a two-frame button.
    IWMPopUpMenuControl* Menu(int param, int dx, int dy, int bitmap = 0, bool lit = false);
    IWMSwitchControl* Switch(int param, int dx, int dy, int bitmap);
    // An LED (bitmap 7), registered as the next display control. Hidden until
    // the module's first display refresh shows it.
    IControl* Led(int dx, int dy);
    template <typename T>
    T* Add(T* control)
    {
        Attach(control);
        return control;
    }

    // A display control: registered in the slot's display list (its index
    // there is what the module's UpdateDisplay uses), then attached.
    template <typename T>
    T* AddPanelControl(T* control)
    {
        Register(control);
        return control;
    }
    // A highlight frame for the next output of this kind, over the part of
    // the panel that belongs to it (relative rectangle); hidden.
    IWMHilitControl* AddHiliteFrame(const IRECT& relative, int kind);
    // The frame over the whole panel inset by one pixel.
    static constexpr IRECT kWholePanel{1, 1, 127, 299};

private:
    void Attach(IControl* control);
    void Register(IControl* control);

    IGraphics& mGraphics;
    EngineView& mEngine;
    EditorServices& mServices;
    PanelStage& mStage;
    SlotPanel& mPanel;
    int mSlot;
    int mType;
    bool mMaster;
    int mX;
    int mY;
};
