// A real plug-in object with an editor without a window over it: scripted
// dialogs, the embedded bitmaps and a host that records what it is told.
// Each test has a settings file of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "core/EngineView.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ScriptedUserDialogs.h"

namespace tv::test {

// What the plug-in told the host (automation and display updates).
struct HostRecord {
    std::mutex mutex;
    std::vector<std::pair<int, float>> automation;
    int updateDisplay = 0;

    void Clear();
    std::vector<float> AutomationOf(int index);
};
HostRecord& Host();
vst::intptr RecordingHost(vst::Effect* effect, vst::int32 opcode, vst::int32 index, vst::intptr value, void* ptr,
                          float opt);

class MenuFixture : public ::testing::Test {
protected:
    MenuFixture();
    ~MenuFixture() override;

    template <typename T>
    T* Attach(T* control)
    {
        gui.AttachControl(control);
        return control;
    }
    void Click(int x, int y);
    // Runs idle calls until no dialog waits for its answer (each answer may
    // ask the next question).
    void Settle();
    // A file in the test's folder.
    std::string Write(const std::string& name, const std::string& content) const;
    std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }
    // A plug-in object on this test's settings file, as a new instance sees it.
    std::unique_ptr<Tarnvale> NewInstance() const { return NewPlugin(nullptr, settingsFile); }
    double Value(int idx) { return plug->GetParamEx(idx)->Value(); }

    TempFolder folder;
    std::string settingsFile;
    std::unique_ptr<Tarnvale> plug;
    EngineView engine;
    IGraphics gui;
    ScriptedUserDialogs* script;
};

} // namespace tv::test
