// An editor without a window over the test plug-in, with scripted dialogs
// and the test bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/framework/graphics/GraphicsTestPlug.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ScriptedUserDialogs.h"

namespace tv::test {

// Builds a windowless IGraphics over a GraphicsTestPlug, so tests can attach controls, simulate
// clicks and inspect what the plug-in received. The constructor gives the graphics scripted
// dialogs and a background. Tests then attach controls, send clicks and read the plug's sent
// messages filtered by index.
class EditorFixture : public ::testing::Test {
protected:
    EditorFixture()
    {
        InstallTestBitmaps();
        script = new ScriptedUserDialogs;
        // gui takes ownership; script stays a non-owning pointer that tests use to script answers,
        // valid while gui keeps it.
        gui.SetUserDialogs(std::unique_ptr<IUserDialogs>(script));
        gui.AttachBackground(1, "resources/img/back.png");
    }

    template <typename T>
    T* Attach(T* control)
    {
        gui.AttachControl(control);
        return control;
    }
    IBitmap Bitmap(int id, int frames) { return gui.LoadIBitmap(id, "resources/img/test.png", frames); }
    // A press and release at the same point, with the same modifiers.
    void Click(int x, int y, IMouseMod mod = Left())
    {
        gui.OnMouseDown(x, y, mod);
        gui.OnMouseUp(x, y, mod);
    }
    static IMouseMod Left() { return IMouseMod{true, false, false, false, false}; }
    static IMouseMod Right() { return IMouseMod{false, true, false, false, false}; }
    // Keeps plug.sent's order; empty when nothing was sent to idx.
    std::vector<GraphicsTestPlug::Sent> SentTo(int idx) const
    {
        std::vector<GraphicsTestPlug::Sent> out;
        for (const auto& s : plug.sent)
            if (s.idx == idx)
                out.push_back(s);
        return out;
    }

    // Declared before gui, so it exists when gui is constructed with its address.
    GraphicsTestPlug plug;
    IGraphics gui{&plug, 1280, 650, 25};
    ScriptedUserDialogs* script;
};

} // namespace tv::test
