/*
 * Runs two table oscillators, A and B, on one voice pitch, each with its own wave, width, tuning
 * and one pitch modulation. A lives in OscBase's fields and mTuning, and B in the B fields and
 * mTuningB. SetParam routes each index to the field or tuning of its oscillator. ControlTick
 * derives each increment, second read point and table, and records whether noise is needed.
 * ProcessSample publishes what the sample before rendered and renders the next value of A and then
 * B. The module has no restart or sync input.
 */
#include "modules/oscillators/Oscillator2.h"

#include <cmath>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/OscReadPoints.h"
#include "dsp/SaturatingCast.h"

using namespace osc;

static_assert(Oscillator2::kPulse == kWavePulse && Oscillator2::kTriangle == kWaveTriangle);
// A's four pitch-modulation indices must form a PitchMods run. B's depth and input are then the
// run's second pair, which lets SetUp write all four records in one call.
static_assert(PitchMods::IsRun(Oscillator2::kPitchModADepth, Oscillator2::kPitchModA, Oscillator2::kPitchModBDepth,
                               Oscillator2::kPitchModB));

namespace {

// One sample of one oscillator: its value from the read points, then the
// advance with the sync value of the wrap.
inline double Render(std::int32_t wave, const double* t, std::uint32_t& phase, std::uint32_t& second,
                     std::int32_t increment, double noise, double& sync)
{
    // Noise takes the value drawn in ProcessSample; the phases still advance below, so sync keeps
    // the pitch.
    const double v = wave == Oscillator2::kNoise ? noise : TwoPointValue(wave, t, phase, second);
    sync = AdvancePhases(phase, second, increment);
    return v;
}

} // namespace

Oscillator2::Oscillator2(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : OscBase(desc, voice, host) {}

void Oscillator2::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kWaveA:
        mWave = SaturatingInt32(std::floor(value));
        break;
    case kWaveB:
        mWaveB = SaturatingInt32(std::floor(value));
        break;
    case kWidthA:
        mWidthA = value;
        break;
    case kWidthB:
        mWidthB = value;
        break;
    case kCoarseA:
        mTuning.SetParam(OscTuning::kCoarse, value, InputResolver());
        break;
    case kCoarseB:
        mTuningB.SetParam(OscTuning::kCoarse, value, InputResolver());
        break;
    case kFineA:
        mTuning.SetParam(OscTuning::kFine, value, InputResolver());
        break;
    case kFineB:
        mTuningB.SetParam(OscTuning::kFine, value, InputResolver());
        break;
    case kPitchModADepth:
    case kPitchModA:
        // Subtracting the first index gives 0 for the depth and 1 for the input, which are kDepth1
        // and kInput1 of A's tuning.
        mTuning.mods.SetParam(idx - kPitchModADepth, value, InputResolver());
        break;
    case kPitchModBDepth:
    case kPitchModB:
        // The same offset puts B's depth and input into modulation 1 of mTuningB.
        mTuningB.mods.SetParam(idx - kPitchModBDepth, value, InputResolver());
        break;
    default:
        break;
    }
}

void Oscillator2::ControlTick(bool sounding)
{
    if (!sounding)
        return;
    mIncrement = IncrementFor(PitchIndex());
    // B's pitch index is its own tuning applied to the shared pitch, saturated to int32 before the
    // increment lookup.
    mIncrementB = IncrementFor(SaturatingInt32(mTuningB.Sum(mPitch)));

    mSecondPhase = WidthPhase(mWave, mWidthA, mPhase);
    mSecondPhaseB = WidthPhase(mWaveB, mWidthB, mPhaseB);
    // This flag is computed once per tick so that ProcessSample draws noise only when either wave
    // needs it.
    mNoiseNeeded = mWave == kNoise || mWaveB == kNoise;
    mTable = ChooseTable(mWave, mIncrement);
    mTableB = ChooseTable(mWaveB, mIncrementB);
}

void Oscillator2::ProcessSample()
{
    // Both values are drawn whenever either oscillator plays noise: the one
    // pink filter then advances twice per sample.
    double noiseA = 0.0, noiseB = 0.0;
    if (mNoiseNeeded) {
        noiseA = NoiseSample(mWidthA);
        noiseB = NoiseSample(mWidthB);
    }
    // Without A's table (before the first control tick), A's outputs are zeroed, its pending
    // values are cleared and the sample ends here.
    if (!mTable) {
        mAudioPending[0] = mSyncPending[0] = 0.0;
        PublishAudio(0, 0.0);
        PublishSync(0, 0.0);
        return;
    }
    // These publish the values rendered on the sample before, so each output lags one sample
    // behind its phase.
    PublishAudio(0, mAudioPending[0]);
    PublishSync(0, mSyncPending[0]);
    mAudioPending[0] = Render(mWave, mTable, mPhase, mSecondPhase, mIncrement, noiseA, mSyncPending[0]);

    if (!mTableB) {
        mAudioPending[1] = mSyncPending[1] = 0.0;
        PublishAudio(1, 0.0);
        PublishSync(1, 0.0);
        return;
    }
    PublishAudio(1, mAudioPending[1]);
    PublishSync(1, mSyncPending[1]);
    mAudioPending[1] = Render(mWaveB, mTableB, mPhaseB, mSecondPhaseB, mIncrementB, noiseB, mSyncPending[1]);
}

void DescribeOscillator2(ModuleDescriptor& desc)
{
    using enum Oscillator2::Param;
    desc.audioOutputs = 2;
    desc.syncOutputs = 2;
    desc.paramsUsed = kParamCount;
    desc.extraParamsUsed = 0;
    std::strcpy(desc.audioLetters, "AB");
    // Only the two pitch modulations are modulation ports; there are no gate or sync inputs.
    desc.SetPortParams(kSignalMod, {kPitchModA, kPitchModB});
}

void SetUpOscillator2Params(int firstParam, ModuleHost& host)
{
    using enum Oscillator2::Param;
    static const char* const kWaves[] = {"Sine", "Saw", "Pulse", "Triangle", "Noise"};
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Enum(kWaveA, 1, 5, kWaves);
    b.Enum(kWaveB, 1, 5, kWaves);
    b.Double(kWidthA, 0.0, 0.0, 1.0, 0.01);
    b.Double(kWidthB, 0.0, 0.0, 1.0, 0.01);
    b.Integer(kCoarseA, 0.0, -24.0, 24.0);
    b.Integer(kCoarseB, 0.0, -24.0, 24.0);
    b.Integer(kFineA, 0.0, -128.0, 128.0, DisplayPercentOf128);
    b.Integer(kFineB, 0.0, -128.0, 128.0, DisplayPercentOf128);
    // This writes A's depth and input and then B's, which are the four consecutive indices the
    // static assertion checks.
    PitchMods::SetUp(b, kPitchModADepth);
}
