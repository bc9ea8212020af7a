// An editor without a window over the test plug-in, with scripted dialogs,
// the test bitmaps and a recording engine.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "editor/EditorEngine.h"
#include "framework/graphics/GraphicsTestPlug.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ScriptedUserDialogs.h"

namespace tv::test {

class RecordingEngine : public EditorEngine {
public:
    explicit RecordingEngine(IPlugBase& plug) : mPlug(plug) {}
    struct Arm {
        bool on;
        bool unlearn;
    };
    void ArmMidiLearn(bool on, bool unlearn) override { arms.push_back({on, unlearn}); }
    void SelectProgram(int program) override
    {
        selected.push_back(program);
        mPlug.SetCurrentPresetIdx(program);
    }
    std::vector<Arm> arms;
    std::vector<int> selected;

private:
    IPlugBase& mPlug;
};

class EditorFixture : public ::testing::Test {
protected:
    EditorFixture()
    {
        InstallTestBitmaps();
        script = new ScriptedUserDialogs;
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
    void Click(int x, int y, IMouseMod mod = Left())
    {
        gui.OnMouseDown(x, y, mod);
        gui.OnMouseUp(x, y, mod);
    }
    static IMouseMod Left() { return IMouseMod{true, false, false, false, false}; }
    static IMouseMod Right() { return IMouseMod{false, true, false, false, false}; }
    std::vector<GraphicsTestPlug::Sent> SentTo(int idx) const
    {
        std::vector<GraphicsTestPlug::Sent> out;
        for (const auto& s : plug.sent)
            if (s.idx == idx)
                out.push_back(s);
        return out;
    }

    GraphicsTestPlug plug;
    RecordingEngine engine{plug};
    IGraphics gui{&plug, 1280, 650, 25};
    ScriptedUserDialogs* script;
};

} // namespace tv::test
