#include <cmath>
#include <complex>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/Biquad.h"

namespace {

constexpr double kPi = std::numbers::pi;

enum class Kind { Low, High };

std::unique_ptr<Biquad> Make(Kind kind, double f, double q, double rate)
{
    std::unique_ptr<Biquad> b;
    if (kind == Kind::Low)
        b = std::make_unique<LowPass>();
    else
        b = std::make_unique<HighPass>();
    b->SetParams(f, q, rate);
    return b;
}

// |H(e^jw)| of the cookbook design at frequency f, from its unnormalised
// coefficients.
double CookbookMagnitude(Kind kind, double f0, double q, double rate, double f)
{
    const double w0 = 2.0 * kPi * f0 / rate;
    const double cw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double sign = kind == Kind::Low ? 1.0 : -1.0;
    const double b0 = (1.0 - sign * cw) / 2.0;
    const double b1 = sign * (1.0 - sign * cw);
    const double a0 = 1.0 + alpha, a1 = -2.0 * cw, a2 = 1.0 - alpha;
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / rate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((b0 + b1 * z1 + b0 * z2) / (a0 + a1 * z1 + a2 * z2));
}

// Steady-state gain for a sine of integer frequency f: the filter runs
// `settle` samples, then one DFT bin over rate / 10 samples (a whole number
// of cycles, since f is a multiple of 10 Hz) gives the amplitude.
double MeasuredMagnitude(Biquad& b, int f, int rate, int settle)
{
    const int n = rate / 10;
    std::complex<double> sum = 0.0;
    for (int i = 0; i < settle + n; ++i) {
        // The phase from an exact integer remainder keeps the sine exact for long runs.
        const double phase = 2.0 * kPi * static_cast<double>((static_cast<std::int64_t>(f) * i) % rate) / rate;
        const double y = b.Process(std::sin(phase));
        if (i >= settle)
            sum += y * std::polar(1.0, -phase);
    }
    return 2.0 * std::abs(sum) / n;
}

TEST(BiquadTest, MagnitudeMatchesTheCookbookResponse)
{
    struct Design {
        Kind kind;
        double f0, q;
        int rate;
    };
    const Design designs[] = {
        {Kind::Low, 1000, 0.707, 48000},  {Kind::High, 1000, 0.707, 48000},
        {Kind::Low, 5000, 4.0, 44100},    {Kind::High, 8, 0.3, 48000}, // the sample player's DC filter
        {Kind::Low, 16630, 0.707, 96000},
    };
    const int frequencies[] = {20, 490, 1000, 7000, 19990};
    for (const Design& d : designs) {
        for (int f : frequencies) {
            SCOPED_TRACE(testing::Message() << (d.kind == Kind::Low ? "low" : "high") << " pass " << d.f0 << " Hz, Q "
                                            << d.q << ", at " << f << " Hz");
            auto b = Make(d.kind, d.f0, d.q, d.rate);
            EXPECT_NEAR(MeasuredMagnitude(*b, f, d.rate, 200000), CookbookMagnitude(d.kind, d.f0, d.q, d.rate, f),
                        1e-9);
        }
    }
}

TEST(BiquadTest, LowPassPassesAConstantAndHighPassRemovesIt)
{
    LowPass low;
    low.SetParams(1000, 0.707, 48000);
    HighPass dc;
    dc.SetParams(8, 0.3, 48000);
    double l = 0.0, h = 0.0;
    for (int i = 0; i < 480000; ++i) {
        l = low.Process(1.0);
        h = dc.Process(1.0);
    }
    EXPECT_NEAR(l, 1.0, 1e-12);
    EXPECT_NEAR(h, 0.0, 1e-12);
}

TEST(BiquadTest, NanInputCountsAsZeroAndNanStateIsCleared)
{
    LowPass a, b;
    a.SetParams(2000, 0.707, 48000);
    b.SetParams(2000, 0.707, 48000);
    for (int i = 0; i < 10; ++i) {
        a.Process(0.5);
        b.Process(0.5);
    }
    // NaN becomes exactly 0, where a real 0 still gets the 1e-13 offset.
    EXPECT_NEAR(a.Process(std::numeric_limits<double>::quiet_NaN()), b.Process(0.0), 1e-12);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(a.Process(0.25), b.Process(0.25), 1e-12) << i;

    // An infinite input passes and turns the state into NaN (inf - inf);
    // the guard clears it and the output is finite again soon after.
    HighPass h;
    h.SetParams(1000, 0.707, 48000);
    h.Process(std::numeric_limits<double>::infinity());
    int nonFinite = 0;
    double y = 0.0;
    for (int i = 0; i < 1000; ++i) {
        y = h.Process(0.0);
        nonFinite += std::isfinite(y) ? 0 : 1;
        if (i >= 3) {
            ASSERT_TRUE(std::isfinite(y)) << i;
        }
    }
    EXPECT_GT(nonFinite, 0);
    EXPECT_NEAR(y, 0.0, 1e-9);
}

TEST(BiquadTest, RetuningKeepsTheHistoryAndRestartsTheOffset)
{
    for (int steps : {100, 101}) {
        HighPass a;
        a.SetParams(300, 0.707, 48000);
        for (int i = 0; i < steps; ++i)
            a.Process(std::sin(i * 0.1));
        HighPass b = a; // the same section, not retuned
        a.SetParams(300, 0.707, 48000);
        EXPECT_EQ(a.Frequency(), 300.0);
        EXPECT_EQ(a.Q(), 0.707);
        for (int i = 0; i < 10; ++i) {
            const double ya = a.Process(0.0), yb = b.Process(0.0);
            EXPECT_GT(std::abs(ya), 1e-3) << "history lost";
            // After an even count the offset is back at +1e-13 anyway.
            if (steps % 2 == 0)
                EXPECT_EQ(ya, yb);
            else
                EXPECT_NEAR(ya, yb, 1e-11);
        }
    }
}

// At the cookbook's own formulas a cutoff at half the rate puts a double pole
// at -1, and beyond it alpha turns negative; the section must stay bounded.
TEST(BiquadTest, CutoffsOutsideTheBandStayStable)
{
    struct Setting {
        double f, q, rate;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Setting settings[] = {
        {24000, 0.707, 48000}, {30000, 0.707, 48000}, {48000, 0.707, 48000}, {1e9, 10, 48000},
        {-100, 0.707, 48000},  {0, 0.707, 48000},     {1000, 0.707, 0},      {1000, 0, 48000},
        {1000, -2, 48000},     {1000, nan, 48000},    {nan, 0.707, 48000},
    };
    for (Kind kind : {Kind::Low, Kind::High}) {
        for (const Setting& s : settings) {
            SCOPED_TRACE(testing::Message() << (kind == Kind::Low ? "low" : "high") << " pass " << s.f << " Hz, Q "
                                            << s.q << ", rate " << s.rate);
            auto b = Make(kind, s.f, s.q, s.rate);
            std::uint32_t noise = 1;
            double peak = 0.0;
            for (int i = 0; i < 200000; ++i) {
                noise = noise * 1664525u + 1013904223u;
                const double y = b->Process(noise / 2147483648.0 - 1.0);
                ASSERT_TRUE(std::isfinite(y)) << i;
                peak = std::max(peak, std::abs(y));
            }
            EXPECT_LT(peak, 50.0);
        }
    }
}

} // namespace
