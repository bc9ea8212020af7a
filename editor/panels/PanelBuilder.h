// What a module type's panel builder works with: the panel area of one
// position (x .. x + 128, y .. y + 300), the slot's first parameter and
// master flag, and the operations that create and register its controls.
// A panel is a layout table (editor/panels/layouts/) that Build walks;
// positions there are relative to the panel's top-left corner.
//
// Builders run inside the panel rebuild on the editor's thread, WITHOUT the
// plug-in lock: the controls they make join the editor later, in one swap
// under the lock. So a builder (and every control constructor) reads nothing
// of the engine: no parameter record, descriptor or module; what a control
// shows of them it takes in BindToPlug and TakeDrawState (IControl.h).
#pragma once

#include "editor/BitmapTable.h"
#include "editor/panels/layouts/PanelLayoutTable.h"
#include "framework/graphics/IRECT.h"

class EditorServices;
class EngineView;
class IControl;
class IGraphics;
class IPlugBase;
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
    EditorServices& Services() const { return mServices; }

    // Builds the panel from its layout table: the background, then each
    // entry in order, attached plainly, registered as the display control of
    // its index, or registered as the highlight frame of its output (LEDs
    // start hidden until the module's first display refresh). `custom`
    // makes the table's type-specific controls (unattached).
    using CustomControlFn = IControl* (*)(PanelBuilder& builder, const panels::PanelEntry& entry);
    void Build(const panels::PanelLayoutTable& layout, CustomControlFn custom = nullptr);

    // Adds a plain control to the panel at once, ahead of the entry being
    // made: the drawn parts a type-specific control keeps below itself.
    void AddPlain(IControl* control);
    // An entry's parameter index and its rectangle in the editor.
    int Param(const panels::PanelEntry& entry) const;
    IRECT Rect(const panels::PanelEntry& entry) const;

private:
    void AddBackground(int bitmap);
    // The control of a non-frame entry, unattached.
    IControl* Make(const panels::PanelEntry& entry, CustomControlFn custom);
    void AddHiliteFrame(const panels::PanelEntry& entry);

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
