/*
 * Runs the two Dual LFO oscillators. SetParam stores each one's settings. ControlTick publishes
 * the gates, locks synced cycles to the tempo clock or applies restarts, and skips silent blocks.
 * ProcessSample turns each counter into a phase and a wave sample. Free periods come from
 * LFO::Retune and synced ones from LFO::LockToDivision, so both count their cycle the way the
 * single LFO does.
 */
#include "modules/modulators/LFO2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "modules/ParamBlock.h"
#include "dsp/GateRise.h"
#include "dsp/RandomSequence.h"
#include "dsp/SaturatingCast.h"
#include "modules/modulators/LFO.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The "Random" waves of every Dual LFO draw from this one sequence.
constinit RandomSequence gRandom;

} // namespace

void LFO2::SetSampleRate(double sampleRate)
{
    mSampleRate = sampleRate;
    // Without a host the block is a thousandth of the rate, rounded down: 44100 Hz gives 44
    // samples.
    mBlockLength = mHost ? mHost->ControlBlockLength() : SaturatingInt32(std::floor(sampleRate)) / 1000;
}

void LFO2::SetRate(int i)
{
    if (mSynced[i])
        return;
    LFO::Retune(mSampleRate, mRate[i], mCounter[i], mPeriod[i]);
    // The step takes the phase from -1 at counter period - 1 to 1 at counter 0. A period of 1
    // makes it infinite, but PhaseFromCounter never uses it then.
    mPhaseStep[i] = 2.0 / static_cast<double>(mPeriod[i] - 1);
}

double LFO2::PhaseFromCounter(int i) const
{
    // Example: period 5 gives step 0.5, so counters 4, 2 and 0 give phases -1, 0 and 1.
    if (mPeriod[i] <= 1)
        return 1.0;
    double ph = 1.0 - static_cast<double>(mCounter[i]) * mPhaseStep[i];
    if (ph > 1.0)
        ph -= 1.0;
    return ph;
}

void LFO2::SetParam(unsigned idx, double value)
{
    // Relies on each B parameter directly following its A parameter.
    const int i = static_cast<int>(idx % 2); // A and B alternate
    switch (idx) {
    case kWaveformA:
    case kWaveformB:
        mWaveform[i] = SaturatingInt32(std::floor(value));
        break;
    case kRateA:
    case kRateB:
        mRate[i] = value;
        SetRate(i);
        break;
    case kLevelA:
    case kLevelB:
        mLevel[i] = value;
        break;
    case kLevelModDepthA:
    case kLevelModDepthB:
        mLevelModDepth[i] = value;
        break;
    case kLevelModA:
    case kLevelModB:
        mLevelMod[i] = ResolveInput(value, kSignalMod);
        break;
    case kRestartA:
    case kRestartB:
        mRestart[i] = ResolveInput(value, kSignalGate);
        break;
    case kTempoSyncA:
    case kTempoSyncB: {
        // 0 means off; n above 0 selects division n - 1, clamped into the table. For example, 3.7
        // selects division 2. The lock itself waits for the next control tick.
        const std::int32_t n = SaturatingInt32(std::floor(value));
        mSynced[i] = n > 0;
        mDivision[i] = std::clamp(n - 1, 0, kNumTempoDivisions - 1);
        // Leaving sync puts the free rate back at once.
        if (!mSynced[i])
            SetRate(i);
        break;
    }
    default:
        break;
    }
}

void LFO2::ControlTick(bool sounding)
{
    PublishGate();
    for (int i = 0; i < kOscillators; ++i) {
        // The gate is taken from the phase of the last sample before this tick, then published at
        // the next one.
        mGatePending[i] = mPhase[i] < 0.0 ? 1.0 : 0.0; // the first half of the cycle
        if (mSynced[i]) {
            if (mHost)
                LFO::LockToDivision(mHost->Clock(), mDivision[i], mBlockLength, mCounter[i], mPeriod[i]);
            // The division's period is reloaded on every tick, so tempo changes take effect within
            // a block.
            mPhaseStep[i] = 2.0 / static_cast<double>(mPeriod[i] - 1);
        } else if (GateRises(mRestart[i], mLastRestart[i])) {
            mCounter[i] = mPeriod[i];
        }
        // No samples run while silent, so the phase is read once and the counter is moved on by a
        // whole block.
        if (!sounding) {
            mPhase[i] = PhaseFromCounter(i);
            mCounter[i] = LFO::SkipBlock(mCounter[i], mPeriod[i], mBlockLength, mSynced[i]);
        }
    }
}

void LFO2::ProcessSample()
{
    PublishMod();
    for (int i = 0; i < kOscillators; ++i) {
        const double ph = PhaseFromCounter(i);
        mPhase[i] = ph;

        double v;
        switch (mWaveform[i]) {
        case kSine:
            // At phase -1 this is sin(pi) = 0, and at -0.5 it is 1.
            v = std::sin(-kPi * ph); // from 0, rising first
            break;
        case kTriangle:
            // Rises from -1 at phase -1 to 1 at phase 0, then falls back to -1 at phase 1.
            v = ph < 0.0 ? 2.0 * ph + 1.0 : 1.0 - 2.0 * ph;
            break;
        case kSawDown:
            v = -ph;
            break;
        case kSawUp:
            v = ph;
            break;
        case kSquare:
            v = ph < 0.0 ? 1.0 : -1.0;
            break;
        case kRandom:
            // A phase lower than the last one marks a new cycle, so one new value is drawn per
            // cycle.
            if (mLastRandomPhase[i] > ph) // the phase wrapped or restarted
                mRandomValue[i] = gRandom.NextValue();
            v = mRandomValue[i];
            mLastRandomPhase[i] = ph;
            break;
        default:
            v = 0.0;
            break;
        }

        const double a = LFO::ModulatedLevel(mLevel[i], mLevelModDepth[i], mLevelMod[i]);

        if (--mCounter[i] < 0)
            mCounter[i] = mSynced[i] ? 0 : mPeriod[i] - 1;

        mModPending[2 * i] = a * v;
        // Maps v from -1..1 onto 0..a, so v = -1 gives 0.
        mModPending[2 * i + 1] = a * 0.5 * (v + 1.0);
    }
}

void LFO2::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    if (!display || display->Count() != kDisplayCount)
        return;
    for (int i = 0; i < kOscillators; ++i)
        display->SetHidden(kLedA + i, mCounter[i] < mPeriod[i] / 2);
}

void DescribeLFO2(ModuleDescriptor& d)
{
    using enum LFO2::Param;
    d.modOutputs = 4;
    d.gateOutputs = 2;
    std::strcpy(d.modLetters, "A+B#");
    d.modOutputNames = {"A", "A (positive)", "B", "B (positive)"};
    d.gateOutputNames = {"A", "B"};
    d.paramsUsed = kParamCount;
    d.SetPortParams(kSignalMod, {kLevelModA, kLevelModB});
    d.SetPortParams(kSignalGate, {kRestartA, kRestartB});
}

void SetUpLFO2Params(int firstParam, ModuleHost& host)
{
    using enum LFO2::Param;
    static const char* const kWaveforms[] = {"Sine", "Triangle", "Saw Dn", "Saw Up", "Square", "Random"};
    ParamBlock b(host, firstParam);
    b.Clear();
    for (int i = 0; i < LFO2::kOscillators; ++i) {
        // Indices A + i rely on the same A/B adjacency as SetParam.
        b.Enum(kWaveformA + i, 0, 6, kWaveforms);
        b.Double(kRateA + i, 5.5, LFO::kMinRate, LFO::kMaxRate, 0.01, 4.0);
        b.Double(kLevelA + i, 1.0, 0.0, 1.0, 0.01);
        b.Double(kLevelModDepthA + i, 0.0, -1.0, 1.0, 0.01);
        b.Selector(kLevelModA + i);
        b.Selector(kRestartA + i);
        // Offers the single LFO's 21 sync texts: off, then the divisions.
        b.Enum(kTempoSyncA + i, 0, 21, LFO::kTempoSyncTexts);
    }
}
