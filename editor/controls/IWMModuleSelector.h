// The header above a panel position: the name of the slot placed there and,
// for a master slot, the master pictures. The one place where the user
// changes the patch's structure: a click on the name opens the module type
// menu, a right click the move menu, a click on the master sign switches
// between voice and master, and dragging the name moves the slot or, dropped
// on the master section or outside the editor, routes its outputs. It
// changes nothing itself: each action posts one request that the engine runs
// at its next process call.
#pragma once

#include <string>

#include "core/ProgramStamp.h"
#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IText.h"

class EditorServices;
class EngineView;

class IWMModuleSelector : public IControl {
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 24;
    // Drop positions besides the targets 0..17.
    static constexpr int kDropIdle = -4;
    static constexpr int kDropPressed = -3;
    static constexpr int kDropMasterSection = -2;
    static constexpr int kDropOutside = -1;

    // The header rectangle of a panel position.
    static IRECT HeaderRECT(int position);
    // Where a point drops a dragged header: a position 0..17, -2 over the
    // master section, -1 outside the editor.
    static int DropPositionAt(int x, int y);

    IWMModuleSelector(IPlugBase* plug, EngineView& engine, EditorServices& services, int position,
                      const IBitmap& masterOn, const IBitmap& masterHead);

    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;
    void OnMouseUp(int x, int y, const IMouseMod& mod) override;
    void OnMouseDrag(int x, int y, int dX, int dY, const IMouseMod& mod) override;
    // A drag cut off (the editor closed mid-drag): back to idle, the drag
    // label gone, nothing posted.
    void OnMouseCaptureLost() override;

    void ShowVoiceMasterMenu();
    void ShowModuleTypeMenu();
    void ShowMoveMenu();
    // The menus as they would be shown for the slot now (hold the lock).
    IPopupMenu VoiceMasterMenu() const;
    IPopupMenu ModuleTypeMenu() const;
    IPopupMenu MoveMenu() const;

    int Position() const { return mPosition; }
    const IRECT& MasterRECT() const { return mMasterRECT; }
    const IRECT& TypeRECT() const { return mTypeRECT; }
    const IRECT& TextRECT() const { return mTextRECT; }
    // Where the name is fitted: the text rectangle without the master box's
    // width on either side.
    IRECT NameRECT() const;
    const IText& TextStyle() const { return mText; }

private:
    // What a menu was opened on; its answer applies only to the same slot,
    // type, mode and panel generation.
    struct MenuContext {
        int slot = 0;
        int type = 0;
        int master = 0;
        int generation = 0;
        ProgramStamp program;
    };
    MenuContext Context() const;
    void ShowMenu(const IPopupMenu& menu, const MenuContext& opened, const IRECT& where, int kind, bool slotRequest);
    // A request about the program `asked`.
    void Post(int kind, int slotOrPosition, int argument, const ProgramStamp& asked);
    void HideInfoArea();

    EngineView& mEngine;
    EditorServices& mServices;
    IBitmap mMasterOn;
    IBitmap mMasterHead;
    IRECT mMasterRECT;
    IRECT mTypeRECT;
    IRECT mTextRECT;
    int mPosition;
    int mDropPosition = kDropIdle;
    bool mLeftButton = false;
    bool mRightButton = false;
    ProgramStamp mPressProgram; // the program live at the press
    // The slot at this position, as the last paint took it.
    std::string mShownName;
    bool mShownMaster = false;
    IText mText;
};
