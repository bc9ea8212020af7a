// Helpers for tests that drive the engine in-process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/EditorLink.h"
#include "core/Tarnvale.h"

namespace tv::test {

// Points HOME and XDG_DATA_HOME at a fresh temporary folder so the plug-in's
// settings file never touches the user's own.
class TempHome {
public:
    TempHome();
    ~TempHome();
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
    std::string mOldHome, mOldData;
    bool mHadHome = false, mHadData = false;
};

// A plug-in object with stereo buffers, driven through its effect record.
class Engine {
public:
    explicit Engine(double sampleRate = 44100.0, int blockSize = 512, bool activate = true);

    Tarnvale& Plug() { return *mPlug; }
    Tarnvale* operator->() { return mPlug.get(); }
    vst::intptr Dispatch(vst::int32 op, vst::int32 idx = 0, vst::intptr value = 0, void* ptr = nullptr,
                         float opt = 0.0f);
    // Runs one process call of n frames; outputs go to Out(0), Out(1).
    void Process(int n);
    void Midi(int offset, int status, int d1, int d2);
    const std::vector<double>& Out(int ch) const { return mOut[ch]; }
    std::vector<double>& In(int ch) { return mIn[ch]; }

private:
    std::unique_ptr<Tarnvale> mPlug;
    std::vector<double> mIn[2], mOut[2];
};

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

// An editor that records what the engine asks of it.
class FakeEditor : public EditorLink {
public:
    bool IsOpen() const override { return true; }
    void SetControlFromPlug(int idx, double normalized) override { controls.emplace_back(idx, normalized); }
    void SetDroneNoKey() override { ++droneCleared; }
    void SetLearnButtonOff() override { ++learnButtonOff; }
    void RedrawCustomTuning() override { ++customTuningRedraws; }
    void SetVersionLabel(const char* text) override { versionLabel = text; }
    std::vector<std::pair<int, double>> controls;
    int droneCleared = 0;
    int learnButtonOff = 0;
    int customTuningRedraws = 0;
    std::string versionLabel;
};

} // namespace tv::test
