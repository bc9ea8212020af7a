// Tests of the built library's editor in a real X server (Xvfb): the host's
// display with XTest, a home of the test's own, and the gestures they share
// (clicks with the editor idling between, the options menu, message boxes
// and dialogs found by their titles). Include it after the engine's and
// editor's headers (Xlib's macros clash with them).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/editor/LoadedPlugin.h"

namespace tv::test {

// The options menu's rows, as offsets from its first row's top: Copy, Paste,
// Init, a separator, Load, Save, Load Bank, Save Bank, a separator, the three
// startup bank items, a separator, the MIDI submenu, Highlight Sources and the
// WAV folder.
constexpr int kInitRow = 2 * X11PopupMenu::kItemHeight;
constexpr int kLoadRow = 3 * X11PopupMenu::kItemHeight + X11PopupMenu::kSeparatorHeight;
constexpr int kSaveRow = 4 * X11PopupMenu::kItemHeight + X11PopupMenu::kSeparatorHeight;
constexpr int kWavFolderRow = 12 * X11PopupMenu::kItemHeight + 3 * X11PopupMenu::kSeparatorHeight;

// A copy of the built library ($TARNVALE_PLUGIN) in a folder of its own,
// where its file dialogs start.
struct PluginCopy {
    PluginCopy()
    {
        if (const char* built = std::getenv("TARNVALE_PLUGIN")) {
            path = folder.Path() / std::filesystem::path(built).filename();
            std::filesystem::copy_file(built, path);
        }
    }
    TempFolder folder;
    std::filesystem::path path; // empty without a built library
};

// While it lives, no desktop file chooser is found on PATH: the editor shows
// its own file dialog.
class OwnFileDialogs {
public:
    OwnFileDialogs()
    {
        const char* path = std::getenv("PATH");
        mOld = path ? path : "";
        setenv("PATH", mEmpty.Path().c_str(), 1);
    }
    ~OwnFileDialogs() { setenv("PATH", mOld.c_str(), 1); }
    OwnFileDialogs(const OwnFileDialogs&) = delete;
    OwnFileDialogs& operator=(const OwnFileDialogs&) = delete;

private:
    TempFolder mEmpty;
    std::string mOld;
};

class EditorX11Test : public ::testing::Test {
protected:
    static constexpr int kW = 1280;
    static constexpr int kH = 650;

    // Mapped, panels built and painted.
    bool Open(LoadedPlugin& p)
    {
        if (!p.host.OpenEditor(xhost.ParentHandle()))
            return false;
        return p.IdleUntil([&] { return xhost.Children(xhost.parent) == 1; }) && (p.IdleFor(300), true);
    }
    std::vector<std::uint32_t> Shot() { return xhost.Screenshot(EditorWindow(xhost), kW, kH); }
    std::uint32_t Pixel(int x, int y)
    {
        XImage* img = XGetImage(xhost.display, EditorWindow(xhost), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img)
            return 0;
        const unsigned long p = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        return static_cast<std::uint32_t>(p & 0xFFFFFF);
    }
    // A pointer click at editor coordinates, the editor idling between.
    void Click(LoadedPlugin& p, int x, int y, unsigned button = 1)
    {
        xhost.Move(x, y);
        p.IdleFor(60);
        xhost.Button(button, true);
        xhost.Button(button, false);
    }
    void Away(LoadedPlugin& p)
    {
        xhost.Move(600, 1000); // below the editor
        p.IdleFor(100);
    }
    // The item `offset` pixels below the first row's top of the menu that a
    // click at (x, y) opens: by default the options menu.
    void ChooseOption(LoadedPlugin& p, int offset, int x = 150, int y = 65)
    {
        Click(p, x, y);
        std::vector<IRECT> levels;
        ASSERT_TRUE(p.IdleUntil([&] { return (levels = MenuLevels(xhost)).size() == 1; }));
        p.IdleFor(350);
        Click(p, levels[0].L + 30, levels[0].T + 2 + offset + X11PopupMenu::kItemHeight / 2);
        ASSERT_TRUE(p.IdleUntil([&] { return MenuLevels(xhost).empty(); }));
    }
    // A shown top-level window with the title (a message box or the editor's
    // own file dialog): its root rectangle.
    std::optional<IRECT> Box(const std::string& title)
    {
        std::optional<IRECT> found;
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(xhost.display, DefaultRootWindow(xhost.display), &root, &parent, &kids, &n);
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a{};
            char* name = nullptr;
            if (!XGetWindowAttributes(xhost.display, kids[i], &a) || a.map_state != IsViewable ||
                !XFetchName(xhost.display, kids[i], &name) || !name)
                continue;
            if (title == name)
                found = IRECT(a.x, a.y, a.x + a.width, a.y + a.height);
            XFree(name);
        }
        if (kids)
            XFree(kids);
        return found;
    }
    // Clicks a box's button, counted from the right: Yes is 1, No and OK 0
    // (80 x 26, 20 from the right edge and 10 from the bottom, 10 apart).
    void ClickBox(LoadedPlugin& p, const IRECT& box, int fromRight)
    {
        XTestFakeMotionEvent(xhost.display, -1, box.R - 60 - 90 * fromRight, box.B - 23, 0);
        XSync(xhost.display, False);
        p.IdleFor(60);
        xhost.Button(1, true);
        xhost.Button(1, false);
    }

    TempHome home;
    XTestHost xhost;
};

} // namespace tv::test
