#include "modules/oscillators/OscWavetable.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/GateRise.h"
#include "dsp/OscReadPoints.h"
#include "dsp/RealFft.h"
#include "dsp/SaturatingCast.h"
#include "dsp/SharedRateTables.h"
#include "dsp/WavetableImport.h"
#include "dsp/WavetableLayout.h"
#include "platform/RealTimeThread.h"
#include "tuning/Pitch.h"

// Phase increment per sample of each FinePitch at one rate, for the 27-bit
// phase: trunc(frequency x 2^27 / rate).
struct WavetableIncrements {
    explicit WavetableIncrements(double rate) : sampleRate(rate)
    {
        for (std::int32_t i = 0; i <= kPitchMax; ++i)
            increment[i] = SaturatingInt32(PitchToFrequency(i) * 134217728.0 / rate);
    }
    double sampleRate;
    std::int32_t increment[kPitchMax + 1];
};

static_assert(OscTuning::IsRun(OscWavetable::kCoarse, OscWavetable::kFine, OscWavetable::kPitchMod1Depth,
                               OscWavetable::kPitchMod1, OscWavetable::kPitchMod2Depth, OscWavetable::kPitchMod2));

namespace {

constexpr int kWordsPerTable = wavetable::kTableSize;
static_assert(OscWavetable::kWaveSize == wavetable::kTableSize);

} // namespace

OscWavetable::OscWavetable(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : Module(desc, voice, host)
{
    RealFft::Prepare();
}

OscWavetable::~OscWavetable() = default;

int OscWavetable::HarmonicCount(std::int32_t increment)
{
    // Harmonic k sounds at k x increment / 2^27 of the rate, below half the
    // rate while k x increment < 2^26: ceil(2^26 / increment) of them, the DC
    // included. (1024 / (increment >> 16) would keep up to twice as many at
    // low pitches, the upper ones folding back from above half the rate.)
    if (increment <= 0)
        return kHarmonicLimit;
    const std::int64_t below = ((std::int64_t{1} << 26) + increment - 1) / increment;
    return static_cast<int>(std::min<std::int64_t>(kHarmonicLimit, below));
}

void OscWavetable::SetSampleRate(double sampleRate)
{
    if (!mIncrements || mIncrements->sampleRate != sampleRate)
        mIncrements = SharedTableForRate<WavetableIncrements>(sampleRate);
    mPhase = 0;
    mIncrement = 0;
    // The increment and the harmonic limit belong to the old rate: the next
    // tick takes both afresh.
    mLastPitchIndex = -1;
    mLastHarmonics = -1;
}

bool OscWavetable::ImportPending(SlotFileData& f)
{
    if (!f.loadPending || f.path.empty())
        return false;
    wavetable::ImportResult r = wavetable::ImportFile(f.path);
    if (r.replaced) {
        f.words = std::move(r.words);
        f.wordCount = static_cast<int>(f.words.size());
    }
    if (!r.ok)
        f.path.clear();
    f.loadPending = false;
    return true;
}

void OscWavetable::LoadFile()
{
    SlotFileData& f = mDesc->fileData;
    // The audio thread reads no file: a pending import waits for the next
    // load elsewhere.
    if (!platform::OnRealTimeThread() && f.loadPending && !f.path.empty()) {
        std::fill(std::begin(mWaveform), std::end(mWaveform), 0.0);
        ImportPending(f);
    }
    // The words may have changed: nothing cached from them stays.
    mPairValid = false;
    mPreviousTable = -1;
    const int words = f.wordCount;
    const bool whole = words > 0 && words % kWordsPerTable == 0 && f.words.size() >= static_cast<std::size_t>(words);
    mTableCount = whole ? words / kWordsPerTable : 0;
    mSeveralTables = mTableCount > 1;
}

void OscWavetable::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kLoad:
        LoadFile();
        break;
    case kPosition:
        mPosition = value;
        break;
    case kPositionModDepth:
        mPositionModDepth = value;
        break;
    case kPositionMod:
        mPositionMod = ResolveInput(value, kSignalMod);
        break;
    case kCoarse:
    case kFine:
    case kPitchMod1Depth:
    case kPitchMod1:
    case kPitchMod2Depth:
    case kPitchMod2:
        mTuning.SetParam(idx - kCoarse, value,
                         [this](double position, int kind) { return ResolveInput(position, kind); });
        break;
    case kSyncIn:
        mSyncIn = ResolveInput(value, kSignalSync);
        break;
    case kMode:
        mRaw = value >= 0.5;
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
    mLastPitchIndex = -1;
    mLastHarmonics = -1;
    mLastPosition = -1.0;
}

void OscWavetable::ControlTick(bool sounding)
{
    if (!sounding || mTableCount <= 0 || mDesc->fileData.words.empty())
        return;
    const double d = mPositionMod ? mPositionModDepth * *mPositionMod : 0.0;
    const std::int32_t pitchIndex = SaturatingInt32(mTuning.Sum(mPitch));

    // A NaN position counts as 0: the clamp would let it through to the table index.
    double p = mPosition + d;
    if (std::isnan(p))
        p = 0.0;
    p = std::clamp(p, 0.0, 1.0);
    const bool moved = mSeveralTables && p != mLastPosition;

    if (pitchIndex != mLastPitchIndex || moved) {
        mLastPitchIndex = pitchIndex;
        mIncrement = mIncrements ? mIncrements->increment[std::clamp(pitchIndex, 0, kPitchMax)] : 0;
        const int h = HarmonicCount(mIncrement);
        if (h != mLastHarmonics || moved) {
            mLastPosition = p;
            mLastHarmonics = h;
            Rebuild(p, h);
        }
    }

    if (mGate) {
        if (GateRises(mGate, mPreviousGate))
            mResetArmed = true;
        mResetPhase = osc::PhaseOfCycles(mPhaseMod ? mStartPhase + *mPhaseMod : mStartPhase, kPhaseWrap);
    }
}

void OscWavetable::Rebuild(double position, int harmonics)
{
    // The words may hold fewer tables than this instance counted when the
    // slot's data changed without this voice being told.
    const int n = std::min(mTableCount, static_cast<int>(mDesc->fileData.words.size() / kWordsPerTable));
    const int h = std::clamp(harmonics, 0, kHarmonicLimit);
    if (n <= 0 || h <= 0) {
        std::fill(std::begin(mWaveform), std::end(mWaveform), 0.0);
        return;
    }
    const double x = (n - 1) * position;
    const int a = std::clamp(static_cast<int>(std::floor(x)), 0, n - 1);
    const bool next = static_cast<int>(x + 1.0) < n; // a table after a exists
    double f = 0.0;
    if (next) {
        f = x - a;
        if (mRaw) // a crossfade over the middle 4 percent of the step
            f = f < 0.48 ? 0.0 : (f > 0.52 ? 1.0 : (f - 0.5 + 0.02) / 0.04);
    }

    if (!(mPairValid && mPairTable == a && mPairHarmonics == h)) {
        if (a != mPreviousTable || h != mPreviousHarmonics) {
            // A new pair or a new limit: one transform of the mixed spectrum.
            mPreviousTable = a;
            mPreviousHarmonics = h;
            mPairValid = false;
            Synthesize(mWaveform, a, next, f, h);
            return;
        }
        // The position moves on between the same two tables: keep both.
        Synthesize(mPairWaves[0], a, false, 0.0, h);
        if (next)
            Synthesize(mPairWaves[1], a + 1, false, 0.0, h);
        mPairValid = true;
        mPairTable = a;
        mPairHarmonics = h;
    }
    const double* wa = mPairWaves[0];
    if (!next) {
        std::copy(wa, wa + kWaveSize, mWaveform);
        return;
    }
    const double* wb = mPairWaves[1];
    for (int i = 0; i < kWaveSize; ++i)
        mWaveform[i] = wa[i] + (wb[i] - wa[i]) * f;
}

void OscWavetable::Synthesize(double* w, int table, bool next, double f, int h) const
{
    // The mixed spectrum goes into w in RealFft's own order and scale; bins
    // h..1023 stay 0. The mean word has weight 1, and so has the Nyquist word
    // while every bin plays: it is the 1024th harmonic, and with fewer bins
    // kept it would lie above half the rate and fold back.
    constexpr double kToInverse = 1.0 / (RealFft::kRoundTripGain * wavetable::kStoredScale);
    using wavetable::StoredPosition;
    std::fill(w + 2 * h, w + kWaveSize, 0.0);
    const double* tableA = mDesc->fileData.words.data() + static_cast<std::size_t>(table) * kWordsPerTable;
    const double* tableB = next ? tableA + kWordsPerTable : tableA;
    const auto mix = [next, f, tableA, tableB](int word) {
        return next ? tableA[word] + (tableB[word] - tableA[word]) * f : tableA[word];
    };
    w[0] = mix(0) * kToInverse;
    w[1] = h == kHarmonicLimit ? mix(1) * kToInverse : 0.0;
    const double t = 1.0 / (static_cast<double>(h) * h);
    // A bin's two words side by side in one SSE2 register: the same
    // operations on each as one at a time.
    const auto gain = [t](int k) { return _mm_set1_pd((1.0 - static_cast<double>(k) * k * t) * kToInverse); };
    if (next) {
        const __m128d fraction = _mm_set1_pd(f);
        for (int k = 1; k < h; ++k) {
            const int at = 2 * StoredPosition(k);
            const __m128d a = _mm_loadu_pd(tableA + at);
            const __m128d mixed = _mm_add_pd(a, _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(tableB + at), a), fraction));
            _mm_storeu_pd(w + 2 * k, _mm_mul_pd(mixed, gain(k)));
        }
    } else {
        for (int k = 1; k < h; ++k)
            _mm_storeu_pd(w + 2 * k, _mm_mul_pd(_mm_loadu_pd(tableA + 2 * StoredPosition(k)), gain(k)));
    }
    RealFft::Inverse(w);
}

void OscWavetable::ProcessSample()
{
    if (mTableCount <= 0) {
        mAudioPending[0] = mSyncPending[0] = 0.0;
        PublishAudio(0, 0.0);
        PublishSync(0, 0.0);
        return;
    }
    PublishAudio(0, mAudioPending[0]);
    PublishSync(0, mSyncPending[0]);

    if (mSyncIn && *mSyncIn > 0.0) {
        mPhase = 0; // a pending reset stays armed
    } else if (mResetArmed) {
        mPhase = mResetPhase;
        mResetArmed = false;
    }
    mAudioPending[0] = mWaveform[mPhase >> kIncrementShift];

    const std::uint32_t next = mPhase + static_cast<std::uint32_t>(mIncrement);
    if (next >= kPhaseWrap) {
        mPhase = next & kPhaseMask;
        mSyncPending[0] = 1.0;
    } else {
        mPhase = next;
        mSyncPending[0] = 0.0;
    }
}

void DescribeOscWavetable(ModuleDescriptor& desc)
{
    using enum OscWavetable::Param;
    desc.audioOutputs = 1;
    desc.syncOutputs = 1;
    desc.paramsUsed = kParamCount;
    desc.extraParamsUsed = 0;
    desc.SetPortParams(kSignalMod, {kPositionMod, kPitchMod1, kPitchMod2, kPhaseMod});
    desc.SetPortParams(kSignalGate, {kGate});
    desc.SetPortParams(kSignalSync, {kSyncIn});
}

void SetUpOscWavetableParams(int firstParam, ModuleHost& host)
{
    using enum OscWavetable::Param;
    static const char* const kModes[] = {"Interpolate", "Raw"};
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Enum(kLoad, 0, 1, nullptr);
    b.Double(kPosition, 0.0, 0.0, 1.0, 0.01);
    b.Double(kPositionModDepth, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kPositionMod);
    OscTuning::SetUp(b, kCoarse);
    b.Selector(kSyncIn);
    b.Enum(kMode, 0, 2, kModes);
    b.Double(kStartPhase, 0.0, 0.0, 1.0, 1.0 / 360.0, 1.0, DisplayDegrees);
    b.Selector(kPhaseMod);
    b.Selector(kGate);
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(WavetableIncrements);
