// Quadrature all-pass pair: both chains pass every frequency at unit gain
// with the analytic phase of their sections, and a non-finite input does not
// stay in the state.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "dsp/HilbertPair.h"

namespace {

// (a - b z^-1 + z^-2) / (1 - b z^-1 + a z^-2) of two sections in series.
std::complex<double> Chain(const double (&sections)[2][2], double omega)
{
    const std::complex<double> z1 = std::polar(1.0, -omega);
    std::complex<double> h = 1.0;
    for (const auto& s : sections)
        h *= (s[0] - s[1] * z1 + z1 * z1) / (1.0 - s[1] * z1 + s[0] * z1 * z1);
    return h;
}

// Complex responses of both chains after `settle` samples: two pairs, one fed
// cos(w n) and one sin(w n), give |H| e^(i (w n + p)) as cos + i sin.
void Measure(double omega, int settle, std::complex<double>& real, std::complex<double>& imag)
{
    HilbertPair c, s;
    double rc = 0, ic = 0, rs = 0, is = 0;
    for (int n = 0; n <= settle; ++n) {
        c.Process(std::cos(omega * n), rc, ic);
        s.Process(std::sin(omega * n), rs, is);
    }
    const std::complex<double> turn = std::polar(1.0, -omega * settle);
    real = std::complex<double>(rc, rs) * turn;
    imag = std::complex<double>(ic, is) * turn;
}

} // namespace

TEST(HilbertPair, AllPassWithTheAnalyticPhase)
{
    for (double hz : {20.0, 50.0, 440.0, 3000.0, 15000.0, 21000.0}) {
        const double omega = 2.0 * std::numbers::pi * hz / 44100.0;
        std::complex<double> real, imag;
        Measure(omega, 60000, real, imag);
        EXPECT_NEAR(std::abs(real), 1.0, 1e-9) << hz;
        EXPECT_NEAR(std::abs(imag), 1.0, 1e-9) << hz;
        EXPECT_NEAR(std::arg(real / Chain(HilbertPair::kReal, omega)), 0.0, 1e-7) << hz;
        EXPECT_NEAR(std::arg(imag / Chain(HilbertPair::kImag, omega)), 0.0, 1e-7) << hz;
    }
}

TEST(HilbertPair, NonFiniteInputIsNotKept)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        HilbertPair p;
        double re = 0, im = 0;
        p.Process(0.5, re, im);
        p.Process(bad, re, im);
        EXPECT_TRUE(std::isfinite(re) && std::isfinite(im)) << bad;
        for (int n = 0; n < 10; ++n) {
            p.Process(0.25, re, im);
            EXPECT_TRUE(std::isfinite(re) && std::isfinite(im)) << bad;
        }
        p.Reset();
        p.Process(0.0, re, im);
        EXPECT_LT(std::abs(re) + std::abs(im), 1e-12) << "reset clears the state";
    }
}
