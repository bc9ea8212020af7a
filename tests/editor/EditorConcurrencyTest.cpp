// The editor's thread and the audio thread at once: the engine's calls into
// the editor (automation, MIDI learn, slot changes, resets) only store values
// and raise flags, while the editor rebuilds, draws and takes input. Run
// under ThreadSanitizer by test.sh.
#include <atomic>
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

} // namespace
