// Band-limited oscillator (type 2) with linear frequency modulation: an audio
// input, low-passed at 2 kHz and scaled by a modulated depth, shifts the table
// read points sample by sample. Tuning, gate restart and sync as the
// Oscillator's.
#pragma once

#include <cstdint>

#include "dsp/ZdfLowPass4.h"
#include "modules/faces/OscLinFMFace.h"
#include "modules/oscillators/RestartingOsc.h"

class OscLinFM : public RestartingOsc<OscLinFMFace> {
public:
    enum Wave : std::int32_t { kSine = 0, kSaw = 1, kSquare = 2, kTriangle = 3 };

    // Cutoff of the FM input's low-pass.
    static constexpr double kFmCutoff = 2000.0;

    OscLinFM(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    bool BindRun(RunBinder& binder) override;
    void ProcessRun(int n) override;
    void SetParam(unsigned idx, double value) override;

private:
    // The value of wave `wave` read from table t at p and q.
    static double ValueAt(const double* t, std::int32_t wave, std::uint32_t p, std::uint32_t q)
    {
        return wave == kSquare ? t[p >> osc::kTableShift] - t[q >> osc::kTableShift] : 1.5 * t[p >> osc::kTableShift];
    }
    // The sample's value read at p and q, then the step of the phases.
    void EndSampleAt(std::uint32_t p, std::uint32_t q) { EndSample(ValueAt(mTable, mWave, p, q)); }
    // EndSampleAt for an FM offset beyond one conversion's range or not
    // finite. Out of line and called last: the fmod it may call then adds no
    // register saves to every sample.
    [[gnu::noinline]] void EndSampleFar(double offset);

    ZdfLowPass4 mFmFilter;
    const double* mFmIn = nullptr;
    double mFmDepth = 0.0;
    const double* mFmDepthMod = nullptr;
    double mFmDepthModDepth = 0.0;
    double mFmAmount = 0.0; // phase offset per unit of filtered input
    bool mFmMoves = false;  // mFmAmount != 0: the read points move
    RunInput mRunFmIn;
};

void DescribeOscLinFM(ModuleDescriptor& desc);
void SetUpOscLinFMParams(int firstParam, ModuleHost& host);
