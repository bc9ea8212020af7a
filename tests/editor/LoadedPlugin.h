// The built plug-in library as a host loads it, for tests of its editor in a
// real X server: the host, its idle calls, the editor's window and the pop-up
// menus it shows. Include it after the editor's headers (Xlib's macros clash
// with them).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "core/Constants.h"
#include "tests/core/EngineFixture.h"
#include "tools/host/TestHost.h"

#include "tests/framework/graphics/XTestHost.h"
#include "framework/graphics/x11/X11PopupMenu.h"

namespace tv::test {

// The plug-in library ($TARNVALE_PLUGIN, or a copy of it elsewhere), with its
// settings in a home of its own, on a factory program or (kEmptyPatch) on
// program 63 made an empty patch.
class LoadedPlugin {
public:
    static constexpr int kEmptyPatch = -1;
    explicit LoadedPlugin(int program, const char* path = std::getenv("TARNVALE_PLUGIN"))
    {
        ok = path && host.Load(path);
        if (!ok)
            return;
        host.Open();
        host.SetSampleRate(44100.0);
        host.SetBlockSize(512);
        host.SetProgram(program == kEmptyPatch ? kNumPrograms - 1 : program);
        if (program == kEmptyPatch)
            ok = host.SetChunk(InitProgramChunk(), true) > 0;
        host.Resume();
    }
    // Idle calls until the condition holds or time runs out.
    bool IdleUntil(const std::function<bool()>& done, int ms = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            host.EditorIdle();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void IdleFor(int ms)
    {
        IdleUntil([] { return false; }, ms);
    }

    TestHost host;
    bool ok = false;
};

// The editor's window: the parent's one child.
inline Window EditorWindow(XTestHost& x)
{
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(x.display, x.parent, &root, &parent, &kids, &n);
    const Window w = n == 1 ? kids[0] : 0;
    if (kids)
        XFree(kids);
    return w;
}

// The shown pop-up menu levels: override-redirect windows on the root, in
// stacking order (a submenu above its parent menu).
inline std::vector<IRECT> MenuLevels(XTestHost& x)
{
    std::vector<IRECT> out;
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(x.display, DefaultRootWindow(x.display), &root, &parent, &kids, &n);
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a{};
        if (kids[i] == x.parent || !XGetWindowAttributes(x.display, kids[i], &a))
            continue;
        if (a.override_redirect && a.map_state == IsViewable && a.width > 1)
            out.push_back(IRECT(a.x, a.y, a.x + a.width, a.y + a.height));
    }
    if (kids)
        XFree(kids);
    return out;
}

// The centre of a menu level's item row (every item above it a plain item).
inline std::pair<int, int> MenuRow(const IRECT& level, int row)
{
    return {level.L + 30, level.T + 2 + row * X11PopupMenu::kItemHeight + X11PopupMenu::kItemHeight / 2};
}

// A program chunk of the slots given, in voice mode, each at its own position.
inline std::vector<std::uint8_t> SlotsChunk(const std::vector<int>& types,
                                            const std::function<void(Engine&)>& more = nullptr)
{
    Engine e;
    e->InitProgram();
    for (std::size_t s = 0; s < types.size(); ++s)
        e->SetModuleType(static_cast<int>(s), types[s], false, true);
    if (more)
        more(e);
    return GetChunk(e, true);
}

} // namespace tv::test
