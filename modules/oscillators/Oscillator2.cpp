#include "modules/oscillators/Oscillator2.h"

#include <cmath>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "modules/dsp/SaturatingCast.h"

using namespace osc;

namespace {

// Second read point of a wave at a width: the Oscillator's offsets; none
// outside 0..1.
std::uint32_t SecondPhase(std::int32_t wave, double w, std::uint32_t phase)
{
    if (!(w >= 0.0 && w <= 1.0))
        return phase;
    double offset;
    if (wave == Oscillator2::kPulse)
        offset = kHalfRange * (1.0 - w);
    else if (wave == Oscillator2::kTriangle)
        offset = kHalfRange * (1.0 - w / 2.0);
    else
        offset = kHalfRange * w;
    return static_cast<std::uint32_t>(SaturatingInt32(offset + phase)) & kPhaseMask;
}

// One sample of one oscillator: its value from the read points, then the
// advance with the sync value of the wrap.
inline double Render(std::int32_t wave, const double* t, std::uint32_t& phase, std::uint32_t& second,
                     std::int32_t increment, double noise, double& sync)
{
    const std::uint32_t p = phase >> kTableShift;
    const std::uint32_t q = second >> kTableShift;
    double v;
    switch (wave) {
    case Oscillator2::kPulse:
    case Oscillator2::kTriangle:
        v = t[p] - t[q];
        break;
    case Oscillator2::kNoise:
        v = noise;
        break;
    default:
        v = t[p] + 0.5 * t[q];
        break;
    }
    const std::uint32_t next = phase + static_cast<std::uint32_t>(increment);
    if (next >= kPhaseRange) {
        phase = next & kPhaseMask;
        sync = 1.0;
    } else {
        phase = next;
        sync = 0.0;
    }
    second = (second + static_cast<std::uint32_t>(increment)) & kPhaseMask;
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
        mCoarse = SaturatingInt32(std::floor(value));
        mPitchOffset = SaturatingInt32(mCoarse * 128.0 + mFine);
        break;
    case kCoarseB:
        mCoarseB = SaturatingInt32(std::floor(value));
        mPitchOffsetB = SaturatingInt32(mCoarseB * 128.0 + mFineB);
        break;
    case kFineA:
        mFine = SaturatingInt32(std::floor(value));
        mPitchOffset = SaturatingInt32(mCoarse * 128.0 + mFine);
        break;
    case kFineB:
        mFineB = SaturatingInt32(std::floor(value));
        mPitchOffsetB = SaturatingInt32(mCoarseB * 128.0 + mFineB);
        break;
    case kPitchModADepth:
        mPitchMod1Depth = value;
        break;
    case kPitchModA:
        mPitchMod1 = ResolveInput(value, kSignalMod);
        break;
    case kPitchModBDepth:
        mPitchMod2Depth = value;
        break;
    case kPitchModB:
        mPitchMod2 = ResolveInput(value, kSignalMod);
        break;
    default:
        break;
    }
}

void Oscillator2::ControlTick(bool sounding)
{
    if (!sounding)
        return;
    const double pitch = static_cast<double>(mPitch ? *mPitch : 0);
    double a = pitch + static_cast<double>(mPitchOffset);
    if (mPitchMod1)
        a += mPitchMod1Depth * *mPitchMod1;
    double b = pitch + static_cast<double>(mPitchOffsetB);
    if (mPitchMod2)
        b += mPitchMod2Depth * *mPitchMod2;
    mIncrement = IncrementFor(SaturatingInt32(a));
    mIncrementB = IncrementFor(SaturatingInt32(b));

    mSecondPhase = SecondPhase(mWave, mWidthA, mPhase);
    mSecondPhaseB = SecondPhase(mWaveB, mWidthB, mPhaseB);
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
    if (!mTable) {
        mAudioPending[0] = mAudioOut[0] = 0.0;
        mSyncPending[0] = mSyncOut[0] = 0.0;
        return;
    }
    mAudioOut[0] = mAudioPending[0];
    mSyncOut[0] = mSyncPending[0];
    mAudioPending[0] = Render(mWave, mTable, mPhase, mSecondPhase, mIncrement, noiseA, mSyncPending[0]);

    if (!mTableB) {
        mAudioPending[1] = mAudioOut[1] = 0.0;
        mSyncPending[1] = mSyncOut[1] = 0.0;
        return;
    }
    mAudioOut[1] = mAudioPending[1];
    mSyncOut[1] = mSyncPending[1];
    mAudioPending[1] = Render(mWaveB, mTableB, mPhaseB, mSecondPhaseB, mIncrementB, noiseB, mSyncPending[1]);
}

void DescribeOscillator2(ModuleDescriptor& desc)
{
    using enum Oscillator2::Param;
    desc.ResetDescription();
    desc.type = 25;
    desc.category = kCategoryOscillators;
    desc.audioClass = true;
    desc.modInputs = 2;
    desc.audioOutputs = 2;
    desc.syncOutputs = 2;
    desc.paramsUsed = kParamCount;
    desc.extraParamsUsed = 0;
    std::strcpy(desc.audioLetters, "AB");
    desc.SetPortParams(kSignalMod, {kPitchModA, kPitchModB});
    desc.BuildNames();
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
    b.Double(kPitchModADepth, 0.0, -6145.0, 6145.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(kPitchModA);
    b.Double(kPitchModBDepth, 0.0, -6145.0, 6145.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(kPitchModB);
}
