// Program names in CJK letters, which the embedded face lacks, in the built
// library's editor in a real X server (Xvfb): the name field, the program
// menu and the own file dialog's list draw them from an installed font
// (fonts-wqy-microhei in scripts/packages.txt). Boxes would look alike
// whatever the letters: two names of the same letters in another order, and
// a name of letters no font has, must each look different. Skipped when no
// display with XTest can be opened.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "core/Constants.h"

// Xlib after the engine's and editor's headers (its macros clash with them).
#include "tests/editor/EditorX11Fixture.h"

namespace {

namespace fs = std::filesystem;
using tv::test::kLoadRow;
using tv::test::LoadedPlugin;

// Two CJK letters in both orders, and two unassigned code points (U+0378).
const std::string kNames[] = {"\xE9\x9F\xB3\xE8\x89\xB2", "\xE8\x89\xB2\xE9\x9F\xB3", "\xCD\xB8\xCD\xB8"};

using Pixels = std::vector<std::uint32_t>;

// The pixels of a rectangle of a screenshot `width` wide.
Pixels Crop(const Pixels& shot, int width, const IRECT& r)
{
    Pixels out;
    for (int y = r.T; y < r.B; ++y)
        for (int x = r.L; x < r.R; ++x)
            out.push_back(shot[static_cast<std::size_t>(y) * width + x]);
    return out;
}

// True when the pictures differ from each other, and each shows something.
bool AllDiffer(const std::vector<Pixels>& pictures)
{
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            if (pictures[i] == pictures[j])
                return false;
    return true;
}

class FontFallbackX11Test : public tv::test::EditorX11Test {
protected:
    Pixels Root()
    {
        const Screen* s = DefaultScreenOfDisplay(xhost.display);
        return xhost.Screenshot(DefaultRootWindow(xhost.display), s->width, s->height);
    }
    int RootWidth() { return DefaultScreenOfDisplay(xhost.display)->width; }

    tv::test::OwnFileDialogs ownDialogs;
    tv::test::PluginCopy plugin;
};

TEST_F(FontFallbackX11Test, CjkNamesAreDrawnFromAnInstalledFontInTheNameFieldProgramMenuAndFileList)
{
    TV_REQUIRE_DISPLAY(xhost);
    ASSERT_FALSE(plugin.path.empty());
    for (const std::string& name : kNames)
        std::ofstream(plugin.folder.Path() / (name + ".fxp")) << "x";
    LoadedPlugin plug(0, plugin.path.c_str());
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    ASSERT_TRUE(Open(plug));
    if (xhost.Depth() < 24)
        GTEST_SKIP() << "screen depth below 24 bits";

    // The name field and program 0's row in the program menu, for each name.
    const IRECT nameField(16, 98, 240, 114);
    std::vector<Pixels> fields, rows;
    for (const std::string& name : kNames) {
        SCOPED_TRACE(name);
        plug.host.Dispatch(vst::kSetProgramName, 0, 0, const_cast<char*>(name.c_str()));
        Away(plug);
        plug.IdleFor(200);
        fields.push_back(Crop(Shot(), kW, nameField));

        Click(plug, 52, 66); // the number: submenus of 16 programs
        std::vector<IRECT> levels;
        ASSERT_TRUE(plug.IdleUntil([&] { return (levels = tv::test::MenuLevels(xhost)).size() == 1; }));
        plug.IdleFor(350);
        const auto [ox, oy] = tv::test::MenuRow(levels[0], 0);
        XTestFakeMotionEvent(xhost.display, -1, ox, oy, 0);
        XSync(xhost.display, False);
        ASSERT_TRUE(plug.IdleUntil([&] { return (levels = tv::test::MenuLevels(xhost)).size() == 2; }));
        plug.IdleFor(100);
        const IRECT sub = levels[0].L > levels[1].L ? levels[0] : levels[1];
        const int top = sub.T + 2;
        rows.push_back(Crop(Root(), RootWidth(), IRECT(sub.L + 2, top, sub.R - 2, top + X11PopupMenu::kItemHeight)));
        xhost.Key(XK_Escape);
        plug.IdleUntil([&] { return tv::test::MenuLevels(xhost).empty(); });
        if (!tv::test::MenuLevels(xhost).empty()) {
            Click(plug, 600, 1000); // below the editor, outside the menus
            ASSERT_TRUE(plug.IdleUntil([&] { return tv::test::MenuLevels(xhost).empty(); }));
        }
    }
    EXPECT_TRUE(AllDiffer(fields)) << "the name field";
    EXPECT_TRUE(AllDiffer(rows)) << "the program menu";

    // Load Program's list: "..", then the three files, the boxes' first.
    ChooseOption(plug, kLoadRow);
    std::optional<IRECT> dialog;
    ASSERT_TRUE(plug.IdleUntil([&] { return (dialog = Box("Open File")).has_value(); }));
    plug.IdleFor(300);
    const Pixels shot = Root();
    std::vector<Pixels> listed;
    for (int row = 1; row <= 3; ++row) {
        // Rows of 18 pixels from 32 below the dialog's top, inside a list
        // 12 pixels in from each side.
        const int top = dialog->T + 32 + 18 * row;
        listed.push_back(Crop(shot, RootWidth(), IRECT(dialog->L + 12, top, dialog->R - 12, top + 18)));
    }
    EXPECT_TRUE(AllDiffer(listed)) << "the file dialog's list";
    xhost.Key(XK_Escape);
    plug.IdleUntil([&] { return !Box("Open File").has_value(); });
}

} // namespace
