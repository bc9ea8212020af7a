// Dual Saturator (36): pre-gain 2^drive x input gain, post-gain
// 1 / (drive (1 - compensate) + 1), drive modulation, the pre-filter's cutoff
// following the post-gain, the clipper's curve, and the start at silence.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "core/Module.h"
#include "modules/ModuleTestHost.h"
#include "modules/processors/Saturator.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;

namespace {

// The clipper as the curve is defined.
double Curve(double b)
{
    // At b = 3 the rational branch gives 3 × 36 / 108 = 1, so the clamp and the curve meet. Near 0
    // the slope is 27 / 27 = 1.
    if (b < -3.0)
        return -1.0;
    if (b > 3.0)
        return 1.0;
    return b * (b * b + 27.0) / (9.0 * b * b + 27.0);
}

// One bilinear one-pole stage (no prewarping) of cutoff hz: G (1 + z^-1) / (1 + c0 z^-1).
std::complex<double> Stage(double hz, double rate, double omega)
{
    // At DC (z1 = 1) the response reduces to exactly 1, and at Nyquist (z1 = -1) it is 0.
    const double g0 = 2.0 * std::numbers::pi * hz / rate;
    const std::complex<double> z1 = std::polar(1.0, -omega);
    return g0 / (g0 + 2.0) * (1.0 + z1) / (1.0 + (g0 - 2.0) / (g0 + 2.0) * z1);
}

} // namespace

// The expected d values fit drive + depth × (11 × control − drive), floored at 0. Depth 0.5 at
// control 0.5 gives 2 + 0.5 × 3.5 = 3.75. Depth −1 at 0.1 gives 2 + 0.9 = 2.9. Control −0.2 at
// depth 1 gives −2.2, which is held at 0.
TEST(Saturator, DriveAndCompensationGains)
{
    struct Case {
        const char* what;
        double gain, drive, compensate;
        bool modConnected;
        double depth, mod;
        double d; // the effective drive
        double x; // a constant input
    };
    const Case cases[] = {
        {"drive 0: a small signal passes", 1.0, 0.0, 0.5, false, 0, 0, 0.0, 0.01},
        {"drive 0: a large one is limited to 1", 1.0, 0.0, 0.5, false, 0, 0, 0.0, 5.0},
        {"drive 0: and to -1", 1.0, 0.0, 0.5, false, 0, 0, 0.0, -5.0},
        {"drive 1, compensate 0: twice in, half out", 1.0, 1.0, 0.0, false, 0, 0, 1.0, 0.2},
        {"drive 3, compensate 0.5", 1.0, 3.0, 0.5, false, 0, 0, 3.0, 0.05},
        {"drive 11, compensate 1: no reduction", 1.0, 11.0, 1.0, false, 0, 0, 11.0, 1e-4},
        {"input gain joins the pre-gain", 0.5, 2.0, 0.0, false, 0, 0, 2.0, 0.3},
        {"depth 1 follows 11 x the control", 1.0, 2.0, 0.0, true, 1.0, 0.5, 5.5, 0.02},
        {"depth 0.5 crossfades halfway", 1.0, 2.0, 0.0, true, 0.5, 0.5, 3.75, 0.02},
        {"negative control at depth 1: drive 0", 1.0, 2.0, 0.0, true, 1.0, -0.2, 0.0, 0.3},
        {"negative depth", 1.0, 2.0, 0.0, true, -1.0, 0.1, 2.9, 0.05},
    };
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeSaturator);
        m.SetParam(Saturator::kGainA, c.gain);
        m.SetParam(Saturator::kDriveA, c.drive);
        m.SetParam(Saturator::kCompensateA, c.compensate);
        if (c.modConnected) {
            m.SetParam(Saturator::kDriveDepthA, c.depth);
            m.Connect(Saturator::kDriveModA) = c.mod;
        }
        m.Connect(Saturator::kInputA) = c.x;
        // The filter stages have DC gain 1, so after settling the output is Curve(x × pre) × post.
        // For drive 1 with compensate 0 that is Curve(0.4) / 2.
        m.Run(3000); // the low-pass passes a constant at gain 1 once settled
        const double pre = std::exp2(c.d) * c.gain;
        const double post = 1.0 / (c.d * (1.0 - c.compensate) + 1.0);
        EXPECT_NEAR(m.Output(kSignalAudio, 0), Curve(c.x * pre) * post, 1e-9) << c.what;
        EXPECT_EQ(m.Output(kSignalAudio, 1), 0.0) << c.what << ": channel B is unconnected";
    }
}

// The cutoff is post × 15000 Hz. Eight is the pre-gain 2^3, and the tone of 1e-4 reaches the
// clipper at 8e-4, where the curve is linear.
TEST(Saturator, PreFilterCutoffFollowsThePostGain)
{
    // Drive 3 at compensate 0: post-gain 1/4, cutoff 3750 Hz; compensate 1:
    // 15 kHz. A small tone measures the four stages (the clipper is linear
    // near 0 to 1e-6).
    const double rate = 48000.0, amplitude = 1e-4;
    for (double compensate : {0.0, 1.0}) {
        for (double hz : {1000.0, 3750.0, 9000.0}) {
            ModuleTestHost m(kTypeSaturator, rate);
            m.SetParam(Saturator::kDriveB, 3.0);
            m.SetParam(Saturator::kCompensateB, compensate);
            double& in = m.Connect(Saturator::kInputB);
            const double omega = 2.0 * std::numbers::pi * hz / rate;
            const long n = 9600;
            std::vector<double> y =
                m.Run(n, kSignalAudio, 1, [&](long i) { in = amplitude * std::sin(omega * static_cast<double>(i)); });
            // Least-squares amplitude over the second half.
            double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
            for (long i = n / 2; i < n; ++i) {
                const double s = std::sin(omega * static_cast<double>(i)), c = std::cos(omega * static_cast<double>(i));
                ss += s * s, sc += s * c, cc += c * c;
                ys += y[static_cast<std::size_t>(i)] * s, yc += y[static_cast<std::size_t>(i)] * c;
            }
            const double det = ss * cc - sc * sc;
            const double measured = std::hypot((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det);
            const double post = 1.0 / (3.0 * (1.0 - compensate) + 1.0);
            const double filter = std::pow(std::abs(Stage(post * 15000.0, rate, omega)), 4);
            EXPECT_NEAR(measured / amplitude, filter * 8.0 * post, 1e-4 * 8.0) << compensate << " " << hz;
        }
    }
}

// Clip is checked at the branch points and one step inside them, to show no jump where the clamp
// takes over.
TEST(Saturator, ClipperIsContinuousAtThree)
{
    for (double b : {3.0, -3.0}) {
        EXPECT_EQ(Saturator::Clip(b), Curve(b));
        EXPECT_DOUBLE_EQ(Saturator::Clip(b), b > 0 ? 1.0 : -1.0) << "both branches give the same value";
        EXPECT_NEAR(Saturator::Clip(std::nextafter(b, 0.0)), b > 0 ? 1.0 : -1.0, 1e-15);
    }
    EXPECT_DOUBLE_EQ(Saturator::Clip(0.5), Curve(0.5));
}

// Before any control tick both gains are 0. After 200 samples drive 0 gives Curve(0.5) ≈ 0.466.
TEST(Saturator, SilentBeforeTheFirstControlTick)
{
    ModuleTestHost m(kTypeSaturator);
    m.Connect(Saturator::kInputA) = 0.5;
    m.Get().ProcessSample();
    m.Get().ProcessSample();
    EXPECT_EQ(m.Output(kSignalAudio, 0), 0.0) << "pre- and post-gains start at 0";
    m.Run(200);
    EXPECT_GT(m.Output(kSignalAudio, 0), 0.4);
}

// Two samples into a block, L − 3 more samples stay before the next tick, so the old drive must
// still hold. Once the drive has been applied and the filter has settled, drive 2 with compensate
// 0 gives Curve(0.1 × 4) × 1/3.
TEST(Saturator, DriveChangesAtControlTicks)
{
    ModuleTestHost m(kTypeSaturator);
    m.Connect(Saturator::kInputA) = 0.1;
    m.SetParam(Saturator::kCompensateA, 0.0);
    const int L = m.BlockLength();
    m.Run(20 * L + 2); // settled, two samples into a block
    const double before = m.Output(kSignalAudio, 0);
    EXPECT_NEAR(before, Curve(0.1), 1e-9);
    m.SetParam(Saturator::kDriveA, 2.0);
    m.Run(L - 3);
    EXPECT_NEAR(m.Output(kSignalAudio, 0), before, 1e-12) << "until the next tick";
    m.Run(20 * L);
    EXPECT_NEAR(m.Output(kSignalAudio, 0), Curve(0.4) / 3.0, 1e-9);
}
