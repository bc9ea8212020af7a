// The editor's thread and the audio thread at once: the engine's calls into
// the editor (automation, MIDI learn, slot changes, resets) only store values
// and raise flags, while the editor rebuilds, draws and takes input; and two
// plug-ins' editors drawing on two threads at once, sharing the process-wide
// pictures and fonts. Run under ThreadSanitizer by test.sh.
#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "PluginEditorFixture.h"
#include "core/GuiRequest.h"
#include "editor/controls/IWMDroneControl.h"
#include "editor/controls/IWMSwitchMidiLearn.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::PluginEditorTest;

TEST_F(PluginEditorTest, AudioThreadAndEditorThreadTogether)
{
    SetSlot(0, kTypeOscillator);
    std::atomic<bool> stop{false};
    vst::Effect* effect = engine->GetEffect();
    std::thread audio([&] {
        for (int i = 0; !stop.load(); ++i) {
            engine.Midi(0, 0x90, 48 + i % 24, 100);
            engine.Process(64);
            effect->setParameter(effect, kParamVolume, static_cast<float>((i % 100) / 100.0));
            effect->setParameter(effect, 4, static_cast<float>((i % 37) / 37.0)); // the Oscillator's coarse knob
            if (i % 50 == 0) {
                engine->ArmMidiLearn(true, false);
                engine.Midi(0, 0xB0, 20, 64); // completes the learn: the button is reset
            }
            engine.Midi(0, 0x80, 48 + i % 24, 0);
        }
    });
    for (int i = 0; i < 300; ++i) {
        if (i % 20 == 0)
            editor->Engine().PostRequest(kRequestChangeType, 0, (i / 20) % 2 ? kTypeLadder : kTypeOscillator);
        if (i % 45 == 0)
            engine->Reset(); // the drone back to no key, from another thread than the editor's
        Step();
        Gui().OnMouseOver(280 + i % 60, 100 + i % 200, IMouseMod{});
        if (i % 10 == 0) {
            Gui().OnMouseDown(285, 100, Left());
            Gui().OnMouseDrag(285, 90 - i % 7, Left());
            Gui().OnMouseUp(285, 90, Left());
        }
        Gui().Draw();
    }
    stop = true;
    audio.join();

    // Settled: the panel follows the last request.
    Process();
    Step();
    Step();
    EXPECT_FALSE(engine->PanelRebuildPending());
    EXPECT_EQ(editor->RetiredControlCount(), 0);
    EXPECT_EQ(editor->Fixed().drone->Key(), -1);
    Gui().Draw();
    EXPECT_DOUBLE_EQ(editor->Fixed().learnButton->GetValue(), 0.0);
}

TEST(EditorConcurrency, TwoEditorsDrawOnTwoThreadsAtOnce)
{
    using tv::test::Engine;
    // Made one after the other, as the entry point makes them.
    std::array<std::unique_ptr<Engine>, 2> engines;
    for (auto& e : engines)
        e = std::make_unique<Engine>(44100.0, 512, true, TarnvaleEditorFactory());
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k) {
        Engine& engine = *engines[static_cast<std::size_t>(k)];
        auto* editor = dynamic_cast<TarnvaleEditor*>(engine->GetEditorLink());
        ASSERT_NE(editor, nullptr);
        threads.emplace_back([&engine, &stop] {
            for (int i = 0; !stop.load(); ++i) {
                engine.Midi(0, 0x90, 48 + i % 24, 100);
                engine.Process(64);
                engine.Midi(0, 0x80, 48 + i % 24, 0);
            }
        });
        threads.emplace_back([editor, k] {
            editor->ShowOffscreen(true);
            IGraphics& g = editor->Graphics();
            for (int i = 0; i < 60; ++i) {
                if (i % 15 == 0)
                    editor->Engine().PostRequest(kRequestChangeType, k, (i / 15) % 2 ? 3 : 1);
                editor->OnIdle();
                g.OnMouseOver(280 + i % 60, 100 + i % 200, IMouseMod{});
                g.DrawAll();
            }
        });
    }
    threads[1].join();
    threads[3].join();
    stop = true;
    threads[0].join();
    threads[2].join();
    for (auto& e : engines) {
        auto* editor = dynamic_cast<TarnvaleEditor*>((*e)->GetEditorLink());
        EXPECT_GT(editor->Graphics().NControls(), TarnvaleEditor::kFixedControls);
    }
}

} // namespace
