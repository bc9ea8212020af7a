#include "modules/oscillators/Oscillator.h"

#include <cmath>

#include "core/ModuleDescriptor.h"
#include "modules/DisplayCallbacks.h"
#include "modules/ParamBlock.h"
#include "modules/dsp/SaturatingCast.h"

using namespace osc;

Oscillator::Oscillator(ModuleDescriptor* desc, PolyVoice* voice, Tarnvale* plug) : OscBase(desc, voice, plug) {}

void Oscillator::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case 0:
        mWave = SaturatingInt32(std::floor(value));
        break;
    case 1:
        mWidth = value;
        break;
    case 2:
        mWidthModDepth = value;
        break;
    case 3:
        mWidthMod = ResolveInput(value, kSignalMod);
        break;
    case 4:
        mCoarse = SaturatingInt32(std::floor(value));
        mPitchOffset = SaturatingInt32(mCoarse * 128.0 + mFine);
        break;
    case 5:
        mFine = SaturatingInt32(std::floor(value));
        mPitchOffset = SaturatingInt32(mCoarse * 128.0 + mFine);
        break;
    case 6:
        mPitchMod1Depth = value;
        break;
    case 7:
        mPitchMod1 = ResolveInput(value, kSignalMod);
        break;
    case 8:
        mPitchMod2Depth = value;
        break;
    case 9:
        mPitchMod2 = ResolveInput(value, kSignalMod);
        break;
    case 10:
        mSyncIn = ResolveInput(value, kSignalSync);
        break;
    case 11:
        mStartPhase = value;
        break;
    case 12:
        mPhaseMod = ResolveInput(value, kSignalMod);
        break;
    case 13:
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
    desc.ResetDescription();
    desc.type = 1;
    desc.category = kCategoryOscillators;
    desc.audioClass = true;
    desc.modInputs = 4;
    desc.gateInputs = 1;
    desc.syncInputs = 1;
    desc.audioOutputs = 1;
    desc.syncOutputs = 1;
    desc.paramsUsed = 14;
    desc.extraParamsUsed = 0;
    desc.SetPortParams(kSignalMod, {3, 7, 9, 12});
    desc.SetPortParams(kSignalGate, {13});
    desc.SetPortParams(kSignalSync, {10});
    desc.BuildNames();
}

void SetUpOscillatorParams(int firstParam, Tarnvale* plug)
{
    static const char* const kWaves[] = {"Sine", "Saw", "Pulse", "Triangle", "Noise"};
    ParamBlock b(plug, firstParam);
    b.Clear();
    b.Enum(0, 1, 5, kWaves);
    b.Double(1, 0.0, 0.0, 1.0, 0.01);
    b.Double(2, 0.0, -1.0, 1.0, 0.01);
    b.Selector(3);
    b.Integer(4, 0.0, -24.0, 24.0);
    b.Integer(5, 0.0, -128.0, 128.0, DisplayPercentOf128);
    b.Double(6, 0.0, -6145.0, 6145.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(7);
    b.Double(8, 0.0, -6145.0, 6145.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(9);
    b.Selector(10);
    b.Double(11, 0.0, 0.0, 1.0, 1.0 / 360.0, 1.0, DisplayDegrees);
    b.Selector(12);
    b.Selector(13);
}
