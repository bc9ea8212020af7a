// Helpers for tests that drive the engine in-process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace tv::test
