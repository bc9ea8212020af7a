#include "modules/oscillators/OscLinFM.h"

#include <emmintrin.h>

#include <cmath>
#include <limits>

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"

using namespace osc;

namespace {

// trunc(v) modulo one cycle, in 0 .. 2^28 - 1, for the values the usual
// path does not take: exact for any finite v (within the 64-bit range the low
// 28 bits of the truncated value are the residue, beyond it fmod is exact on
// doubles); no offset when not finite.
std::uint32_t WrapPhaseFar(double v)
{
    if (v > -4.6e18 && v < 4.6e18)
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(v)) & kPhaseMask;
    if (!std::isfinite(v))
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::fmod(v, 268435456.0))) & kPhaseMask;
}

// trunc(v) modulo 2^32 (so modulo one cycle once the read point is masked)
// into `wrapped` when one truncating conversion gives it; false for the
// values WrapPhaseFar takes. The conversion yields
// the integer "indefinite" value (the type's minimum) for NaN and
// out-of-range v, so one comparison of its result picks them out; the
// minimum itself, an exact conversion, goes the long way too and comes out
// the same.
inline bool WrapPhaseNear(double v, std::uint32_t& wrapped)
{
#if defined(__x86_64__)
    const long long t = _mm_cvttsd_si64(_mm_set_sd(v));
    const bool converted = t != std::numeric_limits<long long>::min();
#else
    const int t = _mm_cvttsd_si32(_mm_set_sd(v));
    const bool converted = t != std::numeric_limits<int>::min();
#endif
    wrapped = static_cast<std::uint32_t>(t);
    return converted;
}

} // namespace

OscLinFM::OscLinFM(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : RestartingOsc(desc, voice, host) {}

void OscLinFM::SetSampleRate(double sampleRate)
{
    OscBase::SetSampleRate(sampleRate);
    // The states are kept: the filter carries on across a rate change.
    mFmFilter.SetCoefficients(kFmCutoff, 0.0, sampleRate);
    mRestart.lastGate = 0.0;
}

void OscLinFM::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kWave:
        mWave = SaturatingInt32(std::floor(value));
        break;
    case kFmDepth:
        mFmDepth = value;
        break;
    case kFmIn:
        mFmIn = ResolveInput(value, kSignalAudio);
        break;
    case kFmDepthModDepth:
        mFmDepthModDepth = value;
        break;
    case kFmDepthMod:
        mFmDepthMod = ResolveInput(value, kSignalMod);
        break;
    default:
        SetRunParam(idx, value);
        break;
    }
}

void OscLinFM::ControlTick(bool sounding)
{
    if (!sounding)
        return;
    TickPitch();
    mSecondPhase = mWave == kSquare ? (mPhase - kHalfRange) & kPhaseMask : mPhase;

    // Kept while the input is unconnected; an infinite modulation gives no FM
    // rather than an offset that would stay non-finite for a block.
    if (mFmIn) {
        double amount = 268435456.0 * mFmDepth;
        if (mFmDepthMod)
            amount *= (*mFmDepthMod - 1.0) * mFmDepthModDepth + 1.0;
        mFmAmount = std::isfinite(amount) ? amount : 0.0;
        mFmMoves = mFmAmount != 0.0;
    }
}

void OscLinFM::ProcessSample()
{
    // Table reads and the sync pulse: the pending values are always finite.
    if (!PublishLast<kPendingFinite>())
        return;

    // The modulation moves only the read points: the accumulator, the sync
    // output and the restarts follow the unmodulated cycle.
    if (mFmIn) {
        // The filter first: its states carry the longest chain from sample to
        // sample. It runs on every connected sample; its output moves the read
        // points only at a non-zero amount (0 times any output is no offset).
        const double y = mFmFilter.ProcessNoFeedback(*mFmIn);
        mRestart.Apply(mPhase, mSecondPhase);
        if (mFmMoves) [[likely]] {
            const double offset = y * mFmAmount;
            std::uint32_t d;
            if (!WrapPhaseNear(offset, d))
                return EndSampleFar(offset);
            return EndSampleAt((mPhase + d) & kPhaseMask, (mSecondPhase + d) & kPhaseMask);
        }
    } else {
        mRestart.Apply(mPhase, mSecondPhase);
    }
    EndSampleAt(mPhase, mSecondPhase);
}

bool OscLinFM::BindRun(RunBinder& b)
{
    return BindSamples(b) && b.Input(mFmIn, mRunFmIn);
}

// As ProcessSample, with what holds through the run in locals (the stores to
// the run values may alias any member).
void OscLinFM::ProcessRun(int n)
{
    const double* table = mTable;
    const std::int32_t wave = mWave;
    if (!mFmIn) {
        RunSamples(n, [&](int, std::uint32_t p, std::uint32_t q) { return ValueAt(table, wave, p, q); });
        return;
    }
    const RunInput fmIn = mRunFmIn;
    const double amount = mFmAmount;
    const bool moves = mFmMoves;
    ZdfLowPass4 filter = mFmFilter;
    RunSamples(n, [&](int i, std::uint32_t p, std::uint32_t q) {
        const double y = filter.ProcessNoFeedback(fmIn[i]);
        if (!moves)
            return ValueAt(table, wave, p, q);
        const double offset = y * amount;
        std::uint32_t d;
        if (!WrapPhaseNear(offset, d)) [[unlikely]]
            d = WrapPhaseFar(offset);
        return ValueAt(table, wave, (p + d) & kPhaseMask, (q + d) & kPhaseMask);
    });
    mFmFilter = filter;
}

void OscLinFM::EndSampleFar(double offset)
{
    const std::uint32_t d = WrapPhaseFar(offset);
    EndSampleAt((mPhase + d) & kPhaseMask, (mSecondPhase + d) & kPhaseMask);
}

void DescribeOscLinFM(ModuleDescriptor& desc)
{
    using enum OscLinFM::Param;
    desc.audioOutputs = 1;
    desc.syncOutputs = 1;
    desc.paramsUsed = kParamCount;
    desc.extraParamsUsed = 0;
    desc.SetPortParams(kSignalAudio, {kFmIn});
    desc.SetPortParams(kSignalMod, {kPhaseMod, kFmDepthMod, kPitchMod1, kPitchMod2});
    desc.SetPortParams(kSignalGate, {kGate});
    desc.SetPortParams(kSignalSync, {kSyncIn});
}

void SetUpOscLinFMParams(int firstParam, ModuleHost& host)
{
    using enum OscLinFM::Param;
    static const char* const kWaves[] = {"Sine", "Saw", "Square", "Triangle"};
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Enum(kWave, 0, 4, kWaves);
    b.Double(kFmDepth, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kFmIn);
    b.Double(kFmDepthModDepth, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kFmDepthMod);
    OscTuning::SetUp(b, kCoarse);
    OscRestart::SetUp(b, kSyncIn);
}
