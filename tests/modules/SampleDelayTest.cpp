// Sample Delay (16): latency d + 1 on every channel, a delay change emptying
// its ring, unconnected channels and the delay texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/ModuleTestHost.h"
#include "modules/tools/SampleDelay.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;

namespace {

} // namespace

// Every channel gets the same impulse at sample 10, and channel c must show it only at sample 10 +
// delays[c] + 1. For example, delay 5 gives sample 16 and delay 14 gives sample 25. Forty samples
// hold the latest of these with zeros after it.
TEST(SampleDelay, LatencyIsDelayPlusOne)
{
    // Six channels at once, each with its own delay value (shown as value + 1).
    const int delays[SampleDelay::kChannels] = {0, 1, 5, 9, 13, 14};
    ModuleTestHost m(kTypeSampleDelay);
    std::vector<double*> in;
    for (int c = 0; c < SampleDelay::kChannels; ++c) {
        in.push_back(&m.Connect(SampleDelay::kInput + c));
        m.SetParam(SampleDelay::kDelay + c, delays[c]);
    }
    // An impulse at 10 leaves ten zero samples in each ring before it, so any early or stale
    // output would show as a nonzero value.
    const long impulseAt = 10;
    std::vector<std::vector<double>> out(SampleDelay::kChannels);
    for (long n = 0; n < 40; ++n) {
        for (double* x : in)
            *x = n == impulseAt ? 1.0 : 0.0;
        m.Step();
        for (int c = 0; c < SampleDelay::kChannels; ++c)
            out[static_cast<std::size_t>(c)].push_back(m.Output(kSignalAudio, c));
    }
    for (int c = 0; c < SampleDelay::kChannels; ++c)
        for (long n = 0; n < 40; ++n)
            EXPECT_EQ(out[static_cast<std::size_t>(c)][static_cast<std::size_t>(n)],
                      n == impulseAt + delays[c] + 1 ? 1.0 : 0.0)
                << "channel " << c << " delay " << delays[c] << " sample " << n;
}

// Channel 2 runs at delay 3, so its output at n is input(n - 4). After the change to d, the first
// output is still input(26), from the old ring. Zeros follow through sample 30 + d, and then
// input(n - d - 1). For d = 7 that means zeros at 31 to 37 and input(30) at 38. For d = 0 no zeros
// appear, and sample 31 already gives input(30).
TEST(SampleDelay, DelayChangeEmptiesTheRing)
{
    for (int d : {0, 1, 7, 14}) {
        ModuleTestHost m(kTypeSampleDelay);
        double& x = m.Connect(SampleDelay::kInput + 2);
        m.SetParam(SampleDelay::kDelay + 2, 3.0);
        // Inputs start at 1, so a zero output can only come from the emptied ring, never from the
        // signal itself.
        const auto input = [](long n) { return static_cast<double>(n + 1); };
        for (long n = 0; n < 30; ++n) {
            x = input(n);
            m.Step();
        }
        const long change = 30;
        m.SetParam(SampleDelay::kDelay + 2, d);
        for (long n = change; n < change + 40; ++n) {
            x = input(n);
            m.Step();
            const double y = m.Output(kSignalAudio, 2);
            if (n == change)
                EXPECT_EQ(y, input(n - 4)) << "computed before the change";
            else if (n <= change + d)
                EXPECT_EQ(y, 0.0) << "delay " << d << ": zeros until d samples are written, " << n;
            else
                EXPECT_EQ(y, input(n - d - 1)) << "delay " << d << ", " << n;
        }
    }
}

// Only channel 5 is connected, so channels 0 to 4 must stay at 0. A constant 0.5 on channel 5
// passes unchanged once the delay has filled.
TEST(SampleDelay, UnconnectedChannelsAndTexts)
{
    ModuleTestHost m(kTypeSampleDelay);
    m.Connect(SampleDelay::kInput + 5) = 0.5;
    m.Run(20);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(m.Output(kSignalAudio, c), 0.0) << c;
    EXPECT_EQ(m.Output(kSignalAudio, 5), 0.5);
    const IParameter& delay = m.Record(SampleDelay::kDelay + 4);
    // The fifteen delay values 0 to 14 are shown as 1 to 15, matching the d + 1 latency.
    ASSERT_EQ(delay.NDisplayTexts(), 15);
    for (int v = 0; v < 15; ++v)
        EXPECT_STREQ(delay.DisplayTextForValue(v), std::to_string(v + 1).c_str());
    EXPECT_EQ(m.Descriptor().GetOutputNames(kSignalAudio).size(), 6u);
}
