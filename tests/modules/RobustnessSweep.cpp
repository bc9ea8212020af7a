/*
 * Runs each module type through randomised stress and comparison checks and reports through
 * GoogleTest. RunRobustnessSweep seeds one generator per type and hands it to RunOne for every
 * rate in both slot modes, then to RunGroup for groups of one, two and four voices when the type
 * has a run version; all of them draw from that generator in turn, so the call order fixes what
 * each one sees. Each round sets fresh parameters, plays random inputs, then hostile ones, then a
 * steady 0.25, and checks finiteness and allocations. The silence and fresh-instance checks build
 * their own hosts at 48 kHz and compare published outputs.
 */
#include "tests/modules/RobustnessSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "core/Module.h"
#include "core/RunBinder.h"
#include "tests/host/AllocationCounter.h"
#include "tests/modules/ModuleTestHost.h"

namespace tv::test {

namespace {

// Every sweep visits all five rates, in both slot modes for RunOne and in all three group sizes
// for RunGroup.
constexpr double kRates[] = {32000.0, 44100.0, 48000.0, 96000.0, 192000.0};

bool OutputsFinite(ModuleTestHost& m)
{
    // Covers every output of all four kinds and stops at the first NaN or infinity.
    for (int kind : {kSignalAudio, kSignalMod, kSignalGate, kSignalSync})
        for (int i = 0; i < m.Descriptor().GetOutputCount(kind); ++i)
            if (!std::isfinite(m.Output(kind, i)))
                return false;
    return true;
}

// A value for a record: mostly inside its range, sometimes at an end.
double RandomValue(const IParameter& p, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // About one draw in ten gives the minimum and one in ten the maximum; the rest are spread over
    // the range.
    const double r = u(rng);
    if (r < 0.1)
        return p.GetMin();
    if (r < 0.2)
        return p.GetMax();
    const double v = p.GetMin() + u(rng) * (p.GetMax() - p.GetMin());
    // Non-double records are rounded to the nearest whole value: a range of 0 to 3 with a draw of
    // 0.6 gives 1.8, then floor(2.3) = 2.
    return p.GetType() == IParameter::kTypeDouble ? v : std::floor(v + 0.5);
}

double RandomFeed(std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // With r uniform in [-1, 1), about 5% of feeds are +1e6 and 5% are -1e6, about 5% are 1 and 5%
    // are 0, and the rest are a second uniform draw in [-1, 1).
    const double r = u(rng);
    if (r > 0.9)
        return 1e6;
    if (r < -0.9)
        return -1e6;
    if (r > 0.8)
        return 1.0; // a gate high
    if (r < -0.8)
        return 0.0;
    return u(rng);
}

void RunOne(int type, double rate, bool master, const SweepOptions& o, std::mt19937& rng)
{
    SCOPED_TRACE(::testing::Message() << "type " << type << (master ? " master" : " voice") << " at " << rate);
    ModuleTestHost m(type, rate, master);
    const ModuleDescriptor& d = m.Descriptor();
    std::vector<double*> feeds = m.ConnectAll();
    std::vector<int> selectors = d.allPortParams;
    // Samples allowed to flush a hostile input before outputs must be finite again: with the
    // default 4 blocks and a block of 32 samples, 4 * 32 + 2 = 130.
    const long recovery = static_cast<long>(o.recoveryBlocks) * m.BlockLength() + 2;
    // Round r uses entry r % 3, so consecutive rounds cycle through +inf, -inf and NaN.
    const double hostile[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};

    for (int round = 0; round < o.rounds; ++round) {
        // New settings for every non-selector parameter.
        for (int i = 0; i < d.paramsUsed && i < kParamsPerSlot; ++i)
            if (std::find(selectors.begin(), selectors.end(), i) == selectors.end())
                m.SetParam(i, RandomValue(m.Record(i), rng));
        // A master slot always sounds; a voice is silent on rounds 4, 9, 14 and so on.
        m.SetSounding(master || round % 5 != 4); // now and then a silent voice

        std::size_t allocations = 0;
        // The counter is alive for the whole round's processing, including the hostile and
        // recovery phases, and is read and destroyed before any expectation runs.
        auto count = std::make_unique<AllocationCounter>();
        bool finite = true;
        for (long n = 0; n < o.samplesPerRound; ++n) {
            // Feeds change every 37 samples and hold in between.
            if (n % 37 == 0)
                for (double* f : feeds)
                    *f = RandomFeed(rng);
            m.Step();
            // Once any sample gives a non-finite output the round fails, even if later samples are
            // finite.
            finite = finite && OutputsFinite(m);
        }
        // Hostile inputs, then finite ones again: the outputs recover.
        const double bad = hostile[round % 3];
        for (double* f : feeds)
            *f = bad;
        // Outputs are not checked while the hostile value is applied or during the recovery span;
        // only the four blocks after that must be finite.
        for (long n = 0; n < 3 * m.BlockLength() + 5; ++n)
            m.Step();
        for (double* f : feeds)
            *f = 0.25;
        for (long n = 0; n < recovery; ++n)
            m.Step();
        bool recovered = true;
        for (long n = 0; n < 4 * m.BlockLength(); ++n) {
            m.Step();
            recovered = recovered && OutputsFinite(m);
        }
        allocations = count->Allocations();
        count.reset();
        EXPECT_TRUE(finite) << "non-finite output from finite inputs, round " << round;
        EXPECT_TRUE(recovered) << "outputs stay non-finite after input " << bad << ", round " << round;
        EXPECT_EQ(allocations, 0u) << "processing allocated, round " << round;
    }
}

// Every published output and, for kinds the module writes in runs, every
// value of its last run of n samples: all finite whatever its inputs (the
// publish rule holds in runs too).
bool RunFinite(Module& m, const RunBinder& binder, int n)
{
    for (int kind : {kSignalAudio, kSignalMod, kSignalGate, kSignalSync})
        for (std::size_t i = 0; i < m.Published(kind)->size(); ++i) {
            bool finite = std::isfinite((*m.Published(kind))[i]);
            const double* run = m.RunValues(kind, static_cast<int>(i));
            // When the binder declares that slot 0 writes this kind, each value of the run buffer
            // from run[-1] to run[n] must also be finite.
            for (int j = -1; binder.DeclaredWrites(0, kind) && j <= n; ++j)
                finite = finite && std::isfinite(run[j]);
            if (!finite)
                return false;
        }
    return true;
}

// The same sweep through a type's run version: voice instances alone, in
// pairs and in fours (ProcessRun, ProcessRunPair, ProcessRunQuad), runs of
// random lengths within control blocks, inputs holding through a run (as
// host values do); most voices of a group share their settings, so that
// types that take a group's voices as lanes of one step do.
void RunGroup(int type, double rate, int size, const SweepOptions& o, std::mt19937& rng)
{
    SCOPED_TRACE(::testing::Message() << "type " << type << " in runs, " << size << " voices at " << rate);
    std::vector<std::unique_ptr<ModuleTestHost>> voices;
    std::vector<std::vector<double*>> feeds;
    std::vector<RunBinder> binders;
    for (int v = 0; v < size; ++v) {
        voices.push_back(std::make_unique<ModuleTestHost>(type, rate));
        // Each voice gets its own pitch, 36, 43, 50 and 57 steps times 128, so the voices in a
        // group never play in unison.
        voices.back()->SetPitch((36 + 7 * v) * 128);
        feeds.push_back(voices.back()->ConnectAll());
        // Each voice has its own binder over an empty module list, so its inputs are read as plain
        // host values.
        binders.emplace_back(std::span<Module* const>{});
    }
    const ModuleDescriptor& d = voices[0]->Descriptor();
    const std::vector<int>& selectors = d.allPortParams;
    const int L = voices[0]->BlockLength();
    const double hostile[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (int round = 0; round < o.rounds; ++round) {
        for (int i = 0; i < d.paramsUsed && i < kParamsPerSlot; ++i)
            if (std::find(selectors.begin(), selectors.end(), i) == selectors.end()) {
                const double shared = RandomValue(voices[0]->Record(i), rng);
                for (auto& v : voices)
                    v->SetParam(i, rng() % 4 == 0 ? RandomValue(v->Record(i), rng) : shared);
            }
        bool bound = true;
        for (int v = 0; v < size; ++v) {
            binders[static_cast<std::size_t>(v)].Begin(0);
            // If any voice fails to bind, the round is skipped, but the generator has already
            // advanced, so later rounds still differ.
            bound = bound && voices[static_cast<std::size_t>(v)]->Get().BindRun(binders[static_cast<std::size_t>(v)]);
        }
        if (!bound)
            continue; // settings that keep the type from running (a shared sequence)

        bool finite = true;
        const auto play = [&](long samples, const double* value) {
            for (long t = 0; t < samples;) {
                // A control tick goes to every voice at each block start.
                if (t % L == 0)
                    for (auto& v : voices)
                        v->Get().ControlTick(true);
                const int n =
                    static_cast<int>(1 + rng() % static_cast<unsigned>(std::min<long>(L - t % L, Module::kMaxRun)));
                for (auto& f : feeds)
                    for (double* x : f)
                        *x = value ? *value : RandomFeed(rng);
                Module& first = voices[0]->Get();
                // The group size chooses the entry point, which is always called on the first
                // voice with the others passed in.
                if (size == 1)
                    first.ProcessRun(n);
                else if (size == 2)
                    first.ProcessRunPair(voices[1]->Get(), n);
                else
                    first.ProcessRunQuad(voices[1]->Get(), voices[2]->Get(), voices[3]->Get(), n);
                // Unlike RunOne, finiteness is required during the hostile phase too, not only
                // after recovery.
                for (int v = 0; v < size; ++v)
                    finite = finite && RunFinite(voices[static_cast<std::size_t>(v)]->Get(),
                                                 binders[static_cast<std::size_t>(v)], n);
                t += n;
            }
        };
        auto count = std::make_unique<AllocationCounter>();
        play(o.samplesPerRound, nullptr);
        play(3L * L + 5, &hostile[round % 3]);
        const double recovered = 0.25;
        // The steady phase lasts four blocks longer than recoveryBlocks, matching RunOne's
        // recovery span plus its checked span.
        play(static_cast<long>(o.recoveryBlocks + 4) * L, &recovered);
        const std::size_t allocations = count->Allocations();
        count.reset();
        EXPECT_TRUE(finite) << "a non-finite value in a run, round " << round;
        EXPECT_EQ(allocations, 0u) << "runs allocated, round " << round;
    }
}

// Every published output of the given kinds, in order.
std::vector<double> Outputs(ModuleTestHost& m, std::initializer_list<int> kinds)
{
    std::vector<double> out;
    for (int kind : kinds)
        for (int i = 0; i < m.Descriptor().GetOutputCount(kind); ++i)
            out.push_back(m.Output(kind, i));
    return out;
}

// Bit-for-bit equal (a NaN equals a NaN).
bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    // Bytes are compared rather than values, so NaNs with the same bits count as equal while 0.0
    // and -0.0 differ; the empty test keeps memcmp away from vector data that may be null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

} // namespace

void CheckSilenceGivesSilence(int type, bool checkControl)
{
    constexpr double kRate = 48000.0;
    constexpr double kSilent = 1e-9;
    for (bool master : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "type " << type << (master ? " master" : " voice"));
        ModuleTestHost m(type, kRate, master);
        for (double* feed : m.ConnectAll())
            *feed = 0.0;
        // At 48 kHz a quarter second is 12000 samples to settle, then the same number are
        // measured.
        const long settle = static_cast<long>(kRate / 4);
        for (long n = 0; n < settle; ++n)
            m.Step();
        double loudest = 0.0;
        long at = -1;
        for (long n = 0; n < settle; ++n) {
            m.Step();
            const std::vector<double> out =
                checkControl ? Outputs(m, {kSignalAudio, kSignalMod}) : Outputs(m, {kSignalAudio});
            for (double v : out)
                if (!(std::fabs(v) <= loudest)) {
                    loudest = std::fabs(v);
                    at = n;
                }
        }
        EXPECT_LE(loudest, kSilent) << "from silence, " << at << " samples after the settling time";
    }
}

void CheckFreshInstancesRenderAlike(int type, bool randomSettings, unsigned seed)
{
    constexpr double kRate = 48000.0;
    constexpr long kSamples = 4000;
    // Multiplying the type by 7919 gives each type its own random sequence for the same seed.
    std::mt19937 rng(seed + static_cast<unsigned>(type) * 7919u);
    for (bool master : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "type " << type << (master ? " master" : " voice"));
        ModuleTestHost a(type, kRate, master);
        ModuleTestHost b(type, kRate, master);
        std::vector<double*> feedsA = a.ConnectAll();
        std::vector<double*> feedsB = b.ConnectAll();
        const std::vector<int>& selectors = a.Descriptor().allPortParams;
        for (int i = 0; randomSettings && i < a.Descriptor().paramsUsed && i < kParamsPerSlot; ++i)
            if (std::find(selectors.begin(), selectors.end(), i) == selectors.end()) {
                const double v = RandomValue(a.Record(i), rng);
                // Both instances get the same value, so any difference comes from their state.
                a.SetParam(i, v);
                b.SetParam(i, v);
            }
        long firstDifference = -1;
        for (long n = 0; n < kSamples && firstDifference < 0; ++n) {
            if (n % 37 == 0)
                for (std::size_t f = 0; f < feedsA.size(); ++f)
                    *feedsA[f] = *feedsB[f] = RandomFeed(rng);
            a.Step();
            b.Step();
            const std::initializer_list<int> kinds = {kSignalAudio, kSignalMod, kSignalGate, kSignalSync};
            // The loop ends at the first sample whose outputs differ, which is then reported.
            if (!SameBits(Outputs(a, kinds), Outputs(b, kinds)))
                firstDifference = n;
        }
        EXPECT_EQ(firstDifference, -1) << "the second fresh instance renders differently from this sample on";
    }
}

void RunRobustnessSweep(int type, const SweepOptions& options)
{
    std::mt19937 rng(options.seed + static_cast<unsigned>(type) * 7919u);
    for (double rate : kRates)
        for (bool master : {false, true})
            RunOne(type, rate, master, options, rng);
    // A temporary default instance is built only to ask whether the type has a run version.
    if (ModuleTestHost(type).Get().HasRunVersion())
        for (double rate : kRates)
            for (int size : {1, 2, 4})
                RunGroup(type, rate, size, options, rng);
}

} // namespace tv::test
