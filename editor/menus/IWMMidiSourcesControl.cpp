/*
 * A button that assigns a controller number to each MIDI source through a nested popup menu and
 * draws On or Off. Per source the menu holds an "Off" item followed by range submenus of 30
 * controller names each; SourceMenuChosen maps the chosen item path back to a source index and a
 * controller number. The sources' controllers are read and written under the engine's lock, and a
 * choice is applied only through the engine's OnProgram check against the program that was live
 * when the menu opened.
 */
#include "editor/menus/IWMMidiSourcesControl.h"

#include <memory>
#include <string>

#include "core/EngineView.h"
#include "editor/controls/ButtonText.h"
#include "editor/controls/ProgramChangedBox.h"
#include "editor/menus/ControllerNames.h"
#include "framework/graphics/IGraphics.h"

namespace {

IRECT BitmapRect(const IRECT& rect, const IBitmap& bitmap)
{
    // Only a bitmap-frame-sized rectangle is drawn, anchored at the control's top-left corner.
    return IRECT(rect.L, rect.T, rect.L + bitmap.FrameWidth(), rect.T + bitmap.FrameHeight());
}

std::string ThreeDigits(int n)
{
    const std::string digits = std::to_string(n);
    // Pads to three digits with leading zeros: 7 gives "007", 119 stays "119"; a longer number is
    // left unchanged.
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

} // namespace

IWMMidiSourcesControl::IWMMidiSourcesControl(IPlugBase* plug, EngineView& engine, const IRECT& rect,
                                             const IBitmap& bitmap)
    : IControl(plug, rect, kControlId), mEngine(engine), mBitmap(bitmap), mDrawRECT(BitmapRect(rect, bitmap)),
      mText(12, IColor(192, 255, 255, 255))
{
    mTextRECT = mDrawRECT;
    mTextRECT.T += 4;
    mText.fit = true;
    mText.valign = IText::kVAlignMiddle;
}

bool IWMMidiSourcesControl::AnyAssigned() const
{
    IMutexLock lock(mEngine.Lock());
    for (int i = 0; i < kNumMidiSources; ++i)
        if (editor::ControllerName(mEngine.MidiSourceController(i)))
            return true;
    return false;
}

void IWMMidiSourcesControl::TakeDrawState()
{
    mShownOn = AnyAssigned();
}

void IWMMidiSourcesControl::Draw(IDrawContext& g)
{
    g.DrawBitmap(mBitmap, mDrawRECT, mShownOn ? 2 : 1, mBlendWeight);
    g.DrawText(mText, mShownOn ? "On" : "Off", editor::ButtonTextRect(mTextRECT));
}

IPopupMenu IWMMidiSourcesControl::BuildSourceMenu() const
{
    IMutexLock lock(mEngine.Lock());
    IPopupMenu menu;
    for (int i = 0; i < kNumMidiSources; ++i) {
        const int c = mEngine.MidiSourceController(i);
        // A number no controller has (from a state) shows as unassigned.
        const char* current = editor::ControllerName(c);
        auto sub = std::make_shared<IPopupMenu>();
        // "Off" is ticked whenever the current number has no name, which covers the -1 written for
        // an unassigned source.
        sub->AddItem("Off", current ? IPopupMenu::kNoFlags : IPopupMenu::kChecked);
        // With 120 names and 30 per range this makes four ranges, "000 - 029" to "090 - 119";
        // range r becomes item r + 1 of the source's submenu, after "Off".
        for (int first = 0; first < editor::kNumControllerNames; first += kControllersPerRange) {
            const int last = first + kControllersPerRange - 1;
            auto range = std::make_shared<IPopupMenu>();
            for (int n = first; n <= last; ++n)
                range->AddItem(editor::ControllerName(n),
                               current && n == c ? IPopupMenu::kChecked : IPopupMenu::kNoFlags, n);
            sub->AddSubmenu(ThreeDigits(first) + " - " + ThreeDigits(last), range);
        }
        std::string text = "MIDI Source " + std::to_string(i + 1);
        if (current)
            text += std::string(" [") + current + "]";
        menu.AddSubmenu(text, sub);
    }
    return menu;
}

void IWMMidiSourcesControl::OnMouseDown(int, int, const IMouseMod&)
{
    if (!GetGUI())
        return;
    // The controller numbers belong to the program: a choice made after the
    // host changed it is not applied.
    const ProgramStamp asked = mEngine.LiveProgram();
    GetGUI()->PopupMenu(this, BuildSourceMenu(), mRECT, [this, asked](const IPopupMenuResult& r) {
        if (!r.chosen)
            return;
        bool chosen = false;
        // OnProgram runs the lambda only while the asked program is still live; false shows the
        // program-changed box instead, and a successful choice only redraws.
        if (!mEngine.OnProgram(asked, [&] { chosen = SourceMenuChosen(r.path); }) && GetGUI())
            editor::ShowProgramChangedBox(*GetGUI());
        else if (chosen)
            Redraw();
    });
}

bool IWMMidiSourcesControl::SourceMenuChosen(const std::vector<int>& path)
{
    // path[0] is the source's index in the top menu; a one-element path, a click on a source's own
    // title, changes nothing.
    if (path.size() < 2 || path[0] < 0 || path[0] >= kNumMidiSources)
        return false;
    int controller;
    if (path.size() == 2 && path[1] == 0) {
        controller = -1;
    } else if (path.size() == 3 && path[1] >= 1 && path[2] >= 0 && path[2] < kControllersPerRange) {
        // Item 0 of the source's submenu is "Off", hence the minus one: path {3, 2, 5} is source
        // index 3, second range, controller (2 - 1) * 30 + 5 = 35.
        controller = (path[1] - 1) * kControllersPerRange + path[2];
        // path[1] has no upper bound above, so a fifth range would give 120 and up; numbers
        // without a name are refused here.
        if (!editor::ControllerName(controller))
            return false;
    } else {
        return false;
    }
    // Written under the lock, which the audio thread holds while it reads it.
    mEngine.SetMidiSourceController(path[0], controller);
    return true;
}
