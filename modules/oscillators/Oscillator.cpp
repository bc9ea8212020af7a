/*
 * Runs one band-limited table oscillator per voice, with noise as a fifth wave. SetParam stores
 * the wave and width settings itself and hands every other index to the shared tuning and restart
 * runs. ControlTick turns pitch into an increment and a table, then derives the width and the
 * second read point. ProcessSample publishes the value computed on the sample before and renders
 * the next one, so the output lags one sample. Table waves may also be rendered in runs through
 * BindRun and ProcessRun. DescribeOscillator and SetUpOscillatorParams declare the ports and
 * parameter records.
 */
#include "modules/oscillators/Oscillator.h"

#include <cmath>

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/OscReadPoints.h"
#include "dsp/SaturatingCast.h"

using namespace osc;

// The wave values handed to the shared read-point functions must equal this class's pulse and
// triangle values.
static_assert(Oscillator::kPulse == kWavePulse && Oscillator::kTriangle == kWaveTriangle);

Oscillator::Oscillator(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : RestartingOsc(desc, voice, host) {}

void Oscillator::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kWave:
        // Flooring before the saturating cast maps any double onto an int32 wave: 2.7 becomes 2,
        // which is pulse.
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
    default:
        SetRunParam(idx, value);
        break;
    }
}

void Oscillator::ControlTick(bool sounding)
{
    if (!sounding)
        return;
    TickPitch();
    // The width is not clamped here: width 0.3, depth 0.5 and modulation 0.4 give 0.5.
    mEffectiveWidth = mWidth + (mWidthMod ? mWidthModDepth * *mWidthMod : 0.0);
    mSecondPhase = WidthPhase(mWave, mEffectiveWidth, mPhase);
}

void Oscillator::ProcessSample()
{
    if (!BeginSample())
        return;
    // Noise ignores the read points, but EndSample still advances them, so the sync output keeps
    // pulsing at the pitch.
    EndSample(mWave == kNoise ? NoiseSample(mEffectiveWidth) : TableWave(mPhase, mSecondPhase));
}

bool Oscillator::BindRun(RunBinder& binder)
{
    // The noise draws from a sequence all instances share: in runs the
    // instances of a voice would draw in another order.
    return mWave != kNoise && BindSamples(binder);
}

void Oscillator::ProcessRun(int n)
{
    // The sample index is unused: each value is a table read at the run's two read points.
    RunSamples(n, [this](int, std::uint32_t phase, std::uint32_t second) { return TableWave(phase, second); });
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
