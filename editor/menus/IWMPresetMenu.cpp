/*
 * Shows the engine's current program number and name, lets the user pick a program from a popup
 * menu, and lets the user rename the current program. TakeDrawState copies the number and the
 * shortened name into members, and Draw paints only those members, so drawing never reads the
 * engine. A press on the name records the live program stamp in mRenamed and opens a text entry;
 * TextFromTextEntry later renames through OnProgram with that stamp. A press on the number builds
 * the menu under the engine lock and selects the program that the chosen submenu path points to.
 */
#include "editor/menus/IWMPresetMenu.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/EngineView.h"
#include "editor/controls/ProgramChangedBox.h"
#include "framework/graphics/Fonts.h"
#include "framework/graphics/IGraphics.h"

namespace {

// Pads n with zeros to at least two digits, so 7 gives "07" and 42 gives "42"; larger values keep
// all their digits.
std::string TwoDigits(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

} // namespace

IWMPresetMenu::IWMPresetMenu(IPlugBase* plug, EngineView& engine, const IRECT& numberRect, const IRECT& nameRect)
    : IControl(plug, numberRect.Union(nameRect), -1), mEngine(engine), mNumberRECT(numberRect), mNameRECT(nameRect),
      mText(15, IColor(160, 255, 255, 255))
{
}

std::string IWMPresetMenu::ShownName(int program) const
{
    // An out-of-range program gives an empty name, and Draw then paints the number alone.
    if (program < 0 || program >= kNumPrograms)
        return std::string();
    std::string name = mEngine.ProgramName(program);
    // Shortens the stored name to the offset gfx::Utf8Offset returns for kMaxNameChars, which is
    // the length the control shows.
    name.resize(gfx::Utf8Offset(name, kMaxNameChars));
    return name;
}

void IWMPresetMenu::TakeDrawState()
{
    // The program and its name, read as one.
    const int program = mEngine.CurrentProgram();
    // The number and the name both come from one read of the current program, so they cannot
    // disagree.
    mNumberText = TwoDigits(program);
    mNameText = ShownName(program);
}

void IWMPresetMenu::Draw(IDrawContext& g)
{
    // The name's text entry takes the same style, unfitted.
    IText style = mText;
    // Fitting applies only to the drawn copy; the text entry gets mText unchanged.
    style.fit = true;
    style.valign = IText::kVAlignMiddle;
    g.DrawText(style, mNumberText, mNumberRECT);
    if (!mNameText.empty())
        g.DrawText(style, mNameText, mNameRECT);
}

void IWMPresetMenu::OnMouseDown(int x, int y, const IMouseMod&)
{
    // Without a GUI, neither a text entry nor a popup can be created.
    if (!GetGUI())
        return;
    if (mNameRECT.Contains(x, y)) {
        const std::string name = mEngine.ProgramName(mEngine.CurrentProgram());
        // The stamp is taken when the entry opens, so a later rename can tell whether the program
        // changed during typing.
        mRenamed = mEngine.LiveProgram();
        // The entry starts from the full stored name rather than the shortened one, and accepts at
        // most kMaxNameChars.
        GetGUI()->CreateTextEntry(this, mText, mNameRECT, name, kMaxNameChars);
    } else if (mNumberRECT.Contains(x, y)) {
        ShowPresetMenu();
    }
}

IPopupMenu IWMPresetMenu::BuildPresetMenu() const
{
    // The lock stays held while the current program and every name are read, so the menu shows one
    // consistent state.
    IMutexLock lock(mEngine.Lock());
    const int current = mEngine.CurrentProgram();
    IPopupMenu menu;
    // Each submenu holds kProgramsPerSubmenu programs: programs 0 to 15 go in "00 - 15", 16 to 31
    // in "16 - 31", and so on, and each item is tagged with its program index.
    for (int first = 0; first < kNumPrograms; first += kProgramsPerSubmenu) {
        auto sub = std::make_shared<IPopupMenu>();
        for (int p = first; p < first + kProgramsPerSubmenu && p < kNumPrograms; ++p)
            sub->AddItem(TwoDigits(p) + ": " + ShownName(p), p == current ? IPopupMenu::kChecked : IPopupMenu::kNoFlags,
                         p);
        // The final submenu's label is clamped to the last program; with 40 programs, for example,
        // it would read "32 - 39".
        const int last = std::min(first + kProgramsPerSubmenu, kNumPrograms) - 1;
        menu.AddSubmenu(TwoDigits(first) + " - " + TwoDigits(last), sub);
    }
    return menu;
}

void IWMPresetMenu::ShowPresetMenu()
{
    GetGUI()->PopupMenu(this, BuildPresetMenu(), mNumberRECT, [this](const IPopupMenuResult& r) {
        // Only a choice inside a submenu, a path of exactly two indices, selects a program.
        if (!r.chosen || r.path.size() != 2)
            return;
        // A path of [1, 3] gives 16 * 1 + 3 = 19.
        const int program = kProgramsPerSubmenu * r.path[0] + r.path[1];
        if (r.path[0] < 0 || r.path[1] < 0 || r.path[1] >= kProgramsPerSubmenu || program >= kNumPrograms)
            return;
        mEngine.SelectProgram(program);
        Redraw();
    });
}

void IWMPresetMenu::TextFromTextEntry(const std::string& text)
{
    // An empty text keeps the name but still captures the engine; a long one
    // is cut where names are stored.
    if (!mEngine.OnProgram(mRenamed, [&] { mEngine.RenameProgram(text.c_str()); }) && GetGUI())
        editor::ShowProgramChangedBox(*GetGUI());
    Redraw();
}
