// Every type with a run version, as the registry's types answer it, against
// its sample version: two instances with the same settings (drawn from each
// parameter record's range: every whole value and one past each end in
// turn, continuous ones within, at and past the ends, now and then NaN, an
// infinity or a huge value), one processed a sample at a time, one in runs of
// random lengths (1 to 64, split at control ticks), fed the same inputs
// changing within runs (gates and sync pulses, NaN, infinities, huge values)
// or, for kinds a seed holds, at run starts only (as a voice's own values
// do); every published value and the state they leave must be equal bit for
// bit. Alone, and two or four voices' instances side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/Module.h"
#include "core/RunBinder.h"
#include "core/ModuleDescriptor.h"
#include "modules/ModuleRegistry.h"
#include "modules/faces/LFOFace.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscillatorFace.h"
#include "tests/modules/CatalogueDraws.h"
#include "tests/modules/ModuleTestHost.h"

namespace {

using tv::test::ModuleTestHost;
using tv::test::OutputKindOf;
using tv::test::Parameters;

constexpr int kKinds[] = {kSignalAudio, kSignalMod, kSignalGate, kSignalSync};

const std::vector<int>& RunTypes()
{
    static const std::vector<int> types = tv::test::TypesWhose([](Module& m) { return m.HasRunVersion(); });
    return types;
}

// One instance run a sample at a time and one in runs, over the same inputs.
// The settings, connections and held kinds come from settingsSeed; pitch,
// inputs and run lengths from inputSeed.
class Pair {
public:
    Pair(int type, double rate, std::uint32_t settingsSeed, std::uint32_t inputSeed)
        : mSample(type, rate), mRun(type, rate), mRandom(inputSeed)
    {
        // The run instance reads its feeds as an earlier module's run values.
        mFeeder = &mRun.UseFeeder();
        std::mt19937 settings(settingsSeed);
        const ModuleDescriptor& d = mRun.Descriptor();
        bool held[kSignalSync + 1] = {};
        for (int kind : kKinds)
            held[kind] = settings() % 4 == 0;
        int feeds[kSignalSync + 1] = {};
        for (auto [param, selector] : Parameters(d)) {
            if (!selector) {
                const double v = tv::test::PickSetting(mRun.RecordAt(param), param, settingsSeed, settings);
                mSample.SetAt(param, v);
                mRun.SetAt(param, v);
                continue;
            }
            const int kind = OutputKindOf(d, param);
            if (settings() % 4 == 0 || kind == kSignalNone || feeds[kind] == ModuleTestHost::kFeedsPerKind)
                continue;
            ++feeds[kind];
            double& a = mSample.Connect(param);
            double& b = mRun.Connect(param);
            mFeeds.push_back({&a, &b, settings() % 2 == 0, held[kind]});
        }
        const int pitch = static_cast<int>(mRandom() % 128) * 128 + static_cast<int>(mRandom() % 128);
        mSample.SetPitch(pitch);
        mRun.SetPitch(pitch);

        mOrder = {mFeeder, &mRun.Get()};
        RunBinder binder(mOrder);
        binder.Begin(0);
        for (int kind : kKinds)
            if (!held[kind])
                binder.Writes(kind);
        binder.Begin(1);
        mBound = mRun.Get().BindRun(binder);
        for (int kind : kKinds)
            mWritten[static_cast<std::size_t>(kind)] = binder.DeclaredWrites(1, kind);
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
        return static_cast<int>(1 + random() % static_cast<unsigned>(std::min<long>(inBlock, Module::kMaxRun)));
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
                    v = mFeeds[f].pulses ? static_cast<double>(mRandom() % 3) : tv::test::PickInput(mRandom, -2.0, 2.0);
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
            if (!tv::test::SameBits(RunOutputs(i), mPublished[static_cast<std::size_t>(i)])) {
                ADD_FAILURE() << "sample " << t + i << " of a run of " << n;
                return false;
            }
        if (!tv::test::SameBits(Outputs(mRun.Get()), mPublished.back())) {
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

    ModuleTestHost mSample;
    ModuleTestHost mRun;
    std::mt19937 mRandom;
    std::vector<Feed> mFeeds;
    Module* mFeeder = nullptr;
    std::array<Module*, 2> mOrder = {};
    std::array<bool, kSignalSync + 1> mWritten = {};
    bool mBound = false;
    std::vector<std::vector<double>> mLastValues;
    std::vector<std::vector<double>> mPublished;
};

// A type's run version is used (it binds at its defaults) and only by a
// type that has one (a BindRun without a ProcessRun would play nothing).
TEST(RunPath, RunVersionsAreTheTypesThatBind)
{
    std::cout << "run-path types: " << tv::test::TypeNames(RunTypes()) << "\n";
    ASSERT_FALSE(RunTypes().empty());
    EXPECT_EQ(tv::test::TypesWhose(tv::test::BindsAlone), RunTypes());
}

// A seed whose settings keep the type from running (a shared sequence) is
// skipped, but most run.
TEST(RunPath, RunsPlayWhatSamplesPlay)
{
    for (int type : RunTypes())
        for (double rate : {44100.0, 96000.0}) {
            int bound = 0;
            constexpr std::uint32_t kSeeds = 64;
            for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
                SCOPED_TRACE(testing::Message() << ModuleRegistry().Name(type) << " rate " << rate << " seed " << seed);
                Pair p(type, rate, seed, seed);
                if (!p.Bound())
                    continue;
                ++bound;
                ASSERT_TRUE(p.Play(2000));
            }
            EXPECT_GE(bound, static_cast<int>(kSeeds / 2)) << ModuleRegistry().Name(type);
        }
}

// Two or four voices' instances side by side (ProcessRunPair and
// ProcessRunQuad, which may take the voices as lanes of one step), each with
// its own inputs and pitch, all with one seed's settings but now and then
// the last voice with its own (a type then takes the group in pairs or
// alone): each must publish what it publishes one sample at a time, whatever
// the others do (clips, NaN, a cleared state, a retune).
TEST(RunPath, GroupsPlayWhatSamplesPlay)
{
    for (int type : RunTypes())
        for (std::uint32_t seed = 0; seed < 64; ++seed) {
            const int size = seed % 2 == 0 ? 4 : 2;
            SCOPED_TRACE(testing::Message() << ModuleRegistry().Name(type) << " seed " << seed);
            std::vector<std::unique_ptr<Pair>> group;
            for (int k = 0; k < size; ++k) {
                const bool own = k == size - 1 && seed % 5 == 0;
                group.push_back(std::make_unique<Pair>(type, 48000.0, own ? seed + 7777 : seed, seed + 1000 * k));
                Pair& p = *group.back();
                if (!p.Bound())
                    break;
                // Voice k k samples ahead, so that the voices' offsets in a
                // block differ.
                for (int t = 0; t < k; ++t) {
                    p.Prepare(t, 1);
                    p.RunInstance().ProcessRun(1);
                    ASSERT_TRUE(p.Check(t, 1));
                }
            }
            if (!group.back()->Bound())
                continue;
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

// Only the settings a type's RunsDependOn names plan a playing voice's runs
// again: every other setting, at any value, leaves the module's answer to
// BindRun as it was.
TEST(RunPath, SettingsThatDecideRunsAreOnesTheRunsDependOn)
{
    for (int type : RunTypes())
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << ModuleRegistry().Name(type) << " seed " << seed);
            ModuleTestHost host(type, 48000.0);
            Module& m = host.Get();
            std::mt19937 random(seed);
            const std::vector<std::pair<int, bool>> params = Parameters(*m.Descriptor());
            for (auto [param, selector] : params)
                if (!selector)
                    host.SetAt(param, tv::test::PickSetting(host.RecordAt(param), param, seed, random));
            for (auto [param, selector] : params) {
                if (selector || param < 0)
                    continue;
                // Every whole value and one past each end, or a spread of
                // continuous ones.
                for (std::uint32_t k = 0; k < 24; ++k) {
                    const bool before = tv::test::BindsAlone(m);
                    host.SetAt(param, tv::test::PickSetting(host.RecordAt(param), param, k, random));
                    EXPECT_TRUE(tv::test::BindsAlone(m) == before || m.RunsDependOn(static_cast<unsigned>(param)))
                        << "parameter " << param << " at " << host.RecordAt(param).Value() << " decides the runs";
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
        ModuleTestHost host(w.type, 48000.0);
        EXPECT_TRUE(tv::test::BindsAlone(host.Get()));
        host.SetParam(w.param, w.shared);
        EXPECT_FALSE(tv::test::BindsAlone(host.Get())) << w.type;
    }
}

} // namespace
