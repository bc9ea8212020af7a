// Four-pole zero-delay-feedback low-pass: reference coefficients, the step
// response, the response against the analytic feedback loop, recovery from
// NaN and infinite values, and both steps against the plain formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "dsp/ZdfLowPass4.h"
#include "tests/dsp/SignalTools.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double Step(ZdfLowPass4& f, double x)
{
    return f.Process(x);
}

ZdfLowPass4 Make(double cutoff, double resonance, double rate)
{
    ZdfLowPass4 f;
    f.SetCoefficients(cutoff, resonance, rate);
    return f;
}

// One bilinear one-pole stage of analogue cutoff g0 rad/sample (no
// prewarping): G (1 + z^-1) / (1 + c0 z^-1).
std::complex<double> Stage(double g0, double omega)
{
    const std::complex<double> z1 = std::polar(1.0, -omega);
    return g0 / (g0 + 2.0) * (1.0 + z1) / (1.0 + (g0 - 2.0) / (g0 + 2.0) * z1);
}

// Four stages inside the feedback loop: H^4 / (1 + k H^4).
double LoopGain(double cutoff, double resonance, double rate, double hz)
{
    const std::complex<double> h = Stage(2.0 * std::numbers::pi * cutoff / rate, 2.0 * std::numbers::pi * hz / rate);
    const std::complex<double> h4 = h * h * h * h;
    return std::abs(h4 / (1.0 + 3.9 * resonance * h4));
}

TEST(ZdfLowPass4, ReferenceCoefficientsAt2kHz)
{
    const ZdfLowPass4 f = Make(2000.0, 0.0, 48000.0);
    EXPECT_NEAR(f.G, 0.11574827953857307, 1e-16);
    EXPECT_NEAR(f.c0, -0.7685034409228538, 1e-16);
    EXPECT_NEAR(f.G4, 0.0001795, 5e-8);
    EXPECT_EQ(f.k, 0.0);
    EXPECT_EQ(f.norm, 1.0);
    // The reference gains at 1 kHz: 0.8942 per stage, 0.6393 through all four.
    EXPECT_NEAR(std::abs(Stage(0.2617993877991494, 2.0 * std::numbers::pi / 48.0)), 0.8942, 5e-5);
    EXPECT_NEAR(tv::test::ToneGain(f, f, 2.0 * std::numbers::pi / 48.0, 2000, Step), 0.6393, 5e-5);
}

TEST(ZdfLowPass4, StepStartsAtG4AndSettlesAtUnity)
{
    ZdfLowPass4 f = Make(2000.0, 0.0, 48000.0);
    EXPECT_NEAR(f.Process(1.0), std::pow(0.11574827953857307, 4), 1e-12);
    double y = 0.0;
    for (int n = 0; n < 2000; ++n)
        y = f.Process(1.0);
    EXPECT_NEAR(y, 1.0, 1e-9);
}

TEST(ZdfLowPass4, ResponseMatchesAnalyticLoop)
{
    struct Case {
        double cutoff, resonance, rate, hz;
    };
    const Case cases[] = {
        {2000.0, 0.0, 48000.0, 1000.0}, {2000.0, 0.5, 48000.0, 1000.0},  {2000.0, 0.25, 48000.0, 3000.0},
        {500.0, 0.9, 44100.0, 700.0},   {16000.0, 0.0, 44100.0, 5000.0}, {16000.0, 0.0, 22050.0, 10000.0},
        {100.0, 0.0, 96000.0, 20000.0},
    };
    for (const Case& c : cases) {
        const ZdfLowPass4 f = Make(c.cutoff, c.resonance, c.rate);
        const double omega = 2.0 * std::numbers::pi * c.hz / c.rate;
        const double expected = LoopGain(c.cutoff, c.resonance, c.rate, c.hz);
        EXPECT_NEAR(tv::test::ToneGain(f, f, omega, 20000, Step), expected, 1e-9 + 1e-9 * expected)
            << c.cutoff << " Hz, resonance " << c.resonance << ", " << c.rate << " Hz, tone " << c.hz;
    }
}

// A non-finite value in the input or a state restarts that value from 0: the
// output is finite at once and follows a filter that saw 0 there.
TEST(ZdfLowPass4, RecoversFromNonFiniteInputAndState)
{
    enum Where { Input, S1, S2, S3, S4 };
    struct Case {
        Where where;
        double bad;
    };
    const Case cases[] = {{Input, kNaN}, {Input, kInf}, {Input, -kInf}, {S1, kNaN},
                          {S2, -kInf},   {S3, kNaN},    {S4, kInf},     {S4, kNaN}};
    for (const Case& c : cases) {
        ZdfLowPass4 f = Make(3000.0, 0.7, 48000.0);
        for (int n = 0; n < 100; ++n)
            f.Process(std::sin(0.1 * n));
        ZdfLowPass4 ref = f;
        double x = 0.3, xRef = 0.3;
        double* states[] = {nullptr, &f.s1, &f.s2, &f.s3, &f.s4};
        double* refStates[] = {nullptr, &ref.s1, &ref.s2, &ref.s3, &ref.s4};
        if (c.where == Input) {
            x = c.bad;
            xRef = 0.0;
        } else {
            *states[c.where] = c.bad;
            *refStates[c.where] = 0.0;
        }
        const double y = f.Process(x);
        ASSERT_TRUE(std::isfinite(y)) << c.where;
        EXPECT_NEAR(y, ref.Process(xRef), 1e-12) << c.where;
        for (int n = 0; n < 200; ++n) {
            const double in = std::sin(0.05 * n);
            EXPECT_NEAR(f.Process(in), ref.Process(in), 1e-12) << c.where << " at " << n;
        }
    }
}

// One step by the filter's formulas, written out plainly: each value guarded
// on its own, the loop solved, the four stages run.
double ReferenceStep(ZdfLowPass4& f, double x)
{
    const auto guard = [&](double& v) { v = std::isfinite(v) ? v + f.offset : 0.0; };
    guard(x);
    guard(f.s1);
    guard(f.s2);
    guard(f.s3);
    guard(f.s4);
    f.offset = -f.offset;
    const double y = (f.G * (f.G * (f.G * f.s1 + f.s2) + f.s3) + f.s4 + f.G4 * x) * f.norm;
    const double u = f.k == 0.0 ? x * f.G : (x - f.k * y) * f.G; // no feedback: y plays no part
    const double y1 = f.s1 + u;
    f.s1 = u - f.c0 * y1;
    const double y2 = f.s2 + f.G * y1;
    f.s2 = f.G * y1 - f.c0 * y2;
    const double y3 = f.s3 + f.G * y2;
    f.s3 = f.G * y2 - f.c0 * y3;
    const double y4 = f.s4 + f.G * y3;
    f.s4 = f.G * y3 - f.c0 * y4;
    return y;
}

// Both steps give the plain formulas' doubles, bit for bit, also where only
// some values are finite and where finite states are so large that the
// solved output overflows (the step's shortcut must not treat them as bad).
TEST(ZdfLowPass4, StepsGiveTheFormulasValues)
{
    constexpr double kBig = std::numeric_limits<double>::max();
    const struct {
        double x, s1, s2, s3, s4;
    } cases[] = {
        {0.3, 0.1, -0.2, 0.25, 0.05},   {kBig, kBig, kBig, kBig, kBig},      {-kBig, 0.5, -kBig, kBig, -kBig},
        {0.0, kBig, kBig, kBig, kBig},  {kNaN, kBig, 0.1, 0.2, 0.3},         {0.1, -kInf, kBig, kBig, 0.0},
        {-0.0, -0.0, -0.0, -0.0, -0.0}, {1e-310, -1e-310, 0.0, 1e-300, 0.0}, {0.2, kNaN, kInf, -kInf, kNaN},
    };
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (double resonance : {0.0, 0.6}) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            for (int run = 0; run < 2; ++run) {
                const bool noFeedback = run == 1;
                if (noFeedback && resonance != 0.0)
                    continue;
                ZdfLowPass4 f = Make(2000.0, resonance, 48000.0);
                f.s1 = c.s1;
                f.s2 = c.s2;
                f.s3 = c.s3;
                f.s4 = c.s4;
                ZdfLowPass4 ref = f;
                for (int n = 0; n < 3; ++n) {
                    const double x = n == 0 ? c.x : 0.5;
                    const double y = noFeedback ? f.ProcessNoFeedback(x) : f.Process(x);
                    const double yRef = ReferenceStep(ref, x);
                    const std::string where = "case " + std::to_string(i) + " resonance " + std::to_string(resonance) +
                                              (noFeedback ? " no feedback" : "") + " step " + std::to_string(n);
                    EXPECT_TRUE(same(y, yRef)) << where << ": " << y << " against " << yRef;
                    EXPECT_TRUE(same(f.s1, ref.s1) && same(f.s2, ref.s2) && same(f.s3, ref.s3) && same(f.s4, ref.s4) &&
                                same(f.offset, ref.offset))
                        << where;
                }
            }
        }
    }
}

// Cutoffs and resonances outside the usable range leave finite coefficients.
TEST(ZdfLowPass4, OutOfRangeSettingsStayFinite)
{
    const double settings[][3] = {
        {kInf, 0.0, 48000.0},       {kNaN, 0.0, 48000.0}, {-100.0, 0.0, 48000.0}, {1000.0, kNaN, 48000.0},
        {1000.0, -5000.0, 48000.0}, {1000.0, 0.0, 0.0},   {1000.0, 0.0, kNaN},
    };
    for (const auto& s : settings) {
        ZdfLowPass4 f = Make(s[0], s[1], s[2]);
        for (int n = 0; n < 1000; ++n)
            ASSERT_TRUE(std::isfinite(f.Process(std::sin(0.2 * n)))) << s[0] << " " << s[1] << " " << s[2];
    }
}

} // namespace
