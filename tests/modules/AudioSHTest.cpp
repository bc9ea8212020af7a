// Audio S/H (8): the table chosen for the rate (r = 2 takes table 3), the
// weighting of held values by tonality, the rate from the voice pitch or the
// fixed frequency with its modulation and ends, the sync output, and the
// outputs while the input is unconnected or no tick has run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Module.h"
#include "modules/ModuleTestHost.h"
#include "dsp/AudioSHTables.h"
#include "modules/processors/AudioSH.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;

namespace {

constexpr double kRate = 44100.0;
constexpr std::uint64_t kCycle = 1u << 28;

std::int32_t Increment(int pitch, double rate = kRate)
{
    return static_cast<std::int32_t>(std::trunc(PitchToFrequency(pitch) * 268435456.0 / rate));
}

// Published sync after step m: 1 when the phase wrapped in step m - 1, i.e.
// when m x inc passes a multiple of 2^28.
std::vector<double> ExpectedSync(std::int32_t inc, long n)
{
    std::vector<double> s(static_cast<std::size_t>(n), 0.0);
    const std::uint64_t i = static_cast<std::uint64_t>(inc);
    for (long m = 1; m < n; ++m)
        s[static_cast<std::size_t>(m)] = (m * i) / kCycle > ((m - 1) * i) / kCycle ? 1.0 : 0.0;
    return s;
}

// The lowest pitch index whose increment has integer part r (in table
// entries per sample).
int PitchWithIntegerPart(int r)
{
    for (int p = 0; p <= kPitchMax; ++p)
        if ((Increment(p) >> 16) == r)
            return p;
    return -1;
}

} // namespace

TEST(AudioSH, TableChoiceAndTonality)
{
    struct Case {
        int r;     // bits 16 and up of the increment
        int table; // the table the rate calls for
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 3}, {3, 4}, {100, 14}};
    const ash::SampleHoldTables& tables = ash::Tables();
    const double c = 0.5;
    for (const Case& k : cases) {
        const int p = PitchWithIntegerPart(k.r);
        ASSERT_GE(p, 0) << k.r;
        const std::uint64_t inc = static_cast<std::uint64_t>(Increment(p));
        for (double tonality : {1.0, 0.0, 0.3}) {
            ModuleTestHost m(kTypeAudioSH, kRate);
            m.SetPitch(p);
            m.SetParam(AudioSH::kTonality, tonality);
            m.Connect(AudioSH::kInput) = c;
            // Both held values are taken within the first cycle.
            const long start = static_cast<long>(2 * kCycle / inc) + 2;
            m.Run(start);
            const double* w = tables.weight[k.table];
            const double* s = tables.shape[k.table];
            double offTable = 0.0; // distance to the neighbouring table's values
            for (long n = start; n < start + 400; ++n) {
                m.Step(); // published after step n: computed in step n - 1
                const std::uint64_t p1 = ((n - 1) * inc) % kCycle;
                const std::uint64_t p2 = (p1 + kCycle - kCycle / 2) % kCycle;
                const std::size_t i1 = p1 >> 16, i2 = p2 >> 16;
                const double w1 = w[i1] + tonality * (s[i2] - w[i1]);
                const double w2 = w[i2] + tonality * (s[i1] - w[i2]);
                const double y = m.Output(kSignalAudio, 0);
                ASSERT_NEAR(y, c * (w2 + w1), 1e-12) << "r " << k.r << " tonality " << tonality << " n " << n;
                const double* other = tables.shape[k.table == 0 ? 1 : k.table - 1];
                offTable = std::max(offTable, std::abs(y - c * (other[i1] + other[i2])));
                if (tonality == 0.0) {
                    ASSERT_NEAR(y, c, 1e-12) << "the halves of a weight table sum to 1";
                }
            }
            if (tonality == 1.0) {
                EXPECT_GT(offTable, 1e-6) << "r " << k.r << ": another table would sound different";
            }
        }
    }
}

TEST(AudioSH, RateAndSync)
{
    struct Case {
        const char* what;
        int voicePitch;
        double pitch, tune;
        bool fixed;
        double fixedValue;
        double depth1, mod1, depth2, mod2; // a source is connected when its depth is not 0
        int expectedIndex;
    };
    const int v = 60 * 128;
    const Case cases[] = {
        {"voice pitch", v, 0, 0, false, 1.0, 0, 0, 0, 0, v},
        {"pitch and tune", v, 12, 64, false, 1.0, 0, 0, 0, 0, v + 1536 + 64},
        {"down two octaves", v, -24, -128, false, 1.0, 0, 0, 0, 0, v - 3072 - 128},
        {"fixed at 1.0: the top of the table", 30 * 128, 5, 0, true, 1.0, 0, 0, 0, 0, kPitchMax},
        {"fixed at 0.5", 90 * 128, 0, 0, true, 0.5, 0, 0, 0, 0, 8640},
        {"two modulations, truncated", v, 0, 0, false, 1.0, 1536, 0.5003, -100, 1.0, v + 768 - 100},
        {"below 0: index 0", v, 0, 0, false, 1.0, -6145, 2.0, 0, 0, 0},
        {"above the table: its top", v, 0, 0, false, 1.0, 6145, 2.0, 0, 0, kPitchMax},
        {"fixed frequency modulated", v, 0, 0, true, 0.5, 128, -1.0, 0, 0, 8640 - 128},
    };
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeAudioSH, kRate);
        m.SetPitch(c.voicePitch);
        m.SetParam(AudioSH::kPitch, c.pitch);
        m.SetParam(AudioSH::kTune, c.tune);
        m.SetParam(AudioSH::kFixed, c.fixed ? 1.0 : 0.0);
        m.SetParam(AudioSH::kFixedValue, c.fixedValue);
        if (c.depth1 != 0.0) {
            m.SetParam(AudioSH::kPitchDepth1, c.depth1);
            m.Connect(AudioSH::kPitchMod1) = c.mod1;
        }
        if (c.depth2 != 0.0) {
            m.SetParam(AudioSH::kPitchDepth2, c.depth2);
            m.Connect(AudioSH::kPitchMod2) = c.mod2;
        }
        m.Connect(AudioSH::kInput) = 0.25;
        const long n = 20000;
        const std::vector<double> sync = m.Run(n, kSignalSync);
        const std::vector<double> expected = ExpectedSync(Increment(c.expectedIndex), n);
        EXPECT_EQ(sync, expected) << c.what;
        // At least one pulse, each of one sample.
        EXPECT_GT(std::count(sync.begin(), sync.end(), 1.0), 0) << c.what;
    }
}

TEST(AudioSH, UnconnectedInputSilencesAtOnceAndHoldsThePhase)
{
    ModuleTestHost m(kTypeAudioSH, kRate);
    double& in = m.Connect(AudioSH::kInput);
    in = 0.5;
    const std::int32_t inc = Increment(60 * 128);
    const long connected = 1000;
    m.Run(connected);
    ASSERT_NE(m.Output(kSignalAudio), 0.0);

    m.Disconnect(AudioSH::kInput);
    m.Step();
    EXPECT_EQ(m.Output(kSignalAudio), 0.0) << "not one sample later";
    EXPECT_EQ(m.Output(kSignalSync), 0.0);
    const long gap = 38;
    m.Run(gap - 1);

    m.SetParam(AudioSH::kInput, 1.0); // the same feed again
    const std::vector<double> sync = m.Run(3000, kSignalSync);
    const std::vector<double> expected = ExpectedSync(inc, connected + 3000);
    // The phase went on from where it stood: the train of the connected samples.
    for (std::size_t i = 2; i < sync.size(); ++i)
        ASSERT_EQ(sync[i], expected[static_cast<std::size_t>(connected) + i]) << i;
}

TEST(AudioSH, SilentUntilTheFirstControlTick)
{
    ModuleTestHost m(kTypeAudioSH, kRate);
    m.Connect(AudioSH::kInput) = 0.5;
    for (int i = 0; i < 5; ++i)
        m.Get().ProcessSample(); // an instance created within a block
    EXPECT_EQ(m.Output(kSignalAudio), 0.0);
    EXPECT_EQ(m.Output(kSignalSync), 0.0);
    // The phase did not move: the first wrap comes a whole cycle after the first tick.
    const std::vector<double> sync = m.Run(400, kSignalSync);
    EXPECT_EQ(sync, ExpectedSync(Increment(60 * 128), 400));
}
