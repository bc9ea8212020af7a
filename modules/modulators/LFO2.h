// Two independent low-frequency oscillators A and B (type 31, "Dual LFO"):
// six waves each, a free rate or a lock to a tempo division, a modulated
// level and a restart gate; the phase runs from -1 to 1.
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "modules/faces/LFO2Face.h"

class LFO2 : public Module, public LFO2Face {
public:
    static constexpr int kOscillators = 2;
    static_assert(kDisplayCount == kOscillators, "one LED per oscillator");

    enum Waveform : std::int32_t { kSine = 0, kTriangle = 1, kSawDown = 2, kSawUp = 3, kSquare = 4, kRandom = 5 };

    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

    // Recomputes oscillator i's period from its rate, keeping the place in
    // the cycle; nothing while it is synced.
    void SetRate(int i);

private:
    double PhaseFromCounter(int i) const;

    double mSampleRate = 44100.0;
    std::int32_t mBlockLength = 0;
    std::int32_t mWaveform[kOscillators] = {};
    std::int32_t mDivision[kOscillators] = {};
    double mRate[kOscillators] = {};
    double mLevel[kOscillators] = {};
    double mLevelModDepth[kOscillators] = {};
    const double* mLevelMod[kOscillators] = {};
    const double* mRestart[kOscillators] = {};
    double mLastRestart[kOscillators] = {};
    std::int64_t mCounter[kOscillators] = {}; // samples left in the cycle
    std::int64_t mPeriod[kOscillators] = {};
    double mPhase[kOscillators] = {}; // -1..1
    double mPhaseStep[kOscillators] = {};
    double mRandomValue[kOscillators] = {};
    double mLastRandomPhase[kOscillators] = {};
    bool mSynced[kOscillators] = {};
};

void DescribeLFO2(ModuleDescriptor& desc);
void SetUpLFO2Params(int firstParam, ModuleHost& host);
