// The menus in the built library, in a real X server: a host opens the
// editor in its window, the user loads a tuning file from the tuning menu
// (the desktop's file chooser answers by script) and the instrument's A4
// moves to the tuning's pitch.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <span>
#include <thread>

#include "tests/core/EngineFixture.h"
#include "tests/host/Analysis.h"
#include "tools/host/TestHost.h"

// Xlib last (its macros clash with the other headers).
#include "tests/framework/graphics/XTestHost.h"

namespace {

using tv::test::TestHost;
using tv::test::XTestHost;

constexpr double kRate = 44100.0;

// Puts a folder in front of PATH while it lives.
class PathPrefix {
public:
    explicit PathPrefix(const std::string& folder)
    {
        const char* old = std::getenv("PATH");
        mOld = old ? old : "";
        setenv("PATH", (folder + ":" + mOld).c_str(), 1);
    }
    ~PathPrefix() { setenv("PATH", mOld.c_str(), 1); }

private:
    std::string mOld;
};

void Idle(TestHost& host, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        host.Dispatch(vst::kEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A pop-up menu (an override-redirect window on the root) is shown with its
// top-left corner at (left, top).
bool MenuShownAt(XTestHost& x, int left, int top)
{
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(x.display, DefaultRootWindow(x.display), &root, &parent, &kids, &n);
    bool found = false;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a{};
        found = kids[i] != x.parent && XGetWindowAttributes(x.display, kids[i], &a) && a.map_state == IsViewable &&
                a.override_redirect && a.x == left && a.y == top;
    }
    if (kids)
        XFree(kids);
    return found;
}

// The pitch of a held A4 (key 69).
double RenderA4(TestHost& host)
{
    host.SendMidi({{0, {0x90, 69, 100}}});
    auto out = host.Render(static_cast<int>(kRate * 0.6));
    host.SendMidi({{0, {0x80, 69, 0}}});
    host.Render(static_cast<int>(kRate * 0.5));
    const std::span<const float> tail(out[0].data() + out[0].size() / 2, out[0].size() / 2);
    return tv::test::EstimateFundamental(tail, kRate);
}

TEST(MenusX11, TuningFileFromTheTuningMenuMovesA4)
{
    XTestHost x;
    TV_REQUIRE_DISPLAY(x);
    const char* library = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(library, nullptr);
    tv::test::TempHome home;

    // Twelve steps of 110 cents from middle C: A4 is 990 cents above it.
    tv::test::TempFolder files;
    const std::string scale = (files.Path() / "wide12.scl").string();
    {
        std::ofstream out(scale);
        out << "! wide12.scl\nWide twelve\n12\n";
        for (int k = 1; k < 12; ++k)
            out << 110 * k << ".0\n";
        out << "2/1\n";
    }
    // The desktop's chooser, answering with the scale.
    const std::string chooser = (files.Path() / "zenity").string();
    std::ofstream(chooser) << "#!/bin/sh\necho '" << scale << "'\n";
    chmod(chooser.c_str(), 0755);
    PathPrefix path(files.Path().string());

    TestHost host;
    ASSERT_TRUE(host.Load(library)) << host.Error();
    host.Open();
    ASSERT_TRUE(host.Flags() & vst::kFlagHasEditor);
    host.SetSampleRate(kRate);
    host.SetBlockSize(512);
    host.Resume();
    host.SetProgram(0);
    const double before = RenderA4(host);
    ASSERT_NEAR(before, 440.0, 2.0);

    ASSERT_NE(host.Dispatch(vst::kEditOpen, 0, 0, x.ParentHandle()), 0);
    for (int i = 0; i < 200 && x.Children(x.parent) == 0; ++i)
        Idle(host, 20);
    ASSERT_EQ(x.Children(x.parent), 1u);
    Idle(host, 500); // mapped and painted
    // The tuning menu's button (144, 167, 176, 181); the menu opens below it.
    x.Click(160, 174);
    bool shown = false;
    for (int i = 0; i < 200 && !(shown = MenuShownAt(x, 144, 181)); ++i)
        Idle(host, 20);
    ASSERT_TRUE(shown);
    Idle(host, 450);
    x.Move(164, 181 + 2 + 10); // "Load Tuning", its first row
    Idle(host, 100);
    x.Click(164, 181 + 2 + 10);
    for (int i = 0; i < 100 && host.GetParameter(kParamCustomTuning) < 0.5f; ++i)
        Idle(host, 50);
    EXPECT_FLOAT_EQ(host.GetParameter(kParamCustomTuning), 1.0f);

    const double after = RenderA4(host);
    const double expected = 261.6255653 * std::exp2(990.0 / 1200);
    EXPECT_NEAR(tv::test::Cents(after, expected), 0.0, 3.0) << after << " Hz";
    host.Dispatch(vst::kEditClose);
}

} // namespace
