// Hilbert (10): the frequency knob and its display, the quadrature generator
// (start, direction, clamping, switching off), unconnected channels, the ring
// modulators, the outputs' 90-degree spacing over the audio band and the
// sideband suppression of the frequency shifter patched from its own outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "core/Module.h"
#include "framework/IParameter.h"
#include "host/Analysis.h"
#include "modules/ModuleRig.h"
#include "modules/ModuleTestHost.h"
#include "modules/processors/Hilbert.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleRig;
using tv::test::ModuleTestHost;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::int64_t kCycle = std::int64_t{1} << 28;

// The coefficients (a, b) of the two sections of each chain.
constexpr double kRealChain[2][2] = {{0.94657, 1.94632}, {0.06338, 0.83774}};
constexpr double kImagChain[2][2] = {{-0.260502, -0.02569}, {0.870686, 1.8685}};

std::complex<double> Chain(const double (&sections)[2][2], double omega)
{
    const std::complex<double> z1 = std::polar(1.0, -omega);
    std::complex<double> h = 1.0;
    for (const auto& s : sections)
        h *= (s[0] - s[1] * z1 + z1 * z1) / (1.0 - s[1] * z1 + s[0] * z1 * z1);
    return h;
}

// Phase by which the Imag. output leads the Real output, in degrees.
double AnalyticLead(double hz, double rate)
{
    const double omega = 2.0 * kPi * hz / rate;
    return std::arg(Chain(kImagChain, omega) / Chain(kRealChain, omega)) * 180.0 / kPi;
}

// Least-squares phasor (a cos + b sin -> a - i b) of the tone omega in y from `from` on.
std::complex<double> Phasor(const std::vector<double>& y, std::size_t from, double omega)
{
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (std::size_t n = from; n < y.size(); ++n) {
        const double s = std::sin(omega * static_cast<double>(n)), c = std::cos(omega * static_cast<double>(n));
        ss += s * s, sc += s * c, cc += c * c;
        ys += y[n] * s, yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc;
    return {(yc * ss - ys * sc) / det, -(ys * cc - yc * sc) / det};
}

// The generator's outputs from the definition: phase 1 = n x increment and
// phase 2 a quarter cycle behind, both modulo 2^28, read at 4096 positions.
double TableSine(std::int64_t phase)
{
    const std::int64_t p = ((phase % kCycle) + kCycle) % kCycle;
    return std::sin(2.0 * kPi * static_cast<double>(p >> 16) / 4096.0);
}

std::int64_t IncrementOf(double hz, double rate)
{
    return static_cast<std::int64_t>(std::floor(hz * 268435456.0 / rate));
}

} // namespace

TEST(Hilbert, FrequencyKnob)
{
    struct Case {
        double v;
        double hz; // |v| v^3 x 5000
        const char* text;
    };
    const Case cases[] = {{1.0, 5000.0, "5000"}, {0.5, 312.5, "312.5"},    {-0.5, -312.5, "-312.5"}, {0.0, 0.0, "0.0"},
                          {0.8, 2048.0, "2048"}, {-1.0, -5000.0, "-5000"}, {0.1, 0.5, "0.5"}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Hilbert::ShiftOfKnob(c.v), c.hz, 1e-9) << c.v;
        char text[IParameter::kDisplayTextLength];
        DisplayShiftHz(c.v, text);
        EXPECT_STREQ(text, c.text) << c.v;
    }
}

TEST(Hilbert, Generator)
{
    struct Case {
        const char* what;
        double knob, depth, mod; // the modulation is connected when depth is not 0
        double hz;               // the generator's frequency
    };
    const double knob4000 = std::pow(0.8, 0.25); // 4000 Hz
    const Case cases[] = {
        {"+312.5 Hz", 0.5, 0, 0, 312.5},
        {"-312.5 Hz: the phase runs backwards", -0.5, 0, 0, -312.5},
        {"+5000 Hz", 1.0, 0, 0, 5000.0},
        {"4000 Hz + 5000 x 1 is clamped to 5000", knob4000, 1.0, 1.0, 5000.0},
        {"-4000 Hz - 5000 is clamped to -5000", -knob4000, 1.0, -1.0, -5000.0},
        {"depth in Hz", 0.5, 0.02, 1.0, 412.5},
    };
    for (double rate : {44100.0, 96000.0}) {
        for (const Case& c : cases) {
            ModuleTestHost m(kTypeHilbert, rate);
            m.SetParam(Hilbert::kGenerator, 1.0);
            m.SetParam(Hilbert::kFrequency, c.knob);
            if (c.depth != 0.0) {
                m.SetParam(Hilbert::kFrequencyDepth, c.depth);
                m.Connect(Hilbert::kFrequencyMod) = c.mod;
            }
            const std::int64_t inc = IncrementOf(c.hz, rate);
            const std::vector<double> cosine = m.Run(3000, kSignalAudio, Hilbert::kCosine);
            // After SetSampleRate and the first tick: sin(0) = 0 and sin(-pi/2) = -1.
            EXPECT_NEAR(cosine[1], 0.0, 1e-15) << c.what;
            EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, Hilbert::kCosine), TableSine(2998 * inc)) << c.what;
            EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, Hilbert::kSine), TableSine(2998 * inc - kCycle / 4)) << c.what;
            for (std::size_t n = 1; n < cosine.size(); ++n)
                ASSERT_DOUBLE_EQ(cosine[n], TableSine(static_cast<std::int64_t>(n - 1) * inc)) << c.what << " " << n;
        }
    }
    ModuleTestHost m(kTypeHilbert);
    m.SetParam(Hilbert::kGenerator, 1.0);
    m.SetParam(Hilbert::kFrequency, 0.5);
    m.Run(2);
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, Hilbert::kSine), -1.0);
}

TEST(Hilbert, GeneratorOffIsSilentAndHoldsItsPhase)
{
    ModuleTestHost m(kTypeHilbert);
    m.SetParam(Hilbert::kGenerator, 1.0);
    m.SetParam(Hilbert::kFrequency, 0.5);
    const std::int64_t inc = IncrementOf(312.5, 44100.0);
    m.Run(100);
    m.SetParam(Hilbert::kGenerator, 0.0);
    m.Run(60);
    EXPECT_EQ(m.Output(kSignalAudio, Hilbert::kCosine), 0.0);
    EXPECT_EQ(m.Output(kSignalAudio, Hilbert::kSine), 0.0);
    m.SetParam(Hilbert::kGenerator, 1.0);
    m.Run(2);
    // The first value after 100 steps with the generator on.
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, Hilbert::kCosine), TableSine(100 * inc));
}

TEST(Hilbert, ChannelsAndRings)
{
    ModuleTestHost m(kTypeHilbert);
    double& b = m.Connect(Hilbert::kInputB);
    double& a1 = m.Connect(Hilbert::kRingA1);
    double& a2 = m.Connect(Hilbert::kRingA2);
    double& b1 = m.Connect(Hilbert::kRingB1);
    a1 = 0.5, a2 = -0.6, b1 = 0.7;
    m.Run(50, kSignalAudio, 0, [&](long i) { b = std::sin(0.1 * static_cast<double>(i)); });
    EXPECT_EQ(m.Output(kSignalAudio, Hilbert::kRealA), 0.0) << "input A is unconnected";
    EXPECT_EQ(m.Output(kSignalAudio, Hilbert::kImagA), 0.0);
    EXPECT_NE(m.Output(kSignalAudio, Hilbert::kRealB), 0.0) << "channel B works";
    EXPECT_NE(m.Output(kSignalAudio, Hilbert::kImagB), 0.0);
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, Hilbert::kRingA), -0.3);
    EXPECT_EQ(m.Output(kSignalAudio, Hilbert::kRingB), 0.0) << "one input unconnected";
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, Hilbert::kRingSum), -0.3);
    double& b2 = m.Connect(Hilbert::kRingB2);
    b2 = 2.0;
    m.Run(2);
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, Hilbert::kRingB), 1.4);
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, Hilbert::kRingSum), -0.3 + 1.4);
}

// The Imag. output leads the Real output by 90 degrees within these bounds;
// the fixed sections are laid out for 44.1 and 48 kHz, and the spacing
// narrows toward 50 Hz (79.9 degrees there at 44.1 kHz).
TEST(Hilbert, OutputsNinetyDegreesApart)
{
    struct Band {
        double rate, lowHz, highHz;
        double tolerance; // degrees from 90
    };
    const Band bands[] = {
        {44100.0, 100.0, 12000.0, 1.0},
        {44100.0, 50.0, 15000.0, 10.2},
        {48000.0, 100.0, 12000.0, 1.0},
        {48000.0, 50.0, 15000.0, 12.8},
    };
    for (const Band& band : bands) {
        double worst = 0.0;
        for (int i = 0; i <= 24; ++i) {
            const double hz = band.lowHz * std::pow(band.highHz / band.lowHz, i / 24.0);
            const double omega = 2.0 * kPi * hz / band.rate;
            ModuleTestHost m(kTypeHilbert, band.rate);
            double& in = m.Connect(Hilbert::kInputA);
            const long settle = 4000, window = 6000;
            std::vector<double> re, im;
            for (long n = 0; n < settle + window; ++n) {
                in = std::sin(omega * static_cast<double>(n));
                m.Step();
                re.push_back(m.Output(kSignalAudio, Hilbert::kRealA));
                im.push_back(m.Output(kSignalAudio, Hilbert::kImagA));
            }
            const std::complex<double> r = Phasor(re, settle, omega), q = Phasor(im, settle, omega);
            const double lead = std::arg(q / r) * 180.0 / kPi;
            EXPECT_NEAR(lead, AnalyticLead(hz, band.rate), 0.01) << hz << " Hz at " << band.rate;
            EXPECT_NEAR(std::abs(r), 1.0, 1e-6) << "all-pass, " << hz;
            EXPECT_NEAR(std::abs(q), 1.0, 1e-6) << "all-pass, " << hz;
            worst = std::max(worst, std::abs(lead - 90.0));
        }
        EXPECT_LE(worst, band.tolerance) << band.lowHz << ".." << band.highHz << " Hz at " << band.rate;
        std::printf("[ figures  ] %.0f Hz: %g..%g Hz within %.3f degrees of 90\n", band.rate, band.lowHz, band.highHz,
                    worst);
    }
}

// The shifter as a user patches it: A Real x Cosine + A Imag. x Sine, both
// ring inputs taken from the module's own outputs, shifts a tone up by the
// generator's frequency (down for a negative one); the mirrored sideband is
// left over from the chains' deviation from 90 degrees.
TEST(Hilbert, FrequencyShiftSidebandSuppression)
{
    const double rate = 44100.0;
    struct Case {
        double toneHz;
        double knob; // 0.5: +312.5 Hz, -0.5: -312.5 Hz
    };
    const Case cases[] = {{200.0, 0.5}, {1000.0, 0.5}, {5000.0, 0.5}, {1000.0, -0.5}, {8000.0, -0.5}};
    for (const Case& c : cases) {
        ModuleRig rig(kTypeHilbert, rate);
        double& in = rig.Connect(Hilbert::kInputA);
        rig.SetParam(Hilbert::kGenerator, 1.0);
        rig.SetParam(Hilbert::kFrequency, c.knob);
        rig.Select(Hilbert::kRingA1, "H-1R");
        rig.Select(Hilbert::kRingA2, "H-1C");
        rig.Select(Hilbert::kRingB1, "H-1I");
        rig.Select(Hilbert::kRingB2, "H-1S");
        const double omega = 2.0 * kPi * c.toneHz / rate;
        const long settle = 4410, window = 88200; // whole periods of every component
        std::vector<double> y = rig.Run(settle + window, kSignalAudio, Hilbert::kRingSum,
                                        [&](long i) { in = std::sin(omega * static_cast<double>(i)); });
        y.erase(y.begin(), y.begin() + settle);
        const double shift = static_cast<double>(IncrementOf(Hilbert::ShiftOfKnob(c.knob), rate)) * rate / 268435456.0;
        const double wanted = tv::test::DftMagnitude(y, rate, c.toneHz + shift);
        const double mirror = tv::test::DftMagnitude(y, rate, c.toneHz - shift);
        const double measured = 20.0 * std::log10(wanted / mirror);
        // From the phase error e alone: |1 + e^ie| / |1 - e^ie|.
        const double e = (AnalyticLead(c.toneHz, rate) - 90.0) * kPi / 180.0;
        const double predicted =
            20.0 * std::log10(std::abs(1.0 + std::polar(1.0, e)) / std::abs(1.0 - std::polar(1.0, e)));
        EXPECT_NEAR(wanted, 1.0, 0.01) << c.toneHz;
        EXPECT_NEAR(measured, predicted, 1.0) << c.toneHz << " Hz shifted by " << shift;
        EXPECT_GT(measured, 40.0) << c.toneHz;
        std::printf("[ figures  ] %.0f Hz shifted by %+.3f Hz: mirror %.1f dB down (%.1f dB from the phase error)\n",
                    c.toneHz, shift, measured, predicted);
    }
}
