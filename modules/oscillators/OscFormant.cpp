/*
 * Renders a formant oscillator one sample at a time. ControlTick turns the tuning sum, the formant
 * knob or ratio and two modulations into glide targets. ProcessSample moves the current pitch and
 * formant one step toward those targets, weights the harmonics it reads from the shared sine
 * table, and scales the result by a damping envelope that restarts at every cycle of the
 * fundamental. Each call publishes the value computed on the call before. The window and decay
 * tables are built once per process and shared by every instance.
 */
#include "modules/oscillators/OscFormant.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "framework/IParameter.h"
#include "platform/Text.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"
#include "dsp/SineTable.h"

using namespace osc;

// Checks that the six tuning parameters form the run OscTuning handles, so SetParam can pass it
// idx - kCoarse as a position within that run.
static_assert(OscTuning::IsRun(OscFormant::kCoarse, OscFormant::kFine, OscFormant::kPitchMod1Depth,
                               OscFormant::kPitchMod1, OscFormant::kPitchMod2Depth, OscFormant::kPitchMod2));

namespace {

// Rate-independent tables, built once per process.
struct FormantTables {
    double window[kTableSize];            // 4095 sin^2(pi k / 4096): 0 at the cycle's ends, 4095 in its middle
    double decay[kTableSize];             // exp(-10 k / 4096)
    const double* sine = ::sine::Table(); // sin(2 pi k / 4096)
    static_assert(::sine::kSize == kTableSize);

    FormantTables()
    {
        for (int k = 0; k < kTableSize; ++k) {
            const double s = std::sin(std::numbers::pi * k / kTableSize);
            window[k] = 4095.0 * s * s;
            decay[k] = std::exp(-10.0 * k / kTableSize);
        }
    }
};

// A function-local static: the first call builds the tables, and every later call returns the same
// object.
const FormantTables& Tables()
{
    static const FormantTables tables;
    return tables;
}

// Glide targets stay within the int32 range, where every target beyond the
// tables' ends already sounds the same; this keeps the glides finite.
constexpr double kTargetLimit = 2147483647.0;

double LimitTarget(double target)
{
    return std::clamp(target, -kTargetLimit, kTargetLimit);
}

} // namespace

OscFormant::OscFormant(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : OscBase(desc, voice, host)
{
    // Calling Tables() here means the first instance builds the tables at construction rather than
    // inside its first ProcessSample.
    Tables();
}

void OscFormant::PrepareTables()
{
    Tables();
}

void OscFormant::SetSampleRate(double sampleRate)
{
    OscBase::SetSampleRate(sampleRate);
    mCurrentPitch = kStartPitch;
    mPitchStep = 0.0;
    // A non-positive or non-finite rate gives factor 0, so every step is 0 and the glides stand
    // still. At 48 kHz the factor is 1000/48000, so a step closes the gap to its target in 48
    // samples.
    mGlideFactor = sampleRate > 0.0 && std::isfinite(sampleRate) ? 1000.0 / sampleRate : 0.0;
    // The fundamental's increment at the highest pitch index; ProcessSample mutes any component
    // whose increment exceeds it.
    mTopIncrement = IncrementFor(kPitchMax);
}

void OscFormant::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kMode:
        // Floors the value, then clamps it to the three modes: 1.7 selects Partial and 5 selects
        // Ring.
        mMode = std::clamp(SaturatingInt32(std::floor(value)), static_cast<std::int32_t>(kFixed),
                           static_cast<std::int32_t>(kRing));
        break;
    case kFormant:
        // Maps the knob's 0..1 onto pitch indexes 0..kFormantPitchMax; 0.5 gives 7936.
        mFormantPitch = std::floor(static_cast<double>(kFormantPitchMax) * value);
        break;
    case kRatio:
        mRatio = value;
        break;
    case kDamping:
        mDamping = value;
        break;
    case kFormantModADepth:
        mFormantDepthA = value;
        // Fixed uses the pitch-index depth, while the other modes use the plain depth as an
        // exponent of 50.
        mFormantPitchDepthA = kFormantModSpan * value;
        break;
    case kFormantModA:
        mFormantModA = ResolveInput(value, kSignalMod);
        break;
    case kFormantModBDepth:
        mFormantDepthB = value;
        mFormantPitchDepthB = kFormantModSpan * value;
        break;
    case kFormantModB:
        mFormantModB = ResolveInput(value, kSignalMod);
        break;
    case kCoarse:
    case kFine:
    case kPitchMod1Depth:
    case kPitchMod1:
    case kPitchMod2Depth:
    case kPitchMod2:
        mTuning.SetParam(idx - kCoarse, value, InputResolver(), OscTuning::Rounding::kNearest);
        break;
    default:
        break;
    }
}

// Runs whether or not the voice sounds, so that pitch and formant keep
// following their inputs. A target that is not a number leaves the glide
// where it is.
void OscFormant::ControlTick(bool /*sounding*/)
{
    const double pitch = mTuning.Sum(mPitch);
    // With pitch 7000, current pitch 6144 and factor 1/48, the step is 856/48, about 17.83 per
    // sample.
    mPitchStep = pitch == pitch ? (LimitTarget(pitch) - mCurrentPitch) * mGlideFactor : 0.0;

    const double modA = mFormantModA ? *mFormantModA : 0.0;
    const double modB = mFormantModB ? *mFormantModB : 0.0;
    double target;
    if (mMode == kFixed) {
        const double index = mFormantPitchDepthA * modA + mFormantPitch + mFormantPitchDepthB * modB;
        // In Fixed the modulated formant index, capped at kFormantPitchMax, becomes a phase
        // increment, so mCurrentFormant glides in increment units.
        target = IncrementFor(std::min(SaturatingInt32(index), kFormantPitchMax));
    } else {
        // A modulation sum of 1 multiplies the ratio by 50. Ratio 2 with depth A 0.5 and modA 1
        // gives 2 times the square root of 50, about 14.1.
        target = LimitTarget(mRatio * std::exp((mFormantDepthA * modA + mFormantDepthB * modB) * kLn50));
    }
    mFormantStep = target == target ? (target - mCurrentFormant) * mGlideFactor : 0.0;
}

void OscFormant::ProcessSample()
{
    // Publishes the value from the previous call, then clears it, so a silent sample publishes 0
    // on the next call.
    PublishAudio(0, mAudioPending[0]);
    mAudioPending[0] = 0.0;

    mCurrentPitch += mPitchStep;
    // The glided pitch is rounded to an index, and that index's increment drives the fundamental's
    // phase.
    mIncrement = IncrementFor(SaturatingInt32(std::round(mCurrentPitch)));
    mCurrentFormant += mFormantStep;

    const FormantTables& t = Tables();
    const double c = mCurrentFormant;
    const double inc = static_cast<double>(mIncrement);
    const double top = static_cast<double>(mTopIncrement);
    double lower = 0.0; // weight of harmonic n (of the free sine in "Ring")
    double upper = 0.0; // weight of harmonic n + 1
    if (mMode == kRing) {
        const std::int32_t di = SaturatingInt32(inc * c);
        // Ring mutes its free sine once that sine's increment passes the top increment.
        lower = di <= mTopIncrement ? 1.0 : 0.0;
        mFormantPhase = (mFormantPhase + static_cast<std::uint32_t>(di)) & kPhaseMask;
    } else {
        // r is the formant as a multiple of the fundamental. In Fixed it is the ratio of the two
        // increments; in Partial it is the glided ratio itself.
        const double r = mMode == kFixed ? c / inc : c;
        // The glides keep r within 0 .. 2^31 once the increment table exists;
        // anything else (no table yet, a ratio set below 0) is silent.
        if (r >= 0.0 && r <= kTargetLimit) {
            // The formant lies between harmonics n and n + 1, crossfaded linearly: r = 2.3 gives
            // 0.7 of harmonic 2 and 0.3 of harmonic 3.
            const double n = std::floor(r);
            if (n * inc > top) {
                // both harmonics above the top pitch
            } else if ((n + 1.0) * inc > top) {
                // Only harmonic n lies at or below the top pitch.
                lower = 1.0;
            } else if (r >= 0.5 && r < 1.0) {
                // Below r = 1 only harmonic 1 sounds, fading in from 0 at r = 0.5; r = 0.75 gives
                // weight 0.5.
                upper = 2.0 * r - 1.0;
            } else {
                upper = r - n;
                lower = 1.0 - upper;
            }
            // n < 2^31 and the phase < 2^28: the product fits in 64 bits.
            mFormantPhase = static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) * mPhase) & kPhaseMask;
        }
    }

    // Harmonic n is read at mFormantPhase, which is n times the fundamental's phase. Harmonic n +
    // 1 is read at that phase plus mPhase.
    double v = lower * t.sine[mFormantPhase >> kTableShift];
    if (mMode != kRing)
        v += upper * t.sine[((mPhase + mFormantPhase) & kPhaseMask) >> kTableShift];
    if (v != 0.0) {
        // The window is 0 at the cycle's ends, where the decay is 1. With damping 1 the index
        // reaches 4095 mid-cycle, where the decay is about exp(-10).
        const std::int32_t k = SaturatingInt32(t.window[mPhase >> kTableShift] * mDamping);
        mAudioPending[0] = v * t.decay[std::clamp(k, 0, kTableSize - 1)];
    }
    // The fundamental's phase advances last, so the harmonic phases above were derived from this
    // sample's phase.
    mPhase = (mPhase + static_cast<std::uint32_t>(mIncrement)) & kPhaseMask;
}

void OscFormant::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    if (!display || display->Count() != kDisplayCount)
        return;
    // The formant knob shows only in Fixed, and the ratio knob only in the other two modes.
    display->SetHidden(kFormantKnob, mMode != kFixed);
    display->SetHidden(kRatioKnob, mMode == kFixed);
}

void DisplayFormantPitchHz(double x, char* text)
{
    // Rounds (kFormantPitchMax + 1) times x to a pitch index and shows its frequency as whole Hz.
    const double index = std::floor(static_cast<double>(OscFormant::kFormantPitchMax + 1) * x + 0.5);
    const double hz = PitchToFrequency(SaturatingInt32(index));
    text::FormatInt(text, IParameter::kDisplayTextLength, static_cast<long long>(hz));
}

void DescribeOscFormant(ModuleDescriptor& desc)
{
    using enum OscFormant::Param;
    desc.audioOutputs = 1;
    desc.paramsUsed = kParamCount;
    desc.extraParamsUsed = 0;
    desc.SetPortParams(kSignalMod, {kFormantModA, kFormantModB, kPitchMod1, kPitchMod2});
}

void SetUpOscFormantParams(int firstParam, ModuleHost& host)
{
    using enum OscFormant::Param;
    // The names are listed in the order of the Mode values 0, 1 and 2.
    static const char* const kModes[] = {"Fixed", "Partial", "Ring"};
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Enum(kMode, 0, 3, kModes);
    b.Double(kFormant, 0.0, 0.0, 1.0, 0.001, 0.5, DisplayFormantPitchHz);
    b.Double(kRatio, 1.0, 1.0, 50.0, 0.01, 2.0);
    b.Double(kDamping, 0.0, 0.0, 1.0, 0.01);
    b.Double(kFormantModADepth, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kFormantModA);
    b.Double(kFormantModBDepth, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kFormantModB);
    OscTuning::SetUp(b, kCoarse);
}
