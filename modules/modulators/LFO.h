// Low-frequency oscillator (type 13): "Sinoid", "Trapezoid", "Pulse" and
// "Random" waves bent by one shape knob, a phase offset, a free rate with a
// fourth-power modulation or a lock to one of the tempo clock's divisions, a
// modulated level and a restart gate. The cycle is counted in samples.
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "modules/faces/LFOFace.h"

class SineMemo;
class TempoClock;

class LFO : public Module, public LFOFace {
public:
    enum Waveform : std::int32_t { kSinoid = 0, kTrapezoid = 1, kPulse = 2, kRandom = 3 };

    // "off", then the tempo clock's divisions; shared with the Dual LFO.
    static const char* const kTempoSyncTexts[21];
    static constexpr double kMinRate = 0.001;
    static constexpr double kMaxRate = 100.0;

    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    bool BindRun(RunBinder& binder) override;
    bool RunsDependOn(unsigned idx) const override { return idx == kWaveform; }
    void ProcessRun(int n) override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;
    // Free-running, with no rate modulation or restart: an idle tick reads
    // no input and moves the cycle by whole blocks.
    bool IdleTicksCanWait() const override { return !mSynced && !mRateMod && !mRestart; }
    void CatchUpIdleTicks(std::int64_t ticks) override;

    // Recomputes the period from the rate and its modulation as last read at
    // a control tick, keeping the place in the cycle; nothing while synced.
    // Never reads the input itself: a patch built off the audio thread may
    // be connected to engine values that thread writes.
    void SetRate();

    // The period and counter of a cycle locked to tempo division k: its
    // countdown and reload times 2 x the block length, in 64 bits (the
    // product leaves the 32-bit range for long divisions at slow tempi and
    // high rates).
    static void LockToDivision(const TempoClock& clock, int k, int blockLength, std::int64_t& counter,
                               std::int64_t& period);
    // The cycle position after a silent block of `blockLength` samples, as
    // sounding samples would have left it.
    static std::int64_t SkipBlock(std::int64_t counter, std::int64_t period, int blockLength, bool synced);
    // `blocks` free-running SkipBlock steps at once.
    static std::int64_t SkipBlocks(std::int64_t counter, std::int64_t period, int blockLength, std::int64_t blocks);
    // The period of a free-running cycle at `rate` Hz (clamped to the range,
    // a NaN read as the minimum), the counter keeping its place in the cycle.
    static void Retune(double sampleRate, double rate, std::int64_t& counter, std::int64_t& period);
    // The level knob after its modulation (null: the knob alone): a negative
    // depth scales it by 1 + depth x mod, a positive one by 1 + depth x (mod - 1).
    static double ModulatedLevel(double level, double depth, const double* mod)
    {
        return mod ? LevelAt(level, depth, *mod) : level;
    }
    // The same for a connected modulation's value u.
    static double LevelAt(double level, double depth, double u)
    {
        return depth < 0.0 ? level * (1.0 + depth * u) : level * (1.0 + depth * (u - 1.0));
    }

private:
    // The phase at a counter value.
    double PhaseAt(std::int64_t counter) const;
    // One sample after the publish: the wave at the phase of `counter`,
    // stored in `phase`, the level at the modulation's value levelMod() (read
    // only when it is connected), the counter moved on. `sines` is the
    // thread's sine memo (the Sinoid reads it).
    template <class LevelMod>
    void Step(std::int32_t wave, SineMemo* sines, std::int64_t& counter, double& phase, LevelMod levelMod,
              double& bipolar, double& positive);
    // f(the waveform as a compile-time constant).
    template <class F>
    void WithWave(F f) const;

    double mSampleRate = 44100.0;
    std::int32_t mBlockLength = 0;
    std::int32_t mWaveform = kSinoid;
    std::int32_t mDivision = 0;
    double mShape = 0.0;
    double mPhaseOffset = 0.0;
    double mRate = 0.0;
    double mRateModDepth = 0.0;
    const double* mRateMod = nullptr;
    double mRateModValue = 0.0; // the modulation at the last control tick
    double mLevel = 0.0;
    double mLevelModDepth = 0.0;
    const double* mLevelMod = nullptr;
    const double* mRestart = nullptr;
    double mLastRestart = 0.0;
    std::int64_t mCounter = 0; // samples left in the cycle, period - 1 down to 0
    std::int64_t mPeriod = 0;
    double mCurrentPhase = 0.0;
    double mPhaseStep = 0.0;
    double mRandomValue = 0.0;
    double mLastRandomPhase = 0.0;
    bool mSynced = false;
    RunInput mRunLevelMod;
};

void DescribeLFO(ModuleDescriptor& desc);
void SetUpLFOParams(int firstParam, ModuleHost& host);
