// Reverb (type 35): the pre-delay to the sample, the first arrivals of each
// bank at the line lengths with the diffusers' direct gain, the width
// cross-mix and the mono and stereo modes, energy-decay times rising with
// decay and size within the bounds of the combs' loop gains, the steady state
// of a constant input after 30 s at the extreme settings (no growth), and a
// tail that waits while both inputs are disconnected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "modules/ModuleTestHost.h"
#include "modules/effects/Reverb.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;
using P = Reverb::Param;

namespace {

constexpr double kRate = 44100.0;
constexpr int kLeft = 0;
constexpr int kRight = 1;

// Nominal line lengths (ms), line k of each channel.
constexpr double kLineMs[2][4] = {{37, 43, 49, 53}, {39, 41, 47, 51}};

struct Stereo {
    std::vector<double> left, right;
};

// A reverb with both inputs connected, wet only unless told.
struct Rig {
    explicit Rig(bool stereo, double rate = kRate)
        : m(kTypeReverb, rate), inL(m.Connect(P::kInputL)), inR(m.Connect(P::kInputR))
    {
        m.SetParam(P::kMode, stereo ? 1.0 : 0.0);
        m.SetParam(P::kMix, 1.0);
    }
    // n samples; feed(i) sets the inputs before sample i.
    template <typename Feed>
    Stereo Run(long n, Feed feed)
    {
        Stereo out;
        out.left.reserve(static_cast<std::size_t>(n));
        out.right.reserve(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) {
            feed(i);
            m.Step();
            out.left.push_back(m.Output(kSignalAudio, kLeft));
            out.right.push_back(m.Output(kSignalAudio, kRight));
        }
        return out;
    }
    Stereo Impulse(long n, double hl = 1.0, double hr = 0.0)
    {
        return Run(n, [&](long i) {
            inL = i == 0 ? hl : 0.0;
            inR = i == 0 ? hr : 0.0;
        });
    }
    ModuleTestHost m;
    double& inL;
    double& inR;
};

long FirstNonZero(const std::vector<double>& y, double above = 1e-9)
{
    for (std::size_t n = 0; n < y.size(); ++n)
        if (std::abs(y[n]) > above)
            return static_cast<long>(n);
    return -1;
}

// Reverberation time from the backward-integrated energy of an impulse
// response: the slope between -5 and -35 dB, extended to 60 dB, in samples.
double DecayTime(const std::vector<double>& y)
{
    std::vector<double> edc(y.size());
    double sum = 0.0;
    for (std::size_t n = y.size(); n-- > 0;) {
        sum += y[n] * y[n];
        edc[n] = sum;
    }
    const auto at = [&](double db) {
        const double level = edc[0] * std::pow(10.0, db / 10.0);
        for (std::size_t n = 0; n < edc.size(); ++n)
            if (edc[n] < level)
                return static_cast<double>(n);
        return static_cast<double>(edc.size());
    };
    return (at(-35.0) - at(-5.0)) * 2.0;
}

} // namespace

TEST(Reverb, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypeReverb);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 7);
    EXPECT_TRUE(d.audioClass);
    EXPECT_EQ(d.paramsUsed, 11);
    EXPECT_EQ(d.audioPortParams, (std::vector<int>{P::kInputL, P::kInputR}));
    EXPECT_EQ(d.modInputs + d.gateInputs, 0);
    EXPECT_STREQ(d.GetOutputLetters(kSignalAudio), "LR");
    EXPECT_STREQ(d.GetOutputNames(kSignalAudio)[0], "Left");
    EXPECT_STREQ(d.typeShortName, "Rvb");
    struct Row {
        int index;
        double min, max, def, step;
    };
    const Row rows[] = {{P::kLevelL, 0, 2, 1, 0.01},    {P::kPreDelay, 0, 200, 0, 1}, {P::kSize, 0, 1, 0.5, 0.01},
                        {P::kDamping, 0, 1, 0.5, 0.01}, {P::kDecay, 0, 1, 0.5, 0.01}, {P::kWidth, 0, 1, 0.5, 0.01},
                        {P::kMix, 0, 1, 0.1, 0.01}};
    for (const Row& r : rows) {
        const IParameter& p = m.Record(r.index);
        EXPECT_EQ(p.GetMin(), r.min) << r.index;
        EXPECT_EQ(p.GetMax(), r.max) << r.index;
        EXPECT_EQ(p.GetDefault(), r.def) << r.index;
        EXPECT_EQ(p.GetStep(), r.step) << r.index;
    }
    char text[IParameter::kDisplayBufferLength];
    m.Record(P::kMix).ParamDisplayText(0.0, false, text, true);
    EXPECT_STREQ(text, "Dry");
    m.Record(P::kMode).ParamDisplayText(1.0, false, text, true);
    EXPECT_STREQ(text, "Stereo");
}

// The pre-delay shifts the whole response by trunc(ms x rate / 1000)
// samples, at most its buffer's size - 1 (8819 at 44.1 kHz).
TEST(Reverb, PreDelayShiftsTheResponseExactly)
{
    struct Case {
        double ms;
        long samples;
    };
    const Case cases[] = {{0.01, 0}, {1.0, 44}, {10.0, 441}, {50.0, 2205}, {123.4, 5441}, {200.0, 8819}};
    for (bool stereo : {false, true}) {
        Rig plain(stereo);
        const Stereo ref = plain.Impulse(6000, 1.0, -0.5);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.ms << " ms" << (stereo ? " stereo" : " mono"));
            Rig r(stereo);
            r.m.SetParam(P::kPreDelay, c.ms);
            const Stereo y = r.Impulse(6000 + c.samples, 1.0, -0.5);
            for (long n = 0; n < c.samples; ++n)
                ASSERT_LT(std::abs(y.left[static_cast<std::size_t>(n)]), 1e-12) << n;
            for (std::size_t n = 0; n < 6000; ++n) {
                ASSERT_NEAR(y.left[n + static_cast<std::size_t>(c.samples)], ref.left[n], 1e-12) << n;
                ASSERT_NEAR(y.right[n + static_cast<std::size_t>(c.samples)], ref.right[n], 1e-12) << n;
            }
        }
    }
}

// An impulse leaves the three diffusers at once with gain g^3 (g = 0.45
// decay + 0.5) and first reaches each output after line 1 of its channel's
// bank, trunc(b x rate / 1000 x length) samples, b = 2^(2 size - 1); the
// other bank's first arrival comes in at the cross-feed 1 - width. Mono
// feeds both banks from the input sum, stereo each bank from its own input.
TEST(Reverb, FirstArrivalsFollowTheLinesDiffusionAndWidth)
{
    struct Case {
        bool stereo;
        double size, decay, width;
    };
    const Case cases[] = {{false, 0.5, 0.5, 0.5},
                          {false, 0.0, 1.0, 0.0},
                          {false, 1.0, 0.0, 1.0},
                          {true, 0.5, 0.5, 0.5},
                          {true, 0.3, 0.8, 0.2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << (k.stereo ? "stereo" : "mono") << " size " << k.size << " decay "
                                          << k.decay << " width " << k.width);
        Rig r(k.stereo);
        r.m.SetParam(P::kSize, k.size);
        r.m.SetParam(P::kDecay, k.decay);
        r.m.SetParam(P::kWidth, k.width);
        const double hl = 0.7, hr = 0.4; // mono sums them
        const Stereo y = r.Impulse(12000, hl, hr);
        const double b = std::exp2(2.0 * k.size - 1.0);
        const double g = 0.45 * k.decay + 0.5;
        const double cross = 1.0 - k.width;
        long first[2];
        double height[2];
        for (int c = 0; c < 2; ++c) {
            // The buffer holds twice the nominal length; the delay is at most its size - 1.
            const long asked = static_cast<long>(std::floor(b * kRate / 1000.0 * kLineMs[c][0]));
            const long size = static_cast<long>(std::floor(kRate * 2.0 * kLineMs[c][0] / 1000.0));
            first[c] = std::min(asked, size - 1) + 1; // published a sample later
            height[c] = g * g * g * (k.stereo ? (c == 0 ? hl : hr) : hl + hr);
        }
        const std::vector<double>* out[2] = {&y.left, &y.right};
        for (int c = 0; c < 2; ++c) {
            const int o = 1 - c;
            const long earliest = cross > 0.0 ? std::min(first[0], first[1]) : first[c];
            EXPECT_EQ(FirstNonZero(*out[c]), earliest) << "output " << c;
            // Its own bank's first arrival, and the other's at the cross-feed
            // (the two banks' lines all differ in length).
            EXPECT_NEAR((*out[c])[static_cast<std::size_t>(first[c])], height[c], 1e-9) << "output " << c;
            if (first[o] < first[c]) {
                EXPECT_NEAR((*out[c])[static_cast<std::size_t>(first[o])], cross * height[o], 1e-9) << "output " << c;
            }
        }
    }
}

// Stereo with only the left input: the right bank stays empty, so the right
// output is the left bank times the cross-feed 1 - width throughout. Mono at
// width 0: both outputs carry the same sum of both banks.
TEST(Reverb, WidthCrossMixesTheBanks)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> burst(2000);
    for (double& v : burst)
        v = u(rng);
    for (double width : {0.0, 0.25, 0.5, 1.0}) {
        Rig r(true);
        r.m.Disconnect(P::kInputR);
        r.m.SetParam(P::kWidth, width);
        const Stereo y = r.Run(20000, [&](long i) { r.inL = i < 2000 ? burst[static_cast<std::size_t>(i)] : 0.0; });
        for (std::size_t n = 0; n < y.left.size(); ++n)
            ASSERT_NEAR(y.right[n], (1.0 - width) * y.left[n], 1e-12) << "width " << width << " at " << n;
        EXPECT_GT(*std::max_element(y.left.begin(), y.left.end()), 0.1);
    }
    Rig mono(false);
    mono.m.SetParam(P::kWidth, 0.0);
    mono.m.SetParam(P::kMix, 0.6);
    const Stereo y = mono.Run(20000, [&](long i) {
        mono.inL = i < 2000 ? burst[static_cast<std::size_t>(i)] : 0.0;
        mono.inR = 0.3 * mono.inL;
    });
    EXPECT_EQ(y.left, y.right);
}

// Mix 0 passes the dry input only: in "Mono" the level-weighted sum on both
// outputs, in "Stereo" each input on its own side. In "Mono" the wet part
// depends only on that sum.
TEST(Reverb, MonoAndStereoModes)
{
    for (bool stereo : {false, true}) {
        Rig r(stereo);
        r.m.SetParam(P::kMix, 0.0);
        r.m.SetParam(P::kLevelL, 0.5);
        r.m.SetParam(P::kLevelR, 2.0);
        const Stereo y = r.Run(3000, [&](long i) {
            r.inL = std::sin(0.01 * static_cast<double>(i));
            r.inR = std::cos(0.02 * static_cast<double>(i));
        });
        for (long i = 0; i + 1 < 3000; ++i) {
            const double l = 0.5 * std::sin(0.01 * static_cast<double>(i));
            const double rr = 2.0 * std::cos(0.02 * static_cast<double>(i));
            const std::size_t n = static_cast<std::size_t>(i + 1); // published a sample later
            ASSERT_NEAR(y.left[n], stereo ? l : l + rr, 1e-12) << i;
            ASSERT_NEAR(y.right[n], stereo ? rr : l + rr, 1e-12) << i;
        }
    }
    Rig viaLeft(false), viaRight(false);
    const Stereo a = viaLeft.Impulse(9000, 0.8, 0.0);
    const Stereo b = viaRight.Impulse(9000, 0.0, 0.8);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

// Each comb loses -20 log10(gain k) dB per pass of its length (the damping
// passes low frequencies at unit gain) and each diffuser -20 log10(g) dB per
// pass of its own, so the decay time of the chain of them lies between the
// fastest and the slowest element's 60 dB time (up to 15 % above it, where
// elements of about the same time in series add a factor t to the tail), and
// it rises with the decay and the size.
TEST(Reverb, DecayTimeRisesWithDecayAndSize)
{
    const double gains[] = {0.76, 0.73, 0.70, 0.67};
    const double diffuserMs[] = {98, 33, 11};
    double previousBySize[3] = {0, 0, 0};
    for (double decay : {0.0, 0.5, 1.0}) {
        double previous = 0.0;
        for (int s = 0; s < 3; ++s) {
            const double size = 0.5 * s;
            SCOPED_TRACE(::testing::Message() << "decay " << decay << " size " << size);
            Rig r(false);
            r.m.SetParam(P::kDecay, decay);
            r.m.SetParam(P::kSize, size);
            r.m.SetParam(P::kDamping, 0.0);
            r.m.SetParam(P::kWidth, 1.0);
            // 60 dB over the loss per pass, in passes, times the length;
            // lengths as set, at most the buffer's size - 1.
            const auto time60 = [](double gain, double factor, double ms) {
                const double asked = std::floor(factor * kRate / 1000.0 * ms);
                const double length = std::min(asked, std::floor(kRate * 2.0 * ms / 1000.0) - 1.0);
                return 60.0 / (-20.0 * std::log10(gain)) * length;
            };
            double fastest = 1e300, slowest = 0.0;
            const auto include = [&](double t) {
                fastest = std::min(fastest, t);
                slowest = std::max(slowest, t);
            };
            for (int k = 0; k < 4; ++k)
                include(time60(gains[k] + 0.2 * decay, std::exp2(2.0 * size - 1.0), kLineMs[0][k]));
            for (double ms : diffuserMs)
                include(time60(0.45 * decay + 0.5, std::exp2(2.0 * size * size - 1.0), ms));
            const Stereo y = r.Impulse(static_cast<long>(1.2 * slowest));
            const double t = DecayTime(y.left);
            EXPECT_GT(t, 0.95 * fastest);
            EXPECT_LT(t, 1.15 * slowest);
            EXPECT_GT(t, 1.2 * previous) << "longer with the size";
            EXPECT_GT(t, 1.2 * previousBySize[s]) << "longer with the decay";
            previous = previousBySize[s] = t;
        }
    }
}

// At the extreme settings (decay 1, size and damping at both ends, width 0,
// the longest pre-delay) a constant input with a burst of noise on top
// settles, after 30 s, exactly where every comb's loop puts a constant: line
// k holds x / (1 - gain k), the all-passes pass it unchanged. A loop gain
// above 1 at any frequency would leave the burst growing instead.
TEST(Reverb, NoGrowthOverThirtySecondsAtTheExtremes)
{
    const double gains[] = {0.96, 0.93, 0.90, 0.87}; // decay 1
    double bank = 0.0;
    for (double g : gains)
        bank += 1.0 / (1.0 - g);
    constexpr double kSlowRate = 32000.0;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> noise(-0.5, 0.5);
    for (bool stereo : {false, true}) {
        for (double size : {0.0, 1.0}) {
            for (double damping : {0.0, 1.0}) {
                SCOPED_TRACE(::testing::Message()
                             << (stereo ? "stereo" : "mono") << " size " << size << " damping " << damping);
                Rig r(stereo, kSlowRate);
                r.m.SetParam(P::kDecay, 1.0);
                r.m.SetParam(P::kSize, size);
                r.m.SetParam(P::kDamping, damping);
                r.m.SetParam(P::kWidth, 0.0);
                r.m.SetParam(P::kMix, 0.5);
                r.m.SetParam(P::kPreDelay, 200.0);
                // Mono feeds both banks the sum 0.2, stereo each its own 0.1;
                // width 0 adds both banks on each side.
                const double x = stereo ? 0.1 : 0.2;
                const double expected = 2.0 * x * bank * 0.5 + x * 0.5;
                const long n = static_cast<long>(30 * kSlowRate);
                double peak = 0.0;
                for (long i = 0; i < n; ++i) {
                    const double burst = i < static_cast<long>(kSlowRate) ? noise(rng) : 0.0;
                    r.inL = 0.1 + burst;
                    r.inR = 0.1 - burst;
                    r.m.Step();
                    peak = std::max(peak, std::abs(r.m.Output(kSignalAudio, kLeft)));
                }
                EXPECT_NEAR(r.m.Output(kSignalAudio, kLeft), expected, 2e-3 * expected);
                EXPECT_NEAR(r.m.Output(kSignalAudio, kRight), expected, 2e-3 * expected);
                EXPECT_LT(peak, 2.0 * expected);
            }
        }
    }
}

TEST(Reverb, AHugeFiniteInputLeavesAFiniteTail)
{
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        Rig r(stereo);
        r.m.SetParam(P::kDecay, 1.0);
        const Stereo y = r.Run(static_cast<long>(kRate),
                               [&](long i) { r.inL = r.inR = i < 100 ? std::numeric_limits<double>::max() : 0.0; });
        EXPECT_TRUE(std::isfinite(y.left.back()) && std::isfinite(y.right.back()));
        EXPECT_NE(y.left.back(), 0.0) << "the tail still rings";
    }
}

// With both inputs disconnected the outputs are 0 and the tail waits; once
// an input is back the tail goes on where it stopped.
TEST(Reverb, TailWaitsWhileBothInputsAreDisconnected)
{
    Rig through(true), paused(true);
    const Stereo ref = through.Impulse(8000, 1.0, 0.5);
    Stereo a = paused.Impulse(3000, 1.0, 0.5);
    paused.m.Disconnect(P::kInputL);
    paused.m.Disconnect(P::kInputR);
    const Stereo gap = paused.Impulse(5000, 0.0, 0.0);
    for (std::size_t n = 1; n < gap.left.size(); ++n) // after the last pending value
        ASSERT_EQ(gap.left[n], 0.0) << n;
    double& inL = paused.m.Connect(P::kInputL);
    inL = 0.0;
    const Stereo rest = paused.Run(5000, [](long) {});
    // The first sample after the gap publishes the silent pending value.
    for (std::size_t n = 1; n < 5000; ++n) {
        ASSERT_EQ(rest.left[n], ref.left[3000 + n]) << n;
        ASSERT_EQ(rest.right[n], ref.right[3000 + n]) << n;
    }
}
