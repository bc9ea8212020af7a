/*
 * Drives one header above a panel position. TakeDrawState reads which slot the position currently
 * shows. The press, drag, release and capture-lost handlers share the drop position and button
 * state: a left drag that starts on the name ends in a move or route request, and a plain click
 * opens a menu or toggles an Empty slot's master flag. Menus and their context are built under the
 * engine lock and shown without it. A chosen item is posted only if the context taken again at
 * that moment still matches. Every change goes out through Post.
 */
#include "editor/controls/IWMModuleSelector.h"

#include <cstdio>

#include "core/EngineView.h"
#include "core/GuiRequest.h"
#include "core/ModuleCatalog.h"
#include "core/ModuleDescriptor.h"
#include "editor/EditorServices.h"
#include "editor/controls/IWMInfoArea.h"
#include "editor/controls/ProgramChangedBox.h"
#include "framework/graphics/IGraphics.h"

namespace {

constexpr int kEditorWidth = 1280;
constexpr int kEditorHeight = 650;
constexpr int kUpperRowPositions = 8;

} // namespace

IRECT IWMModuleSelector::HeaderRECT(int position)
{
    const bool upper = position < kUpperRowPositions;
    // Upper-row positions start two header widths in, so position 0 is at x 256 and position 7 at
    // 1152. Lower-row position 8 is at x 0 and position 17 at 1152, with y 326.
    const int x = upper ? kWidth * (position + 2) : kWidth * (position - kUpperRowPositions);
    const int y = upper ? 0 : 326;
    return IRECT(x, y, x + kWidth, y + kHeight);
}

int IWMModuleSelector::DropPositionAt(int x, int y)
{
    if (x < 0 || y < 0 || x >= kEditorWidth || y >= kEditorHeight)
        return kDropOutside;
    // In the lower row, x 300 gives 2 + 8 = 10. In the upper row, x 300 gives 0 and x 100 gives
    // −2. A result of −1 equals kDropOutside, and both −1 and −2 lead to routing on release.
    if (y > 324)
        return x / kWidth + kUpperRowPositions;
    // The upper row's positions lie at x 256..1279; the master section gives
    // -2 and -1.
    return x / kWidth - 2;
}

IWMModuleSelector::IWMModuleSelector(IPlugBase* plug, EngineView& engine, EditorServices& services, int position,
                                     const IBitmap& masterOn, const IBitmap& masterHead)
    : IControl(plug, HeaderRECT(position), -1), mEngine(engine), mServices(services), mMasterOn(masterOn),
      mMasterHead(masterHead), mPosition(position),
      mText(14, IColor(192, 255, 255, 255), "Arial", IText::kStyleBold, IText::kAlignCenter)
{
    mText.fit = true;
    const IRECT& r = mRECT;
    // The master sign sits 2 pixels in and 5 down, sized by the bitmap's frame.
    mMasterRECT = IRECT(r.L + 2, r.T + 5, r.L + 2 + masterOn.FrameWidth(), r.T + 5 + masterOn.FrameHeight());
    // The name area starts 16 pixels in, clear of the master sign.
    mTypeRECT = IRECT(r.L + 16, r.T, r.R, r.B);
    mTextRECT = IRECT(r.L, r.T + 6, r.R, r.B);
}

void IWMModuleSelector::TakeDrawState()
{
    // The header shows whatever slot sits at its position now.
    const ModuleDescriptor& d = mEngine.Descriptor(mEngine.PanelOrder(mPosition));
    mShownMaster = d.master != 0;
    mShownName = d.longName;
}

void IWMModuleSelector::Draw(IDrawContext& g)
{
    if (mShownMaster) {
        g.DrawBitmap(mMasterOn, mMasterRECT, 1, mBlendWeight);
        g.DrawBitmap(mMasterHead, mRECT, 1, mBlendWeight);
    }
    g.DrawText(mText, mShownName, NameRECT());
}

IRECT IWMModuleSelector::NameRECT() const
{
    // Centred like the text rectangle, clear of the master box on the left
    // and as far from the right edge.
    const int inset = mTypeRECT.L - mRECT.L;
    // The inset is 16, so a header at 256..384 fits its name into 272..368.
    return IRECT(mTextRECT.L + inset, mTextRECT.T, mTextRECT.R - inset, mTextRECT.B);
}

void IWMModuleSelector::HideInfoArea()
{
    // The info area exists only from the first panel rebuild on.
    if (IWMInfoArea* info = mServices.InfoArea())
        info->HideArea();
}

void IWMModuleSelector::OnMouseDown(int x, int y, const IMouseMod& mod)
{
    // A press outside the name leaves the state idle, so the drag handler ignores it.
    mDropPosition = mTypeRECT.Contains(x, y) ? kDropPressed : kDropIdle;
    mLeftButton = mod.L;
    mRightButton = mod.R;
    // Requests from this press are tied to the program that is live now.
    mPressProgram = mEngine.LiveProgram();
    HideInfoArea();
}

void IWMModuleSelector::OnMouseDrag(int x, int y, int, int, const IMouseMod&)
{
    // Only a left-button drag that started on the name is followed.
    if (!mLeftButton || mDropPosition < kDropPressed)
        return;
    // The drop follows the pointer itself.
    mDropPosition = DropPositionAt(x, y);
    if (IWMInfoArea* info = mServices.InfoArea()) {
        const ModuleDescriptor& d = mEngine.Descriptor(mEngine.PanelOrder(mPosition));
        info->ShowLabel(x, y, d.longName);
    }
}

void IWMModuleSelector::OnMouseUp(int x, int y, const IMouseMod&)
{
    // The state is copied and reset before acting, so the next press starts idle whichever branch
    // runs.
    const int drop = mDropPosition;
    const bool left = mLeftButton;
    const bool right = mRightButton;
    mDropPosition = kDropIdle;
    mLeftButton = mRightButton = false;
    HideInfoArea();
    Redraw();

    // Any target 0..17 posts a move, including the header's own position. A press that never moved
    // stays at −3 and falls through to the click handling.
    if (left && drop >= 0) {
        Post(kRequestMoveSlot, mPosition, drop, mPressProgram);
        return;
    }
    if (left && (drop == kDropOutside || drop == kDropMasterSection)) {
        Post(kRequestRouteOutputs, mPosition, -1, mPressProgram);
        return;
    }
    // A click, judged where the button was released.
    if (mTypeRECT.Contains(x, y)) {
        if (right)
            ShowMoveMenu();
        else
            ShowModuleTypeMenu();
    } else if (mMasterRECT.Contains(x, y)) {
        const int slot = mEngine.PanelOrder(mPosition);
        const ModuleDescriptor& d = mEngine.Descriptor(slot);
        if (d.type == kTypeEmpty)
            // An Empty slot toggles at once.
            Post(kRequestSetMaster, slot, 1 - (d.master ? 1 : 0), mPressProgram);
        else
            ShowVoiceMasterMenu();
    }
}

void IWMModuleSelector::OnMouseCaptureLost()
{
    // Resets as a release would, but posts nothing.
    mDropPosition = kDropIdle;
    mLeftButton = mRightButton = false;
    HideInfoArea();
    Redraw();
}

void IWMModuleSelector::Post(int kind, int slotOrPosition, int argument, const ProgramStamp& asked)
{
    // Posting may prepare module instances, which it does outside the lock:
    // a press or release posts once its mouse call has let the lock go.
    EngineView& engine = mEngine;
    // kind, the numbers and asked are captured by value, so the deferred call does not depend on
    // the caller's stack.
    auto post = [&engine, kind, slotOrPosition, argument, asked] {
        engine.PostRequest(kind, slotOrPosition, argument, &asked);
    };
    // With a GUI the request runs after the input call returns. Without one it runs at once.
    if (GetGUI())
        GetGUI()->AfterInput(post);
    else
        post();
}

IWMModuleSelector::MenuContext IWMModuleSelector::Context() const
{
    const int slot = mEngine.PanelOrder(mPosition);
    const ModuleDescriptor& d = mEngine.Descriptor(slot);
    // Records the generation and the live program so that a late menu answer can be checked
    // against them.
    return MenuContext{slot, d.type, d.master, mServices.PanelGeneration(), mEngine.LiveProgram()};
}

IPopupMenu IWMModuleSelector::VoiceMasterMenu() const
{
    const ModuleDescriptor& d = mEngine.Descriptor(mEngine.PanelOrder(mPosition));
    IPopupMenu menu;
    // Tag 0 selects voice and tag 1 master. The current mode's item is disabled.
    menu.AddItem("Change to Voice Module", d.master ? IPopupMenu::kNoFlags : IPopupMenu::kDisabled, 0);
    menu.AddItem("Change to Master Module", d.master ? IPopupMenu::kDisabled : IPopupMenu::kNoFlags, 1);
    return menu;
}

IPopupMenu IWMModuleSelector::ModuleTypeMenu() const
{
    const ModuleCatalog& catalog = mEngine.Modules();
    const int current = mEngine.Descriptor(mEngine.PanelOrder(mPosition)).type;
    IPopupMenu menu;
    // Empty is a top-level item, and each category after it becomes a submenu.
    menu.AddItem(ModuleCatalog::CategoryName(kCategoryNone), IPopupMenu::kNoFlags, kTypeEmpty);
    for (int category = kCategoryOscillators; category < kNumCategories; ++category) {
        auto sub = std::make_shared<IPopupMenu>();
        for (int type : catalog.CategoryList(category)) {
            // A list entry without a type behind it is left out.
            if (!catalog.Type(type) || type == kTypeEmpty)
                continue;
            // The current type is shown checked and cannot be chosen.
            const int flags = type == current ? (IPopupMenu::kChecked | IPopupMenu::kDisabled) : IPopupMenu::kNoFlags;
            sub->AddItem(catalog.Name(type), flags, type);
        }
        menu.AddSubmenu(ModuleCatalog::CategoryName(category), sub);
    }
    return menu;
}

IPopupMenu IWMModuleSelector::MoveMenu() const
{
    IPopupMenu menu;
    // An Empty slot offers only removal, under tag 0.
    if (mEngine.Descriptor(mEngine.PanelOrder(mPosition)).type == kTypeEmpty) {
        menu.AddItem("Remove Block", IPopupMenu::kNoFlags, 0);
        return menu;
    }
    // One item per position, tagged with the position and naming the slot placed there. snprintf
    // cuts the text at 95 characters.
    for (int i = 0; i < kNumSlots; ++i) {
        char text[96];
        std::snprintf(text, sizeof(text), "Move to position %i (%s)", i,
                      mEngine.Descriptor(mEngine.PanelOrder(i)).longName);
        const int flags = i == mPosition ? (IPopupMenu::kChecked | IPopupMenu::kDisabled) : IPopupMenu::kNoFlags;
        menu.AddItem(text, flags, i);
    }
    return menu;
}

void IWMModuleSelector::ShowVoiceMasterMenu()
{
    IPopupMenu menu;
    MenuContext opened;
    {
        // The lock covers only building the menu and reading its context.
        IMutexLock lock(mEngine.Lock());
        menu = VoiceMasterMenu();
        opened = Context();
    }
    ShowMenu(menu, opened, mMasterRECT, kRequestSetMaster, true);
}

void IWMModuleSelector::ShowModuleTypeMenu()
{
    IPopupMenu menu;
    MenuContext opened;
    {
        IMutexLock lock(mEngine.Lock());
        menu = ModuleTypeMenu();
        opened = Context();
    }
    ShowMenu(menu, opened, mTypeRECT, kRequestChangeType, true);
}

void IWMModuleSelector::ShowMoveMenu()
{
    IPopupMenu menu;
    MenuContext opened;
    {
        IMutexLock lock(mEngine.Lock());
        menu = MoveMenu();
        opened = Context();
    }
    // An Empty slot's move menu posts a remove request instead of a move.
    ShowMenu(menu, opened, mTypeRECT, opened.type == kTypeEmpty ? kRequestRemoveEmpty : kRequestMoveSlot, false);
}

// The menu and its context are read under the lock; the menu is shown
// without it and does not wait for the user, so an open menu never holds it.
void IWMModuleSelector::ShowMenu(const IPopupMenu& menu, const MenuContext& opened, const IRECT& where, int kind,
                                 bool slotRequest)
{
    // Without a GUI no menu opens.
    if (!GetGUI())
        return;
    GetGUI()->PopupMenu(this, menu, where, [this, opened, kind, slotRequest](const IPopupMenuResult& r) {
        // A dismissed menu or a negative tag posts nothing.
        if (!r.chosen || r.tag < 0)
            return;
        bool same;
        {
            IMutexLock lock(mEngine.Lock());
            const MenuContext now = Context();
            // Any change of slot, type, mode, panel generation or program since the menu opened,
            // or a control that no longer accepts input, gives the program-changed box instead.
            same = AcceptsInput() && now.slot == opened.slot && now.type == opened.type &&
                   now.master == opened.master && now.generation == opened.generation && now.program == opened.program;
        }
        if (!same) {
            if (GetGUI())
                editor::ShowProgramChangedBox(*GetGUI());
            return;
        }
        // Remove sends −1. Other requests send the tag: the type, 0 or 1 for the mode, or the
        // target position.
        const int argument = kind == kRequestRemoveEmpty ? -1 : r.tag;
        // Type and master requests name the slot, while move and remove name the header's
        // position.
        Post(kind, slotRequest ? opened.slot : mPosition, argument, opened.program);
    });
}
