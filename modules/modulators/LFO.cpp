#include "modules/modulators/LFO.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/RunBinder.h"
#include "core/SlotDisplay.h"
#include "core/TempoClock.h"
#include "modules/ParamBlock.h"
#include "dsp/GateRise.h"
#include "dsp/RandomSequence.h"
#include "dsp/SaturatingCast.h"
#include "dsp/SineMemo.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The "Random" wave of every LFO draws from this one sequence.
constinit RandomSequence gRandom;

// The host's sine memo; a module without a host (a bench's) shares one.
SineMemo* SinesOf(ModuleHost* host)
{
    static SineMemo hostless;
    return host ? &host->Sines() : &hostless;
}

} // namespace

const char* const LFO::kTempoSyncTexts[21] = {
    "off",  "4/1",  "2/1.", "2/1",   "1/1.", "1/1",  "1/2.",  "1/2",   "1/4.", "1/2T", "1/4",
    "1/8.", "1/4T", "1/8",  "1/16.", "1/8T", "1/16", "1/32.", "1/16T", "1/32", "1/64",
};

void LFO::LockToDivision(const TempoClock& clock, int k, int blockLength, std::int64_t& counter, std::int64_t& period)
{
    const std::int64_t scale = static_cast<std::int64_t>(blockLength) * 2;
    counter = clock.Countdown(k) * scale;
    period = clock.Reload(k) * scale;
}

std::int64_t LFO::SkipBlock(std::int64_t counter, std::int64_t period, int blockLength, bool synced)
{
    counter -= blockLength;
    if (counter >= 0)
        return counter;
    if (synced || period <= 0)
        return 0;
    // Where sounding samples would have left it: each wrap goes from 0 to
    // period - 1, so the block ends one period above the plain difference.
    // Only a cycle shorter than a block wraps more than once.
    counter += period;
    return counter >= 0 ? counter : (counter % period + period) % period;
}

std::int64_t LFO::SkipBlocks(std::int64_t counter, std::int64_t period, int blockLength, std::int64_t blocks)
{
    // Down by whole blocks until the first wrap; from there on each step
    // keeps the counter in 0 .. period - 1 and congruent to the plain
    // difference.
    const std::int64_t c = counter - blocks * blockLength;
    if (c >= 0)
        return c;
    return period <= 0 ? 0 : (c % period + period) % period;
}

void LFO::CatchUpIdleTicks(std::int64_t ticks)
{
    // Only the last three ticks leave more than the counter: the gate
    // published, the gate pending and the phase.
    if (ticks > 3) {
        mCounter = SkipBlocks(mCounter, mPeriod, mBlockLength, ticks - 3);
        ticks = 3;
    }
    for (; ticks > 0; --ticks)
        ControlTick(false);
}

void LFO::SetSampleRate(double sampleRate)
{
    mSampleRate = sampleRate;
    mBlockLength = mHost ? mHost->ControlBlockLength() : SaturatingInt32(std::floor(sampleRate)) / 1000;
}

void LFO::SetRate()
{
    if (mSynced)
        return;
    double m = 0.0;
    if (mRateMod) {
        const double x = mRateModDepth * mRateModValue;
        m = 100.0 * (x * x) * (x * x);
        if (mRateModDepth < 0.0)
            m = -m;
        if (std::isnan(m)) // a NaN modulation (or 0 x inf) leaves the rate unmodulated
            m = 0.0;
    }
    Retune(mSampleRate, mRate + m, mCounter, mPeriod);
    mPhaseStep = 1.0 / static_cast<double>(mPeriod - 1);
}

void LFO::Retune(double sampleRate, double rate, std::int64_t& counter, std::int64_t& period)
{
    const double r = std::clamp(rate, kMinRate, kMaxRate);
    const std::int64_t p = SaturatingInt32(std::floor(sampleRate / (r == r ? r : kMinRate) + 0.5));
    if (p > 0 && period > 0 && counter < period)
        counter = SaturatingInt32(
            std::trunc(static_cast<double>(p) / static_cast<double>(period) * static_cast<double>(counter)));
    else
        counter = 0;
    period = p;
}

double LFO::PhaseAt(std::int64_t counter) const
{
    if (mPeriod < 2)
        return mPhaseOffset;
    double ph = 1.0 - static_cast<double>(counter) * mPhaseStep + mPhaseOffset;
    if (ph > 1.0)
        ph -= 1.0;
    return ph;
}

void LFO::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kWaveform:
        mWaveform = SaturatingInt32(std::floor(value));
        break;
    case kShape:
        mShape = value;
        break;
    case kPhaseOffset:
        mPhaseOffset = value;
        break;
    case kRate:
        mRate = value;
        SetRate();
        break;
    case kRateModDepth:
        mRateModDepth = value; // a connected modulation is re-read every tick
        break;
    case kRateMod:
        // A new source is read from the next control tick on.
        mRateMod = ResolveInput(value, kSignalMod);
        mRateModValue = 0.0;
        SetRate();
        break;
    case kLevel:
        mLevel = value;
        break;
    case kLevelModDepth:
        mLevelModDepth = value;
        break;
    case kLevelMod:
        mLevelMod = ResolveInput(value, kSignalMod);
        break;
    case kRestart:
        mRestart = ResolveInput(value, kSignalGate);
        break;
    case kTempoSync: {
        const std::int32_t n = SaturatingInt32(std::floor(value));
        mSynced = n > 0;
        mDivision = std::clamp(n - 1, 0, kNumTempoDivisions - 1);
        if (!mSynced)
            SetRate();
        break;
    }
    default:
        break;
    }
}

void LFO::ControlTick(bool sounding)
{
    PublishGate();
    // High for the fraction (1 + offset) / 2 of each cycle.
    mGatePending[0] = (mPhaseOffset + 1.0) * 0.5 > mCurrentPhase ? 1.0 : 0.0;

    if (mSynced) {
        // At every tick the phase is the division's own position; between
        // ticks it creeps on at 1 / (2 x block length) of the division's pace.
        if (mHost)
            LockToDivision(mHost->Clock(), mDivision, mBlockLength, mCounter, mPeriod);
        mPhaseStep = 1.0 / static_cast<double>(mPeriod - 1);
    } else {
        if (GateRises(mRestart, mLastRestart))
            mCounter = mPeriod; // the next sample lies just before the offset
        if (mRateMod) {
            mRateModValue = *mRateMod;
            SetRate();
        }
    }

    if (!sounding) {
        // ProcessSample will not run: keep the place in the cycle in whole blocks.
        mCurrentPhase = PhaseAt(mCounter);
        mCounter = SkipBlock(mCounter, mPeriod, mBlockLength, mSynced);
    }
}

template <class LevelMod>
inline void LFO::Step(std::int32_t wave, SineMemo* sines, std::int64_t& counter, double& phase, LevelMod levelMod,
                      double& bipolar, double& positive)
{
    const double ph = PhaseAt(counter);
    phase = ph;
    const double s = mShape;

    double v;
    switch (wave) {
    case kSinoid: {
        // Through the thread's memo: voice instances in step ask for the
        // arguments the first voice asked for.
        double x = kTwoPi * ph;
        if (s != 0.0)
            x -= s * sines->Sin(x);
        v = sines->Sin(x);
        break;
    }
    case kTrapezoid:
        if (s == -1.0) {
            v = 1.0 - 2.0 * ph;
        } else if (s == 1.0) {
            v = 2.0 * ph - 1.0;
        } else {
            const double m = (s + 1.0) * 0.5; // where the rising ramp meets the falling one
            v = ph < m ? 2.0 * ph / m - 1.0 : 1.0 - 2.0 * (ph - m) / (1.0 - m);
        }
        break;
    case kPulse:
        v = ph < (s + 1.0) * 0.5 ? 1.0 : -1.0;
        break;
    case kRandom:
        if (mLastRandomPhase > ph) // the phase wrapped or restarted
            mRandomValue = gRandom.NextValue();
        v = mRandomValue;
        mLastRandomPhase = ph;
        break;
    default:
        v = 0.0;
        break;
    }

    const double a = mLevelMod ? LevelAt(mLevel, mLevelModDepth, levelMod()) : mLevel;

    if (--counter < 0)
        counter = mSynced ? 0 : mPeriod - 1;

    bipolar = a * v;
    positive = a * 0.5 * (v + 1.0);
}

template <class F>
inline void LFO::WithWave(F f) const
{
    switch (mWaveform) {
    case kSinoid:
        return f(std::integral_constant<std::int32_t, kSinoid>{});
    case kTrapezoid:
        return f(std::integral_constant<std::int32_t, kTrapezoid>{});
    case kPulse:
        return f(std::integral_constant<std::int32_t, kPulse>{});
    case kRandom:
        return f(std::integral_constant<std::int32_t, kRandom>{});
    default:
        return f(std::integral_constant<std::int32_t, -1>{});
    }
}

void LFO::ProcessSample()
{
    // Both outputs directly: no size dispatch per sample.
    PublishMod(0, mModPending[0]);
    PublishMod(1, mModPending[1]);
    SineMemo* sines = mWaveform == kSinoid ? SinesOf(mHost) : nullptr;
    Step(
        mWaveform, sines, mCounter, mCurrentPhase, [this] { return *mLevelMod; }, mModPending[0], mModPending[1]);
}

bool LFO::BindRun(RunBinder& binder)
{
    // The "Random" wave draws from a sequence all instances share: in runs
    // the instances of a voice would draw in another order. The gate is
    // published at control ticks only.
    if (mWaveform == kRandom)
        return false;
    binder.Writes(kSignalMod);
    return binder.Input(mLevelMod, mRunLevelMod);
}

void LFO::ProcessRun(int n)
{
    BeginRun(kSignalMod);
    double* bipolar = RunValues(kSignalMod, 0);
    double* positive = RunValues(kSignalMod, 1);
    SineMemo* sines = SinesOf(mHost);
    std::int64_t counter = mCounter;
    double phase = mCurrentPhase;
    const RunInput levelMod = mRunLevelMod;
    // A loop for each wave: the step's choice folds away.
    WithWave([&](auto wave) {
        for (int i = 0; i < n; ++i) {
            double b, p;
            Step(
                decltype(wave)::value, sines, counter, phase, [&] { return levelMod[i]; }, b, p);
            bipolar[i + 1] = Finite(b);
            positive[i + 1] = Finite(p);
        }
    });
    mCounter = counter;
    mCurrentPhase = phase;
    EndRun(kSignalMod, n);
}

void LFO::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    if (!display || display->Count() != kDisplayCount)
        return;
    display->SetHidden(kLed, mCounter < mPeriod / 2);
}

void DescribeLFO(ModuleDescriptor& d)
{
    using enum LFO::Param;
    d.modOutputs = 2;
    d.gateOutputs = 1;
    // The bipolar output has no letter and no name.
    d.modLetters[0] = '\0';
    d.modLetters[1] = '+';
    d.modLetters[2] = '\0';
    d.modOutputNames = {"", "(positive)"};
    d.paramsUsed = kParamCount;
    d.SetPortParams(kSignalMod, {kRateMod, kLevelMod});
    d.SetPortParams(kSignalGate, {kRestart});
}

void SetUpLFOParams(int firstParam, ModuleHost& host)
{
    using enum LFO::Param;
    static const char* const kWaveforms[] = {"Sinoid", "Trapezoid", "Pulse", "Random"};
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Enum(kWaveform, 0, 4, kWaveforms);
    b.Double(kShape, 0.0, -1.0, 1.0, 0.01);
    b.Double(kPhaseOffset, 0.0, 0.0, 1.0, 1.0 / 360.0, 1.0, DisplayDegrees);
    b.Double(kRate, 5.5, LFO::kMinRate, LFO::kMaxRate, 0.01, 4.0);
    b.Double(kRateModDepth, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kRateMod);
    b.Double(kLevel, 1.0, 0.0, 1.0, 0.01);
    b.Double(kLevelModDepth, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kLevelMod);
    b.Selector(kRestart);
    b.Enum(kTempoSync, 0, 21, LFO::kTempoSyncTexts);
}
