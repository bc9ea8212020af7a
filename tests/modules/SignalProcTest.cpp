// Signal Proc. (9): signed levels, full-depth modulation and the sum output,
// published with the channels.
#include <gtest/gtest.h>

#include <vector>

#include "modules/ModuleTestHost.h"
#include "modules/amplifiers/SignalProc.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;

namespace {

// The outputs once the current inputs have been through (published one
// sample late).
void Settle(ModuleTestHost& m)
{
    // Two samples are run because the value computed from the inputs at the first sample only
    // reaches the outputs at the second.
    m.Run(2);
}

} // namespace

TEST(SignalProc, ChannelsAndSum)
{
    // One channel's setup and the output it should give, for example mod -2 x input 0.5 x level
    // -0.5 = 0.5 in the third case.
    struct Channel {
        bool connected;
        double input;
        double level;
        bool modConnected;
        double mod;
        double expected; // mod x input x level, input x level, or 0
    };
    struct Case {
        const char* what;
        Channel ch[4];
    };
    // Fills the unused channel slots: not connected, level 0, no control, so it adds 0 to the sum.
    const Channel off{false, 0.0, 0.0, false, 0.0, 0.0};
    const Case cases[] = {
        {"defaults (level 0) are silent",
         {{true, 0.5, 0.0, false, 0, 0.0}, {true, -0.5, 0.0, false, 0, 0.0}, {true, 1, 0, false, 0, 0}, off}},
        {"level -1 inverts, level 0.5 halves",
         {{true, 0.5, -1.0, false, 0, -0.5}, {true, 0.8, 0.5, false, 0, 0.4}, off, off}},
        {"control multiplies fully",
         {{true, 0.5, 1.0, true, 0.25, 0.125},
          {true, 0.5, -0.5, true, -2.0, 0.5},
          {true, 0.3, 1.0, true, 0.0, 0.0},
          off}},
        {"unconnected channel contributes 0 even with a control",
         {{false, 0, 1.0, true, 1.0, 0.0},
          {true, 0.25, 1.0, false, 0, 0.25},
          off,
          {true, -1.0, 0.75, false, 0, -0.75}}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh module, so parameters and connections from one case never carry
        // into the next.
        ModuleTestHost m(kTypeSignalProc);
        double sum = 0.0;
        for (int n = 0; n < 4; ++n) {
            const Channel& ch = c.ch[n];
            // Channel n's input, level and mod indices lie kChannelStride apart, so adding k to
            // channel A's indices reaches channel n's.
            const int k = SignalProc::kChannelStride * n;
            // An input is connected only when the case asks for it, so an unconnected channel is
            // really seen as disconnected and not just as 0.
            if (ch.connected)
                m.Connect(k + SignalProc::kInput) = ch.input;
            m.SetParam(k + SignalProc::kLevel, ch.level);
            if (ch.modConnected)
                m.Connect(k + SignalProc::kMod) = ch.mod;
            // The sum output is checked against the expected channel values, for example 0 + 0.25
            // + 0 - 0.75 = -0.5 in the last case.
            sum += ch.expected;
        }
        Settle(m);
        for (int n = 0; n < 4; ++n)
            EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, n), c.ch[n].expected) << c.what << ", channel " << n;
        EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, SignalProc::kSumOutput), sum) << c.what;
    }
}

TEST(SignalProc, SumIsPublishedWithTheChannels)
{
    ModuleTestHost m(kTypeSignalProc);
    // The references let the per-sample callback change channels A and D while the module runs; D
    // is channel 3.
    double& a = m.Connect(SignalProc::kInput);
    double& d = m.Connect(3 * SignalProc::kChannelStride + SignalProc::kInput);
    m.SetParam(SignalProc::kLevel, 1.0);
    m.SetParam(3 * SignalProc::kChannelStride + SignalProc::kLevel, 1.0);
    // Each sample new inputs: the sum output always equals A + D of the same sample.
    m.Run(50, kSignalAudio, 0, [&](long i) {
        a = 0.01 * static_cast<double>(i);
        d = -0.003 * static_cast<double>(i * i);
        if (i > 0) {
            EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, SignalProc::kSumOutput),
                             m.Output(kSignalAudio, 0) + m.Output(kSignalAudio, 3))
                << i;
        }
    });
    // After 50 samples the last value written was for sample 49, so channel A shows sample 48's
    // value: 0.01 x 48 x level 1 = 0.48.
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, 0), 0.01 * 48) << "the value of the sample before";
}

TEST(SignalProc, DescribesItsOutputs)
{
    ModuleTestHost m(kTypeSignalProc);
    const ModuleDescriptor& d = m.Descriptor();
    // Four channel outputs, A to D, then S for the sum, five letters in all.
    EXPECT_STREQ(d.GetOutputLetters(kSignalAudio), "ABCDS");
    ASSERT_EQ(d.GetOutputNames(kSignalAudio).size(), 5u);
    EXPECT_STREQ(d.GetOutputNames(kSignalAudio)[4], "Summmed Output");
    // The parameter tied to each channel's audio input and to its mod input, one per channel.
    EXPECT_EQ(d.GetPortParams(kSignalAudio), (std::vector<int>{0, 3, 6, 9}));
    EXPECT_EQ(d.GetPortParams(kSignalMod), (std::vector<int>{2, 5, 8, 11}));
}
