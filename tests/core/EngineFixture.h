// Helpers for tests that drive the engine in-process.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/EditorLink.h"
#include "core/SlotDisplay.h"
#include "core/Tarnvale.h"

namespace tv::test {

// The settings file of this test process, in a temporary folder of its own
// (removed at exit), so in-process plug-in objects never touch the user's.
const std::string& TestSettingsFile();

// A plug-in object with the module library and the given settings file, and
// the editor the factory makes (none by default).
std::unique_ptr<Tarnvale> NewPlugin(vst::HostCallback host = nullptr,
                                    const std::string& settingsFile = TestSettingsFile(),
                                    const Tarnvale::EditorFactory& makeEditor = nullptr);

// A fresh folder under /tmp, removed with its contents at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// Points HOME and XDG_DATA_HOME at a fresh temporary folder, for tests that
// load the built library, which finds its settings file there as it would in
// a host.
class TempHome {
public:
    TempHome();
    ~TempHome();
    const std::filesystem::path& Path() const { return mFolder.Path(); }

private:
    TempFolder mFolder;
    std::string mOldHome, mOldData;
    bool mHadHome = false, mHadData = false;
};

// A plug-in object with stereo buffers, driven through its effect record.
class Engine {
public:
    explicit Engine(double sampleRate = 44100.0, int blockSize = 512, bool activate = true,
                    const Tarnvale::EditorFactory& makeEditor = nullptr);

    Tarnvale& Plug() { return *mPlug; }
    Tarnvale* operator->() { return mPlug.get(); }
    vst::intptr Dispatch(vst::int32 op, vst::int32 idx = 0, vst::intptr value = 0, void* ptr = nullptr,
                         float opt = 0.0f);
    // Runs one process call of n frames; outputs go to Out(0), Out(1).
    void Process(int n);
    void Midi(int offset, int status, int d1, int d2);
    // Runs process calls of n frames, a moment apart as an audio interface
    // does, until a MIDI program change sent before has been installed (or
    // a few seconds have passed); returns the calls it took.
    int ProcessUntilProgramChanged(int n);
    const std::vector<double>& Out(int ch) const { return mOut[ch]; }
    std::vector<double>& In(int ch) { return mIn[ch]; }

private:
    std::unique_ptr<Tarnvale> mPlug;
    std::vector<double> mIn[2], mOut[2];
};

// The state chunk a host gets (program = true: the current program, else
// the bank); empty when none.
std::vector<std::uint8_t> GetChunk(Engine& e, bool program);
// Hands the plug-in a state chunk as a host does; the dispatcher's answer.
vst::intptr SetChunk(Engine& e, std::vector<std::uint8_t> bytes, bool program);

// Chunks that replace program 0 of a plug-in object on the factory bank: a
// program chunk of factory program 9, a bank that holds it as program 0, and
// a bank of programs never stored (program 0 then takes the live engine under
// a new name).
struct HostLoads {
    std::vector<std::uint8_t> program, bank, unstored;
};
const HostLoads& HostLoadChunks();

// The program chunk of an empty patch ("Init" of the options menu), for a
// plug-in loaded as a host loads it: the factory bank holds no empty patch.
std::vector<std::uint8_t> InitProgramChunk();
// The program chunk of a patch that plays `path` by "Sample Drop" in slot 0
// on every voice's trigger (root key 60, keyed), into both outputs at volume
// 1.
std::vector<std::uint8_t> SamplePlayerChunk(const std::string& path);

// Sets a parameter from a plain value through the editor's setter.
void SetPlain(Engine& e, int idx, double plain);

// Every slot empty, master parameters at their defaults, slot 0 an
// Oscillator voice slot (so voices can be in use) and the given Voices entry
// (0 = 1 voice, 2 = 4, 3 = 8, 10 = 64).
void PrepareVoicePatch(Engine& e, int voicesEntry = 0);

// Runs control blocks of 44 samples (the block length at 44.1 kHz).
void Block(Engine& e, int blocks = 1);

// The active voice playing key with its gate on, or -1.
int VoiceHolding(Engine& e, int key);

// A slot panel's display controls that record what modules show.
class FakeDisplay : public SlotDisplay {
public:
    int Type() const override { return type; }
    int Count() const override { return static_cast<int>(hidden.size()); }
    void SetValue(int i, double v) override { values.at(static_cast<std::size_t>(i)) = v; }
    void SetText(int i, const char* t) override { texts.at(static_cast<std::size_t>(i)) = t; }
    void SetHidden(int i, bool h) override { hidden.at(static_cast<std::size_t>(i)) = h; }
    void SetDirty(int i) override { ++dirty.at(static_cast<std::size_t>(i)); }
    // A panel of n display controls, all shown, built for a module type.
    void Resize(int n, int moduleType)
    {
        type = moduleType;
        const auto size = static_cast<std::size_t>(n);
        values.assign(size, 0.0);
        texts.assign(size, "");
        hidden.assign(size, false);
        dirty.assign(size, 0);
    }
    int type = 0;
    std::vector<double> values;
    std::vector<std::string> texts;
    std::vector<bool> hidden;
    std::vector<int> dirty;
};

// An editor that records what the engine asks of it.
class FakeEditor : public EditorLink {
public:
    bool IsOpen() const override { return true; }
    void SetControlFromPlug(int idx, double normalized) override { controls.emplace_back(idx, normalized); }
    void SetDroneNoKey() override { ++droneCleared; }
    void SetLearnButtonOff() override { ++learnButtonOff; }
    void RedrawCustomTuning() override { ++customTuningRedraws; }
    void SetVersionLabel(const char* text) override { versionLabel = text; }
    void RequestNotApplied() override { ++requestsNotApplied; }
    SlotDisplay* Display(int slot) override { return (slot >= 0 && slot < kNumSlots) ? &displays[slot] : nullptr; }
    std::vector<std::pair<int, double>> controls;
    FakeDisplay displays[kNumSlots];
    int droneCleared = 0;
    int learnButtonOff = 0;
    int customTuningRedraws = 0;
    int requestsNotApplied = 0;
    std::string versionLabel;
};

} // namespace tv::test
