// Dual Delay Line (type 34): delay lengths by impulse, the comb and all-pass
// responses from their difference equations, unclipped feedback of +-1, the
// clear gates and a disconnected input's frozen line.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "core/Module.h"
#include "modules/ModuleTestHost.h"
#include "modules/effects/DelayLine.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;

namespace {

using P = DelayLine::Param;

// The published output of a line for an impulse at sample 0: y[n] is what a
// reader sees after sample n, one sample after the line computed it.
std::vector<double> ImpulseResponse(ModuleTestHost& m, double& in, int line, long n)
{
    return m.Run(n, kSignalAudio, line, [&](long i) { in = i == 0 ? 1.0 : 0.0; });
}

// Index of the single non-zero sample, or -1 when there is none or several.
long OnlyNonZero(const std::vector<double>& y)
{
    long at = -1;
    for (long i = 0; i < static_cast<long>(y.size()); ++i) {
        if (y[static_cast<std::size_t>(i)] == 0.0)
            continue;
        if (at >= 0)
            return -1;
        at = i;
    }
    return at;
}

} // namespace

TEST(DelayLine, LengthsByImpulse)
{
    struct Case {
        double rate;
        double ms;
        long delay; // floor(ms x rate / 1000), at most floor(rate / 2) - 1
    };
    const Case cases[] = {
        {44100.0, 1.0, 44},      {44100.0, 27.0, 1190}, {44100.0, 500.0, 22049}, {48000.0, 1.0, 48},
        {48000.0, 500.0, 23999}, {96000.0, 10.5, 1008}, {32000.0, 123.4, 3948},  {192000.0, 0.1, 19},
    };
    for (const Case& c : cases) {
        for (int line = 0; line < 2; ++line) {
            SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.ms << " ms, line " << line);
            ModuleTestHost m(kTypeDelayLine, c.rate);
            const int base = line * P::kLineStride;
            double& in = m.Connect(base + P::kInputA);
            m.SetParam(base + P::kTimeA, c.ms);
            // The line's own computation plus one sample of publishing.
            const std::vector<double> y = ImpulseResponse(m, in, line, c.delay + 50);
            EXPECT_EQ(OnlyNonZero(y), c.delay + 1);
            EXPECT_EQ(y[static_cast<std::size_t>(c.delay + 1)], 1.0);
        }
    }
}

TEST(DelayLine, FullSizeUntilTheTimeIsAppliedAfterARateChange)
{
    ModuleTestHost m(kTypeDelayLine, 44100.0);
    double& in = m.Connect(P::kInputA);
    m.SetParam(P::kTimeA, 1.0);
    m.Get().SetSampleRate(44100.0); // empties the lines; the delay is not re-applied
    const std::vector<double> y = ImpulseResponse(m, in, 0, 22100);
    EXPECT_EQ(OnlyNonZero(y), 22050 + 1);
}

TEST(DelayLine, CombAndAllPassResponses)
{
    // b[n] = x[n] + fb b[n - d]; y[n] = ff b[n] + b[n - d], published at n + 1.
    struct Case {
        double feedForward, feedback;
    };
    const Case cases[] = {{0.0, 0.5}, {-0.5, 0.5}, {0.7, -0.7}, {0.3, 0.0}, {-0.9, 0.9}};
    const long d = 44; // 1 ms at 44.1 kHz
    const long n = 400 * d;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ff " << c.feedForward << " fb " << c.feedback);
        ModuleTestHost m(kTypeDelayLine, 44100.0);
        double& in = m.Connect(P::kInputA);
        m.SetParam(P::kTimeA, 1.0);
        m.SetParam(P::kFeedForwardA, c.feedForward);
        m.SetParam(P::kFeedbackA, c.feedback);
        const std::vector<double> y = ImpulseResponse(m, in, 0, n + 1);

        std::vector<double> b(static_cast<std::size_t>(n), 0.0);
        for (long i = 0; i < n; ++i) {
            const double delayed = i >= d ? b[static_cast<std::size_t>(i - d)] : 0.0;
            b[static_cast<std::size_t>(i)] = (i == 0 ? 1.0 : 0.0) + c.feedback * delayed;
            ASSERT_NEAR(y[static_cast<std::size_t>(i + 1)], c.feedForward * b[static_cast<std::size_t>(i)] + delayed,
                        1e-12)
                << "sample " << i;
        }
        // With feed-forward = -feedback every frequency passes at unit gain.
        if (c.feedForward == -c.feedback && c.feedback != 0.0) {
            for (double f : {50.0, 440.0, 1000.0, 3333.0, 12000.0}) {
                std::complex<double> h = 0.0;
                for (long i = 0; i < n; ++i)
                    h += y[static_cast<std::size_t>(i + 1)] *
                         std::polar(1.0, -2.0 * std::numbers::pi * f * static_cast<double>(i) / 44100.0);
                EXPECT_NEAR(std::abs(h), 1.0, 1e-9) << f << " Hz";
            }
        }
    }
}

TEST(DelayLine, FeedbackOfOneRecirculatesUnclipped)
{
    const long d = 44;
    for (double fb : {1.0, -1.0}) {
        SCOPED_TRACE(fb);
        ModuleTestHost m(kTypeDelayLine, 44100.0);
        double& in = m.Connect(P::kInputA);
        m.SetParam(P::kTimeA, 1.0);
        m.SetParam(P::kFeedbackA, fb);
        // An impulse keeps its full level: fb^(k - 1) at k d, forever.
        const std::vector<double> y = ImpulseResponse(m, in, 0, 200 * d + 2);
        for (long k = 1; k < 200; ++k)
            ASSERT_EQ(y[static_cast<std::size_t>(k * d + 1)], std::pow(fb, static_cast<double>(k - 1))) << k;

        // A held input of 1 piles up past 1: nothing clips the line.
        ModuleTestHost held(kTypeDelayLine, 44100.0);
        held.Connect(P::kInputA) = 1.0;
        held.SetParam(P::kTimeA, 1.0);
        held.SetParam(P::kFeedbackA, fb);
        const std::vector<double> z = held.Run(20 * d + 1);
        // b[n] = 1 + fb b[n - d]: the sum of fb^j for j = 0..floor(n / d); with
        // fb = 1 the output reaches 19.
        for (long k = 1; k < 20; ++k) {
            double expected = 0.0;
            for (long j = 0; j < k; ++j)
                expected += std::pow(fb, static_cast<double>(j));
            EXPECT_EQ(z[static_cast<std::size_t>(k * d + 1)], expected) << k;
        }
    }
}

TEST(DelayLine, ClearGateEmptiesItsLineOnAnyRise)
{
    struct Case {
        const char* what;
        double before, after; // the clear gate's value at two ticks
        bool clears;
    };
    const Case cases[] = {
        {"rise from 0", 0.0, 1.0, true},
        {"note count 1 -> 2", 1.0, 2.0, true},
        {"fall", 1.0, 0.0, false},
        {"steady", 1.0, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleTestHost m(kTypeDelayLine, 44100.0);
        const long L = m.BlockLength();
        double& inA = m.Connect(P::kInputA);
        double& inB = m.Connect(P::kInputB);
        double& gate = m.Connect(P::kClearA);
        m.SetParam(P::kTimeA, 10.0); // 441 samples
        m.SetParam(P::kTimeB, 10.0);
        gate = c.before;
        inA = inB = 1.0;
        m.Run(2 * L); // 88 ones in each line, due out from sample 442
        inA = inB = 0.0;
        m.Run(2 * L);
        gate = c.after; // seen by the next control tick, before any one comes out
        double sumA = 0.0, sumB = 0.0;
        for (long n = 0; n < 441; ++n) {
            m.Step();
            sumA += m.Output(kSignalAudio, 0);
            sumB += m.Output(kSignalAudio, 1);
        }
        EXPECT_EQ(sumA, c.clears ? 0.0 : 88.0);
        EXPECT_EQ(sumB, 88.0) << "the other line is left alone";
    }
}

TEST(DelayLine, DisconnectedInputFreezesTheLine)
{
    ModuleTestHost m(kTypeDelayLine, 44100.0);
    double& in = m.Connect(P::kInputA);
    m.SetParam(P::kTimeA, 1.0); // 44 samples
    // Feed 1, 2, ..., 20 and disconnect before any comes out.
    std::vector<double> y = m.Run(20, kSignalAudio, 0, [&](long i) { in = static_cast<double>(i + 1); });
    m.Disconnect(P::kInputA);
    y = m.Run(500);
    for (double v : y)
        ASSERT_EQ(v, 0.0);
    // Reconnected (same feed), the line continues where it stopped.
    m.SetParam(P::kInputA, 1.0);
    in = 0.0;
    y = m.Run(60);
    // 20 samples went in before; 24 more steps bring the first one out.
    for (long k = 0; k < 20; ++k)
        EXPECT_EQ(y[static_cast<std::size_t>(24 + k + 1)], static_cast<double>(k + 1)) << k;
}

TEST(DelayLine, NonFiniteInputNeverEntersTheLine)
{
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        ModuleTestHost m(kTypeDelayLine, 44100.0);
        double& in = m.Connect(P::kInputA);
        m.SetParam(P::kTimeA, 1.0);
        m.SetParam(P::kFeedbackA, 0.9);
        m.SetParam(P::kFeedForwardA, 0.5);
        in = bad;
        m.Run(3);
        in = 0.25;
        const std::vector<double> y = m.Run(5000);
        for (double v : y)
            ASSERT_TRUE(std::isfinite(v)) << bad;
    }
}
