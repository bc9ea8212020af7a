#include "modules/oscillators/Oscillator.h"

#include <cmath>

#include "core/ModuleDescriptor.h"
#include "core/DisplayCallbacks.h"
#include "modules/ParamBlock.h"
#include "modules/dsp/SaturatingCast.h"

using namespace osc;

Oscillator::Oscillator(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : OscBase(desc, voice, host) {}

void Oscillator::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kWave:
        mWave = SaturatingInt32(std::floor(value));
        break;
    case kWidth:
        mWidth = value;
        break;
    case kWidthModDepth:
        mWidthModDepth = value;
        break;
    case kWidthMod:
        mWidthMod = ResolveInput(value, kSignalMod);
        break;
    case kCoarse:
        mCoarse = SaturatingInt32(std::floor(value));
        mPitchOffset = SaturatingInt32(mCoarse * 128.0 + mFine);
        break;
    case kFine:
        mFine = SaturatingInt32(std::floor(value));
        mPitchOffset = SaturatingInt32(mCoarse * 128.0 + mFine);
        break;
    case kPitchMod1Depth:
        mPitchMod1Depth = value;
        break;
    case kPitchMod1:
        mPitchMod1 = ResolveInput(value, kSignalMod);
        break;
    case kPitchMod2Depth:
        mPitchMod2Depth = value;
        break;
    case kPitchMod2:
        mPitchMod2 = ResolveInput(value, kSignalMod);
        break;
    case kSyncIn:
        mSyncIn = ResolveInput(value, kSignalSync);
        break;
    case kStartPhase:
        mStartPhase = value;
        break;
    case kPhaseMod:
        mPhaseMod = ResolveInput(value, kSignalMod);
        break;
    case kGate:
        mGate = ResolveInput(value, kSignalGate);
        break;
    default:
        break;
    }
}

void Oscillator::ControlTick(bool sounding)
{
    if (!sounding)
        return;
    mIncrement = IncrementFor(PitchIndex());

    const double w = mWidth + (mWidthMod ? mWidthModDepth * *mWidthMod : 0.0);
    mEffectiveWidth = w;
    if (!(w >= 0.0 && w <= 1.0)) {
        mSecondPhase = mPhase;
    } else {
        double offset;
        if (mWave == kPulse)
            offset = kHalfRange * (1.0 - w);
        else if (mWave == kTriangle)
            offset = kHalfRange * (1.0 - w / 2.0);
        else
            offset = kHalfRange * w;
        mSecondPhase = static_cast<std::uint32_t>(SaturatingInt32(offset + mPhase)) & kPhaseMask;
    }

    mTable = ChooseTable(mWave, mIncrement);

    if (mGate) {
        const double g = *mGate;
        if (g > mLastGate)
            mResetPending = true;
        mLastGate = g;
        mResetPhase = PhaseOfCycles(mPhaseMod ? mStartPhase + *mPhaseMod : mStartPhase);
    }
}

void Oscillator::ProcessSample()
{
    if (!mTable) {
        mAudioPending[0] = mAudioOut[0] = 0.0;
        mSyncPending[0] = mSyncOut[0] = 0.0;
        return;
    }
    // Publish (one output of each kind; plain stores beat a copy call per sample).
    mAudioOut[0] = mAudioPending[0];
    mSyncOut[0] = mSyncPending[0];

    if (mSyncIn && *mSyncIn > 0.0) {
        mSecondPhase = (mSecondPhase - mPhase) & kPhaseMask;
        mPhase = 0;
    } else if (mResetPending) {
        mSecondPhase = (mSecondPhase - mPhase + mResetPhase) & kPhaseMask;
        mPhase = mResetPhase;
        mResetPending = false;
    }

    const double* t = mTable;
    const std::uint32_t p = mPhase >> kTableShift;
    const std::uint32_t q = mSecondPhase >> kTableShift;
    switch (mWave) {
    case kPulse:
    case kTriangle:
        mAudioPending[0] = t[p] - t[q];
        break;
    case kNoise:
        mAudioPending[0] = NoiseSample(mEffectiveWidth);
        break;
    default:
        mAudioPending[0] = t[p] + 0.5 * t[q];
        break;
    }

    const std::uint32_t next = mPhase + static_cast<std::uint32_t>(mIncrement);
    if (next >= kPhaseRange) {
        mPhase = next & kPhaseMask;
        mSyncPending[0] = 1.0;
    } else {
        mPhase = next;
        mSyncPending[0] = 0.0;
    }
    mSecondPhase = (mSecondPhase + static_cast<std::uint32_t>(mIncrement)) & kPhaseMask;
}

void DescribeOscillator(ModuleDescriptor& desc)
{
    using enum Oscillator::Param;
    desc.ResetDescription();
    desc.type = 1;
    desc.category = kCategoryOscillators;
    desc.audioClass = true;
    desc.modInputs = 4;
    desc.gateInputs = 1;
    desc.syncInputs = 1;
    desc.audioOutputs = 1;
    desc.syncOutputs = 1;
    desc.paramsUsed = kParamCount;
    desc.extraParamsUsed = 0;
    desc.SetPortParams(kSignalMod, {kWidthMod, kPitchMod1, kPitchMod2, kPhaseMod});
    desc.SetPortParams(kSignalGate, {kGate});
    desc.SetPortParams(kSignalSync, {kSyncIn});
    desc.BuildNames();
}

void SetUpOscillatorParams(int firstParam, ModuleHost& host)
{
    using enum Oscillator::Param;
    static const char* const kWaves[] = {"Sine", "Saw", "Pulse", "Triangle", "Noise"};
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Enum(kWave, 1, 5, kWaves);
    b.Double(kWidth, 0.0, 0.0, 1.0, 0.01);
    b.Double(kWidthModDepth, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kWidthMod);
    b.Integer(kCoarse, 0.0, -24.0, 24.0);
    b.Integer(kFine, 0.0, -128.0, 128.0, DisplayPercentOf128);
    b.Double(kPitchMod1Depth, 0.0, -6145.0, 6145.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(kPitchMod1);
    b.Double(kPitchMod2Depth, 0.0, -6145.0, 6145.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(kPitchMod2);
    b.Selector(kSyncIn);
    b.Double(kStartPhase, 0.0, 0.0, 1.0, 1.0 / 360.0, 1.0, DisplayDegrees);
    b.Selector(kPhaseMod);
    b.Selector(kGate);
}
