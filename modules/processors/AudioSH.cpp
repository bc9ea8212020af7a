/*
 * Samples an audio input at two phases half a cycle apart and crossfades the two held values with
 * weight tables chosen by the increment. SetSampleRate fetches the shared increment table and
 * resets the phases. ControlTick turns the fixed or tracked pitch, plus modulation, into an
 * increment, re-aligns the second phase and picks the weight and shape tables. ProcessSample
 * publishes the values pending from the sample before, mixes the held values, takes new samples
 * and advances both phases. Output stays silent until a control tick has run after a sample rate
 * was set.
 */
#include "modules/processors/AudioSH.h"

#include <cmath>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/AudioSHTables.h"
#include "dsp/SaturatingCast.h"
#include "dsp/SharedRateTables.h"

namespace {

// Takes the input at a sampling point: armed between a quarter and three
// quarters of its cycle, the value is taken once the phase passes three
// quarters. A non-finite input is held as 0, so that it does not stay for a
// cycle.
inline void SamplingPoint(std::uint32_t phase, bool& armed, double& held, double input)
{
    constexpr std::uint32_t kArm = AudioSH::kQuarterCycle;
    constexpr std::uint32_t kTake = 3 * AudioSH::kQuarterCycle;
    // A take happens only after the phase has crossed the middle half of the cycle, so each cycle
    // takes at most once; an increment that steps over that window takes nothing in that cycle.
    if (!armed) {
        if (phase > kArm && phase < kTake)
            armed = true;
    } else if (phase > kTake) {
        held = std::isfinite(input) ? input : 0.0;
        armed = false;
    }
}

} // namespace

AudioSH::AudioSH(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : Module(desc, voice, host)
{
    // The shared tables are fetched here as well as in every control tick.
    ash::Tables();
}

void AudioSH::SetSampleRate(double sampleRate)
{
    // The shared table is fetched again only when the rate changes.
    if (!mIncrements || mIncrements->sampleRate != sampleRate)
        mIncrements = SharedTableForRate<osc::IncrementTable>(sampleRate);
    // The phases and increment restart, but the weight tables chosen by the last tick are kept.
    mPhase1 = 0;
    mPhase2 = 0;
    mIncrement = 0;
}

void AudioSH::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kInput:
        mInput = ResolveInput(value, kSignalAudio);
        break;
    case kTonality:
        mTonality = value;
        break;
    case kPitch:
        mPitch = SaturatingInt32(std::floor(value));
        // The offset counts 1/128 steps: pitch 2 and tune 5 give 261. Both cases use the other's
        // stored value, so the order they arrive in does not matter.
        mPitchOffset = SaturatingInt32(mPitch * 128.0 + mTune);
        break;
    case kTune:
        mTune = SaturatingInt32(std::floor(value));
        mPitchOffset = SaturatingInt32(mPitch * 128.0 + mTune);
        break;
    case kFixed:
        mFixed = value > 0.5;
        break;
    case kFixedValue:
        mFixedPitch = SaturatingInt32(std::floor(value * kPitchMax));
        break;
    case kPitchDepth1:
        mPitchDepth1 = value;
        break;
    case kPitchMod1:
        mPitchMod1 = ResolveInput(value, kSignalMod);
        break;
    case kPitchDepth2:
        mPitchDepth2 = value;
        break;
    case kPitchMod2:
        mPitchMod2 = ResolveInput(value, kSignalMod);
        break;
    default:
        break;
    }
}

void AudioSH::ControlTick(bool sounding)
{
    // Before SetSampleRate there is no increment table, no tick runs, and mWeight stays null,
    // which keeps the module silent.
    if (!sounding || !mIncrements)
        return;
    // In fixed mode the voice pitch and the coarse and tune offset are ignored.
    const double base = mFixed ? static_cast<double>(mFixedPitch)
                               : static_cast<double>(mPitchSource ? *mPitchSource : 0) + mPitchOffset;
    const double m1 = mPitchMod1 ? mPitchDepth1 * *mPitchMod1 : 0.0;
    const double m2 = mPitchMod2 ? mPitchDepth2 * *mPitchMod2 : 0.0;
    const std::int32_t p = SaturatingInt32(m1 + m2 + base);
    // The index is clamped to 0..kPitchMax, so p = -10 reads entry 0.
    mIncrement = mIncrements->increment[p < 0 ? 0 : (p > kPitchMax ? kPitchMax : p)];
    // Phase 2 is reset to half a cycle behind phase 1 on every tick: phase 1 at 0x02000000 gives
    // 0x0A000000 after the mask.
    mPhase2 = (mPhase1 - kHalfCycle) & kPhaseMask;

    const int t = ash::TableForIncrement(mIncrement);
    const ash::SampleHoldTables& tables = ash::Tables();
    mWeight = tables.weight[t];
    mShape = tables.shape[t];
}

void AudioSH::ProcessSample()
{
    // The output is silent with no input connected or before the first control tick has chosen
    // tables.
    if (!mInput || !mWeight) {
        mAudioPending[0] = mSyncPending[0] = 0.0;
        PublishAudio(0, 0.0);
        PublishSync(0, 0.0);
        return;
    }
    PublishAudio(0, mAudioPending[0]);
    PublishSync(0, mSyncPending[0]);

    // The top 12 bits of each 28-bit phase index the tables, from 0 to 4095.
    const std::uint32_t i1 = mPhase1 >> 16;
    const std::uint32_t i2 = mPhase2 >> 16;
    const double a = mTonality;
    // At tonality 0 each weight comes from the weight table at its own phase; at 1 it is the shape
    // table at the other phase.
    const double w1 = mWeight[i1] + a * (mShape[i2] - mWeight[i1]);
    const double w2 = mWeight[i2] + a * (mShape[i1] - mWeight[i2]);

    const double x = *mInput;
    SamplingPoint(mPhase1, mArmed1, mHeld1, x);
    SamplingPoint(mPhase2, mArmed2, mHeld2, x);
    mAudioPending[0] = w2 * mHeld2 + w1 * mHeld1;

    const std::uint32_t increment = static_cast<std::uint32_t>(mIncrement);
    const std::uint32_t next = mPhase1 + increment;
    // Sync is 1 when phase 1 wraps: 0x0FFFFF00 plus 0x200 passes the mask, so the phase becomes
    // 0x100 and the sync is 1.
    mSyncPending[0] = next > kPhaseMask ? 1.0 : 0.0;
    mPhase1 = next & kPhaseMask;
    mPhase2 = (mPhase2 + increment) & kPhaseMask;
}

void DescribeAudioSH(ModuleDescriptor& d)
{
    using enum AudioSH::Param;
    d.audioOutputs = 1;
    d.syncOutputs = 1;
    d.paramsUsed = kParamCount;
    d.SetPortParams(kSignalAudio, {kInput});
    d.SetPortParams(kSignalMod, {kPitchMod1, kPitchMod2});
}

void SetUpAudioSHParams(int firstParam, ModuleHost& host)
{
    using enum AudioSH::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kInput);
    b.Double(kTonality, 1.0, 0.0, 1.0, 0.01);
    b.Integer(kPitch, 0.0, -24.0, 24.0);
    b.Integer(kTune, 0.0, -128.0, 128.0, DisplayPercentOf128);
    b.Bool(kFixed, false);
    b.Double(kFixedValue, 1.0, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    b.Double(kPitchDepth1, 0.0, -6145.0, 6145.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(kPitchMod1);
    b.Double(kPitchDepth2, 0.0, -6145.0, 6145.0, 0.01, 1.0, DisplayOctaves);
    b.Selector(kPitchMod2);
}
