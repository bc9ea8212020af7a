// 2048-point real FFT: the forward words against a direct DFT in the
// documented bin order, the inverse against the documented synthesis, and
// the round trip that the stored wave-table spectra rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/RealFft.h"
#include "tests/dsp/SignalTools.h"

namespace {

constexpr int kN = RealFft::kSize;

// e^(i 2 pi m / N) with m reduced first, so the direct sums stay accurate;
// its N values are computed once (the direct sums read each thousands of times).
struct UnitCircle {
    UnitCircle()
    {
        for (int m = 0; m < kN; ++m) {
            cos[m] = std::cos(2.0 * std::numbers::pi * static_cast<double>(m) / kN);
            sin[m] = std::sin(2.0 * std::numbers::pi * static_cast<double>(m) / kN);
        }
    }
    std::array<double, kN> cos;
    std::array<double, kN> sin;
};
const UnitCircle kCircle;

double Cos(long m)
{
    return kCircle.cos[static_cast<std::size_t>(m % kN)];
}
double Sin(long m)
{
    return kCircle.sin[static_cast<std::size_t>(m % kN)];
}

// The forward words by direct summation, in the documented order.
std::vector<double> DirectForward(const std::vector<double>& x)
{
    std::vector<double> words(kN);
    for (int k = 0; k <= kN / 2; ++k) {
        long double re = 0.0L, im = 0.0L;
        for (int n = 0; n < kN; ++n) {
            re += x[n] * Cos(static_cast<long>(k) * n);
            im -= x[n] * Sin(static_cast<long>(k) * n);
        }
        if (k == 0) {
            words[0] = static_cast<double>(re);
        } else if (k == kN / 2) {
            words[1] = static_cast<double>(re);
        } else {
            words[2 * k] = static_cast<double>(re);
            words[2 * k + 1] = static_cast<double>(im);
        }
    }
    return words;
}

// x[n] = 2 (X[0] + (-1)^n X[N/2] + 2 Re sum X[k] e^(2 pi i k n / N)).
std::vector<double> DirectInverse(const std::vector<double>& words)
{
    std::vector<double> x(kN);
    for (int n = 0; n < kN; ++n) {
        long double sum = words[0] + (n % 2 ? -words[1] : words[1]);
        for (int k = 1; k < kN / 2; ++k) {
            const long m = static_cast<long>(k) * n;
            sum += 2.0L * (words[2 * k] * Cos(m) - words[2 * k + 1] * Sin(m));
        }
        x[n] = static_cast<double>(2.0L * sum);
    }
    return x;
}

double MaxDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

struct Signal {
    std::string name;
    std::vector<double> x;
};

std::vector<Signal> Signals()
{
    std::vector<Signal> s;
    s.push_back({"noise", tv::test::Noise(kN)});
    std::vector<double> x(kN, 0.0);
    x[0] = 1.0;
    s.push_back({"impulse at 0", x});
    x[0] = 0.0;
    x[1777] = -1.0;
    s.push_back({"impulse at 1777", x});
    s.push_back({"constant", std::vector<double>(kN, 0.75)});
    for (int n = 0; n < kN; ++n)
        x[n] = n % 2 ? -1.0 : 1.0;
    s.push_back({"alternating", x});
    for (int n = 0; n < kN; ++n)
        x[n] = (n < kN / 2 ? 1.0 : -1.0) + 0.3 * std::sin(2.0 * std::numbers::pi * 37.5 * n / kN);
    s.push_back({"square and off-bin sine", x});
    return s;
}

TEST(RealFft, ForwardMatchesDirectDftInBinOrder)
{
    for (const Signal& s : Signals()) {
        std::vector<double> words = s.x;
        RealFft::Forward(words.data());
        EXPECT_LT(MaxDifference(words, DirectForward(s.x)), 1e-11) << s.name;
    }
}

// Unit cosines and sines of single bins land in the documented words.
TEST(RealFft, SingleBinsLandInTheirWords)
{
    struct Case {
        int bin;
        bool sine;
        int word;
        double value;
    };
    const Case cases[] = {
        {0, false, 0, 2048.0},  {1024, false, 1, 2048.0}, {1, false, 2, 1024.0},       {1, true, 3, -1024.0},
        {5, false, 10, 1024.0}, {5, true, 11, -1024.0},   {1023, false, 2046, 1024.0}, {1023, true, 2047, -1024.0},
    };
    for (const Case& c : cases) {
        std::vector<double> words(kN);
        for (int n = 0; n < kN; ++n)
            words[n] = c.sine ? Sin(static_cast<long>(c.bin) * n) : Cos(static_cast<long>(c.bin) * n);
        RealFft::Forward(words.data());
        for (int w = 0; w < kN; ++w)
            ASSERT_NEAR(words[w], w == c.word ? c.value : 0.0, 1e-10)
                << "bin " << c.bin << (c.sine ? " sine" : " cosine") << ", word " << w;
    }
}

TEST(RealFft, InverseMatchesDirectSynthesis)
{
    std::vector<double> words = tv::test::Noise(kN);
    const std::vector<double> expected = DirectInverse(words);
    RealFft::Inverse(words.data());
    EXPECT_LT(MaxDifference(words, expected), 1e-9);
}

// Stored spectra are the forward words / 4096; the inverse gives the
// samples back.
TEST(RealFft, RoundTripReturnsTheSamples)
{
    for (const Signal& s : Signals()) {
        std::vector<double> words = s.x;
        RealFft::Forward(words.data());
        for (double& w : words)
            w *= 1.0 / RealFft::kRoundTripGain;
        RealFft::Inverse(words.data());
        EXPECT_LT(MaxDifference(words, s.x), 1e-12) << s.name;
    }
}

} // namespace
