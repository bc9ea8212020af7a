// The editor's thread and the audio thread at once: the engine's calls into
// the editor (automation, MIDI learn, slot changes, resets) only store values
// and raise flags, while the editor rebuilds, draws and takes input; two
// plug-ins' editors drawing on two threads at once, sharing the process-wide
// pictures and fonts; and a storm of program and chunk changes from two host
// threads into several plug-ins with their editors open. Run under
// ThreadSanitizer by test.sh.
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "PluginEditorFixture.h"
#include "core/GuiRequest.h"
#include "editor/controls/IWMDroneControl.h"
#include "editor/controls/IWMSwitchMidiLearn.h"
#include "modules/faces/ModuleTypeIds.h"

// Last: its macros would clash with the names above.
#include <X11/Xlib.h>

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

    // Settled: the panel follows the last request. A click that met the
    // filter panel's input selector opened its menu: closed without a choice.
    Answer();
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

// The host's windows for editors: one for each plug-in on a real X server
// when one can be opened, else the editors are shown off screen.
class EditorWindows {
public:
    EditorWindows() : mDisplay(XOpenDisplay(nullptr)) {}
    ~EditorWindows()
    {
        if (!mDisplay)
            return;
        for (Window w : mWindows)
            XDestroyWindow(mDisplay, w);
        XCloseDisplay(mDisplay);
    }
    EditorWindows(const EditorWindows&) = delete;
    EditorWindows& operator=(const EditorWindows&) = delete;

    void Open(tv::test::Engine& e, TarnvaleEditor& editor)
    {
        if (!mDisplay) {
            editor.ShowOffscreen(true);
            return;
        }
        const Window w = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1280, 650, 0, 0, 0);
        XMapWindow(mDisplay, w);
        XSync(mDisplay, False);
        mWindows.push_back(w);
        e.Dispatch(vst::kEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(w)));
    }
    // The host's idle call; off screen, the idle step and a paint of what changed.
    void Idle(tv::test::Engine& e, TarnvaleEditor& editor)
    {
        if (mDisplay) {
            e.Dispatch(vst::kEditIdle);
        } else {
            editor.OnIdle();
            editor.Graphics().Draw();
        }
    }
    void Close(tv::test::Engine& e, TarnvaleEditor& editor)
    {
        if (mDisplay)
            e.Dispatch(vst::kEditClose);
        else
            editor.ShowOffscreen(false);
    }

private:
    Display* mDisplay;
    std::vector<Window> mWindows;
};

// Plug-ins with their editors open, processed in turn on the audio thread
// with notes, the mod wheel and MIDI program changes, while one host thread
// changes programs and sets program chunks and another sets bank and program
// chunks, automates and reads chunks, and the host's idle calls paint the
// editors.
TEST(EditorConcurrency, StormOfProgramAndChunkChangesWithEditorsOpen)
{
    using tv::test::Engine;
    constexpr int kInstances = 4;
    std::vector<std::unique_ptr<Engine>> engines;
    std::vector<TarnvaleEditor*> editors;
    for (int i = 0; i < kInstances; ++i) {
        engines.push_back(std::make_unique<Engine>(48000.0, 256, true, TarnvaleEditorFactory()));
        editors.push_back(dynamic_cast<TarnvaleEditor*>((*engines.back())->GetEditorLink()));
        ASSERT_NE(editors.back(), nullptr);
    }
    // Chunks as a host saved them: programs of voices, delays, sequencers and
    // LFOs on modulated rates, and the bank.
    std::vector<std::vector<std::uint8_t>> programs;
    for (int p : {3, 19, 24, 48, 56, 59}) {
        engines[0]->Dispatch(vst::kSetProgram, 0, p);
        void* data = nullptr;
        const vst::intptr size = engines[0]->Dispatch(vst::kGetChunk, 1, 0, &data);
        ASSERT_GT(size, 0);
        programs.emplace_back(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    }
    void* data = nullptr;
    const vst::intptr bankSize = engines[0]->Dispatch(vst::kGetChunk, 0, 0, &data);
    ASSERT_GT(bankSize, 0);
    std::vector<std::uint8_t> bank(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + bankSize);

    EditorWindows windows;
    for (int i = 0; i < kInstances; ++i)
        windows.Open(*engines[static_cast<std::size_t>(i)], *editors[static_cast<std::size_t>(i)]);

    std::atomic<bool> stop{false};
    std::atomic<int> nonFinite{0};
    std::thread audio([&] {
        for (int k = 0; !stop.load(); ++k)
            for (auto& e : engines) {
                e->Midi(0, 0x90, 48 + k % 24, 100);
                e->Midi(0, 0xB0, 1, k % 128);
                if (k % 40 == 0)
                    e->Midi(0, 0xC0, k / 40 % 64, 0);
                e->Process(256);
                e->Midi(0, 0x80, 48 + k % 24, 0);
                for (double v : e->Out(0))
                    if (!std::isfinite(v))
                        ++nonFinite;
            }
    });
    constexpr int kSteps = 24;
    std::thread programsAndBanks([&] {
        for (int k = 0; k < kSteps; ++k) {
            Engine& e = *engines[static_cast<std::size_t>(k % kInstances)];
            e.Dispatch(vst::kSetProgram, 0, (k * 7) % 64);
            std::vector<std::uint8_t>& program = programs[static_cast<std::size_t>(k) % programs.size()];
            e.Dispatch(vst::kSetChunk, 1, static_cast<vst::intptr>(program.size()), program.data());
        }
    });
    std::thread chunks([&] {
        for (int k = 0; k < kSteps; ++k) {
            Engine& e = *engines[static_cast<std::size_t>((k + 1) % kInstances)];
            if (k % 3 == 0) {
                e.Dispatch(vst::kSetChunk, 0, static_cast<vst::intptr>(bank.size()), bank.data());
            } else {
                std::vector<std::uint8_t>& program = programs[static_cast<std::size_t>(k + 3) % programs.size()];
                e.Dispatch(vst::kSetChunk, 1, static_cast<vst::intptr>(program.size()), program.data());
            }
            vst::Effect* fx = e->GetEffect();
            fx->setParameter(fx, (k * 37) % kNumHostParams, static_cast<float>(k % 10) / 10.0f);
            void* out = nullptr;
            e.Dispatch(vst::kGetChunk, k % 2, 0, &out);
        }
    });
    std::atomic<bool> hostDone{false};
    std::thread joiner([&] {
        programsAndBanks.join();
        chunks.join();
        hostDone = true;
    });
    while (!hostDone.load())
        for (int i = 0; i < kInstances; ++i)
            windows.Idle(*engines[static_cast<std::size_t>(i)], *editors[static_cast<std::size_t>(i)]);
    joiner.join();
    stop = true;
    audio.join();

    EXPECT_EQ(nonFinite.load(), 0);
    for (int i = 0; i < kInstances; ++i) {
        Engine& e = *engines[static_cast<std::size_t>(i)];
        TarnvaleEditor& editor = *editors[static_cast<std::size_t>(i)];
        // Settled: the panels follow the last program.
        for (int step = 0; step < 3; ++step) {
            e.Process(256);
            windows.Idle(e, editor);
        }
        EXPECT_FALSE(e->PanelRebuildPending()) << i;
        EXPECT_GT(editor.Graphics().NControls(), TarnvaleEditor::kFixedControls) << i;
        windows.Close(e, editor);
    }
}

} // namespace
