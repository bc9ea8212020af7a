#include "modules/oscillators/Oscillator.h"

#include <cmath>

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/OscReadPoints.h"
#include "dsp/SaturatingCast.h"

using namespace osc;

static_assert(OscTuning::IsRun(Oscillator::kCoarse, Oscillator::kFine, Oscillator::kPitchMod1Depth,
                               Oscillator::kPitchMod1, Oscillator::kPitchMod2Depth, Oscillator::kPitchMod2));
static_assert(OscRestart::IsRun(Oscillator::kSyncIn, Oscillator::kStartPhase, Oscillator::kPhaseMod,
                                Oscillator::kGate));
static_assert(Oscillator::kPulse == kWavePulse && Oscillator::kTriangle == kWaveTriangle);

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
    case kFine:
    case kPitchMod1Depth:
    case kPitchMod1:
    case kPitchMod2Depth:
    case kPitchMod2:
        mTuning.SetParam(idx - kCoarse, value, InputResolver());
        break;
    case kSyncIn:
    case kStartPhase:
    case kPhaseMod:
    case kGate:
        mRestart.SetParam(idx - kSyncIn, value, InputResolver());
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
    mEffectiveWidth = mWidth + (mWidthMod ? mWidthModDepth * *mWidthMod : 0.0);
    mSecondPhase = WidthPhase(mWave, mEffectiveWidth, mPhase);
    mTable = ChooseTable(mWave, mIncrement);
    mRestart.Tick();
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

    mRestart.Apply(mPhase, mSecondPhase);
    mAudioPending[0] =
        mWave == kNoise ? NoiseSample(mEffectiveWidth) : TwoPointValue(mWave, mTable, mPhase, mSecondPhase);
    mSyncPending[0] = AdvancePhases(mPhase, mSecondPhase, mIncrement);
}

void DescribeOscillator(ModuleDescriptor& desc)
{
    using enum Oscillator::Param;
    desc.audioOutputs = 1;
    desc.syncOutputs = 1;
    desc.paramsUsed = kParamCount;
    desc.extraParamsUsed = 0;
    desc.SetPortParams(kSignalMod, {kWidthMod, kPitchMod1, kPitchMod2, kPhaseMod});
    desc.SetPortParams(kSignalGate, {kGate});
    desc.SetPortParams(kSignalSync, {kSyncIn});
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
    OscTuning::SetUp(b, kCoarse);
    OscRestart::SetUp(b, kSyncIn);
}
