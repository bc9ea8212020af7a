// The run versions of the oscillators, the LFO and the ladders against their
// sample versions: two instances with the same random settings, one
// processed a sample at a time, one in runs of random lengths (1 to 64, split
// at control ticks), fed the same inputs changing within runs (gates and sync
// pulses, NaN, infinities, huge values) or, for kinds a case holds, at run
// starts only; every published value and the state they leave must be equal
// bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/PolyVoice.h"
#include "core/RunBinder.h"
#include "modules/faces/LFOFace.h"
#include "modules/faces/LadderK35Face.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscLinFMFace.h"
#include "modules/faces/OscillatorFace.h"
#include "tests/modules/ModuleRig.h"

namespace {

using tv::test::ModuleRig;

constexpr int kKinds[] = {kSignalAudio, kSignalMod, kSignalGate, kSignalSync};
constexpr double kInf = std::numeric_limits<double>::infinity();

// A setting or an input value: mostly ordinary, now and then one a module
// must survive.
double Pick(std::mt19937& random, double low, double high)
{
    static const double kOdd[] = {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e300, -1e300, 0.0, 1.0};
    if (random() % 8 == 0)
        return kOdd[random() % std::size(kOdd)];
    return std::uniform_real_distribution<double>(low, high)(random);
}

struct Setting {
    int param;
    double low, high; // a random plain value in [low, high)
    bool whole = false;
};

struct TypeCase {
    int type;
    std::vector<Setting> settings;
    std::vector<int> selectors;
    std::vector<int> written;   // kinds written per sample; the others hold through a run
    std::vector<int> held = {}; // input kinds that hold through a run (as voice values do)
    std::uint32_t seeds = 40;
    long samples = 3000;
};

// One instance run a sample at a time and one in runs, over the same inputs.
class Pair {
public:
    Pair(const TypeCase& c, double rate, std::uint32_t seed) : mSample(c.type, rate), mRun(c.type, rate), mRandom(seed)
    {
        for (const Setting& s : c.settings) {
            double v = Pick(mRandom, s.low, s.high);
            if (s.whole)
                v = static_cast<double>(static_cast<int>(s.low + mRandom() % static_cast<unsigned>(s.high - s.low)));
            mSample.SetParam(s.param, v);
            mRun.SetParam(s.param, v);
        }
        for (int selector : c.selectors)
            if (mRandom() % 4 != 0) {
                const bool held = std::any_of(c.held.begin(), c.held.end(), [&](int kind) {
                    const std::vector<int>& ports = mRun.Get().Descriptor()->GetPortParams(kind);
                    return std::count(ports.begin(), ports.end(), selector) > 0;
                });
                double& a = mSample.Connect(selector);
                double& b = mRun.Connect(selector);
                mFeeds.push_back({&a, &b, mRandom() % 2 == 0, held});
            }
        for (int kind : c.written)
            mWritten[static_cast<std::size_t>(kind)] = true;
        mSample.SetPitch(static_cast<int>(mRandom() % 128) * 128 + static_cast<int>(mRandom() % 128));
        mRun.SetPitch(mSample.Voice().pitch);

        // The run instance reads its feeds as an earlier module's run values.
        mFeeder = mRun.Voice().OwnModule(ModuleRig::kFeederSlot);
        mFeeder->AllocateRuns();
        mOrder = {mFeeder, &mRun.Get()};
        RunBinder binder(mOrder);
        binder.Begin(0);
        for (int kind : kKinds)
            if (std::count(c.held.begin(), c.held.end(), kind) == 0)
                binder.Writes(kind);
        binder.Begin(1);
        mBound = mRun.Get().BindRun(binder);
    }

    bool Bound() const { return mBound; }

    // `samples` samples; false at the first difference.
    bool Play(long samples)
    {
        for (long t = 0; t < samples;) {
            const int n = RunLength(t, mRandom);
            Prepare(t, n);
            mRun.Get().ProcessRun(n);
            if (!Check(t, n))
                return false;
            t += n;
        }
        return true;
    }

    // A random run length from sample t, split at the control tick.
    int RunLength(long t, std::mt19937& random) const
    {
        const int L = mRun.BlockLength();
        const long inBlock = L - t % L;
        return static_cast<int>(1 + random() % static_cast<unsigned>(std::min<long>(inBlock, 64)));
    }

    void SetBoth(int param, double plain)
    {
        mSample.SetParam(param, plain);
        mRun.SetParam(param, plain);
    }

    Module& RunInstance() { return mRun.Get(); }

    // The inputs of a run of n samples from sample t, the sample instance's n
    // samples, and the control tick the run instance is due.
    void Prepare(long t, int n)
    {
        // The inputs of each sample of the run, a few changing at once.
        std::vector<std::vector<double>> values(mFeeds.size());
        for (std::size_t f = 0; f < mFeeds.size(); ++f)
            for (int i = 0; i < n; ++i) {
                double v = *mFeeds[f].sample;
                if ((i == 0 || !mFeeds[f].held) && mRandom() % (mFeeds[f].pulses ? 3 : 16) == 0)
                    v = mFeeds[f].pulses ? static_cast<double>(mRandom() % 3) : Pick(mRandom, -2.0, 2.0);
                values[f].push_back(v);
                *mFeeds[f].sample = v;
            }
        mPublished.clear();
        for (int i = 0; i < n; ++i) {
            for (std::size_t f = 0; f < mFeeds.size(); ++f)
                *mFeeds[f].sample = values[f][static_cast<std::size_t>(i)];
            mSample.Step();
            mPublished.push_back(Outputs(mSample.Get()));
        }
        for (std::size_t f = 0; f < mFeeds.size(); ++f) {
            *mFeeds[f].run = values[f][0]; // as the control tick reads it
            RunValuesOf(mFeeds[f].run, values[f]);
        }
        if (t % mRun.BlockLength() == 0)
            mRun.Get().ControlTick(true);
        mLastValues = std::move(values);
    }

    // After the run instance's run: every value the same as one sample at a
    // time published.
    bool Check(long t, int n)
    {
        for (std::size_t f = 0; f < mFeeds.size(); ++f)
            *mFeeds[f].run = mLastValues[f].back();
        for (int i = 0; i < n; ++i)
            if (!Same(RunOutputs(i), mPublished[static_cast<std::size_t>(i)])) {
                ADD_FAILURE() << "sample " << t + i << " of a run of " << n;
                return false;
            }
        if (!Same(Outputs(mRun.Get()), mPublished.back())) {
            ADD_FAILURE() << "published after the run at " << t;
            return false;
        }
        return true;
    }

private:
    struct Feed {
        double* sample;
        double* run;
        bool pulses; // changes often, among 0, 1 and 2
        bool held;   // changes only at run starts
    };

    std::vector<double> Outputs(Module& m)
    {
        std::vector<double> v;
        for (int kind : kKinds)
            for (double x : *m.Published(kind))
                v.push_back(x);
        return v;
    }

    // What the run instance published at sample i of its last run.
    std::vector<double> RunOutputs(int i)
    {
        Module& m = mRun.Get();
        std::vector<double> v;
        for (int kind : kKinds)
            for (std::size_t k = 0; k < m.Published(kind)->size(); ++k) {
                const double* run = m.RunValues(kind, static_cast<int>(k));
                v.push_back(mWritten[static_cast<std::size_t>(kind)] ? run[i] : (*m.Published(kind))[k]);
            }
        return v;
    }

    // The feeder's run values behind the published value `at`.
    void RunValuesOf(const double* at, const std::vector<double>& values)
    {
        for (int kind : kKinds) {
            const std::vector<double>& out = *mFeeder->Published(kind);
            if (at >= out.data() && at < out.data() + out.size()) {
                double* run = mFeeder->RunValues(kind, static_cast<int>(at - out.data()));
                std::copy(values.begin(), values.end(), run);
            }
        }
    }

    static bool Same(const std::vector<double>& a, const std::vector<double>& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
                return false;
        return true;
    }

    ModuleRig mSample;
    ModuleRig mRun;
    std::mt19937 mRandom;
    std::vector<Feed> mFeeds;
    Module* mFeeder = nullptr;
    std::array<Module*, 2> mOrder = {};
    std::array<bool, kSignalSync + 1> mWritten = {};
    bool mBound = false;
    std::vector<std::vector<double>> mLastValues;
    std::vector<std::vector<double>> mPublished;
};

// An oscillator's own settings, then the tuning and restart settings the
// oscillators share.
template <class Face>
std::vector<Setting> WithTuning(std::vector<Setting> own)
{
    own.insert(own.end(), {{Face::kCoarse, -3, 3},
                           {Face::kFine, -128, 128},
                           {Face::kPitchMod1Depth, -1, 1},
                           {Face::kPitchMod2Depth, -1, 1},
                           {Face::kStartPhase, 0, 1}});
    return own;
}

TypeCase LadderCase(int type, bool heldMods)
{
    using L = LadderK35Face;
    return {type,
            {{L::kMode, 0, 16, true}, // 15: out of range, filters as LP 24
             {L::kCutoff, 0, 1},
             {L::kResonance, -0.2, 1.2},
             {L::kLevel1, 0, 2},
             {L::kLevel2, 0, 2},
             {L::kCutoffDepth1, -12289, 12289},
             {L::kCutoffDepth2, -20, 20},
             {L::kDrive, 0, 16},
             {L::kKeyTracking, -1, 1},
             {L::kResonanceDepth, -1, 1}},
            {L::kInput1, L::kInput2, L::kCutoffMod1, L::kCutoffMod2, L::kResonanceMod},
            {kSignalAudio},
            heldMods ? std::vector<int>{kSignalMod} : std::vector<int>{},
            // Many seeds: a setting out of range silences some.
            80,
            800};
}

TEST(RunPath, RunsPlayWhatSamplesPlay)
{
    using O = OscillatorFace;
    using F = LFOFace;
    using M = OscLinFMFace;
    std::vector<TypeCase> cases = {
        {kTypeOscillator,
         WithTuning<O>({{O::kWave, 0, 4, true}, {O::kWidth, -0.2, 1.2}, {O::kWidthModDepth, -1, 1}}),
         {O::kWidthMod, O::kPitchMod1, O::kPitchMod2, O::kSyncIn, O::kPhaseMod, O::kGate},
         {kSignalAudio, kSignalSync}},
        {kTypeOscLinFM,
         WithTuning<M>({{M::kWave, 0, 5, true}, // 4: out of range
                        {M::kFmDepth, 0, 0.01}, // a huge input then gives a huge finite offset
                        {M::kFmDepthModDepth, -1, 1}}),
         {M::kFmIn, M::kFmDepthMod, M::kPitchMod1, M::kPitchMod2, M::kSyncIn, M::kPhaseMod, M::kGate},
         {kSignalAudio, kSignalSync}},
        {kTypeLFO,
         {{F::kWaveform, 0, 3, true},
          {F::kShape, -1, 1},
          {F::kPhaseOffset, 0, 1},
          {F::kRate, 0.001, 100},
          {F::kRateModDepth, -1, 1},
          {F::kLevel, 0, 1},
          {F::kLevelModDepth, -1, 1},
          {F::kTempoSync, 0, 21, true}},
         {F::kRateMod, F::kLevelMod, F::kRestart},
         {kSignalMod}},
    };
    // The ladders, their modulations moving within runs or (mono) holding
    // through them (the coefficients are then checked once a run).
    for (auto [type, held] : {std::pair{kTypeLadder, false}, {kTypeLadder, true}, {kTypeStereoLadder, false}})
        cases.push_back(LadderCase(type, held));
    for (const TypeCase& c : cases)
        for (double rate : {44100.0, 96000.0})
            for (std::uint32_t seed = 1; seed <= c.seeds; ++seed) {
                SCOPED_TRACE(testing::Message() << "type " << c.type << " rate " << rate << " seed " << seed);
                Pair p(c, rate, seed);
                ASSERT_TRUE(p.Bound());
                ASSERT_TRUE(p.Play(c.samples));
            }
}

// Two or four voices' ladders of one mode side by side (the lanes of one
// step), each with its own settings and inputs: each must publish what it
// publishes one sample at a time, whatever the others do (clips, NaN, a
// cleared state, a retune).
TEST(RunPath, LadderGroupsPlayWhatSamplesPlay)
{
    for (auto [type, held] : {std::pair{kTypeLadder, false}, {kTypeLadder, true}, {kTypeStereoLadder, false}}) {
        const TypeCase c = LadderCase(type, held);
        // Every mode in groups of four (seeds 0-15) and two (16-31).
        for (std::uint32_t seed = 0; seed < 32; ++seed) {
            const int size = seed < 16 ? 4 : 2;
            SCOPED_TRACE(testing::Message() << "type " << type << " held " << held << " seed " << seed);
            std::vector<std::unique_ptr<Pair>> group;
            // Now and then the last voice's mode differs: the group then
            // runs in pairs or alone.
            const int mode = static_cast<int>(seed % 16);
            for (int k = 0; k < size; ++k) {
                group.push_back(std::make_unique<Pair>(c, 48000.0, seed + 1000 * k));
                Pair& p = *group.back();
                const bool other = k == size - 1 && seed % 5 == 0;
                p.SetBoth(LadderK35Face::kMode, static_cast<double>(other ? (mode + 1) % 15 : mode));
                ASSERT_TRUE(p.Bound());
                // Voice k k samples ahead, so that the lanes' alternating
                // offsets differ.
                for (int t = 0; t < k; ++t) {
                    p.Prepare(t, 1);
                    p.RunInstance().ProcessRun(1);
                    ASSERT_TRUE(p.Check(t, 1));
                }
            }
            std::mt19937 random(seed);
            for (long t = 0; t < 800;) {
                int n = group[0]->RunLength(t, random);
                for (int k = 1; k < size; ++k)
                    n = std::min(n, group[k]->RunLength(t + k, random));
                for (int k = 0; k < size; ++k)
                    group[k]->Prepare(t + k, n);
                Module& first = group[0]->RunInstance();
                if (size == 2)
                    first.ProcessRunPair(group[1]->RunInstance(), n);
                else
                    first.ProcessRunQuad(group[1]->RunInstance(), group[2]->RunInstance(), group[3]->RunInstance(), n);
                for (int k = 0; k < size; ++k)
                    ASSERT_TRUE(group[k]->Check(t + k, n)) << "voice " << k << " at " << t;
                t += n;
            }
        }
    }
}

// The oscillator's noise and the LFO's "Random" wave draw from sequences
// every instance shares: in runs a voice's instances would draw in another
// order than one sample at a time.
TEST(RunPath, SharedSequencesDoNotRun)
{
    struct Wave {
        int type, param;
        double shared;
    };
    const Wave waves[] = {{kTypeOscillator, OscillatorFace::kWave, 4.0}, {kTypeLFO, LFOFace::kWaveform, 3.0}};
    for (const Wave& w : waves) {
        ModuleRig rig(w.type, 48000.0);
        Module* order[] = {&rig.Get()};
        RunBinder binder(order);
        binder.Begin(0);
        EXPECT_TRUE(rig.Get().BindRun(binder));
        rig.SetParam(w.param, w.shared);
        EXPECT_FALSE(rig.Get().BindRun(binder)) << w.type;
    }
}

} // namespace
