// Dual Noise (type 29): the shared generator's sequence from a fresh process
// and four states per sample, the levels and their modulation, the exact sum
// output, and the pink outputs' spectrum.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include "core/ModuleDescriptor.h"
#include "framework/IParameter.h"
#include "modules/ModuleTestHost.h"
#include "modules/oscillators/Noise.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::ModuleTestHost;
using P = Noise::Param;

constexpr double kScale = 4.6566129e-10;

// The pink filter from its formulas.
struct Pink {
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    double operator()(double w)
    {
        b0 = 0.99765 * b0 + 0.099046 * w;
        b1 = 0.963 * b1 + 0.2965164 * w;
        b2 = 0.57 * b2 + 1.0526913 * w;
        return (b0 + b1 + b2 + 0.1848 * w) * 0.25;
    }
};

TEST(Noise, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypeNoise);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 1);
    EXPECT_TRUE(d.audioClass);
    EXPECT_EQ(d.modPortParams, (std::vector<int>{4, 5, 10, 11}));
    EXPECT_EQ(d.audioOutputs, 5);
    EXPECT_STREQ(d.GetOutputLetters(kSignalAudio), "WPwpS");
    const std::vector<std::string> names(d.audioOutputNames.begin(), d.audioOutputNames.end());
    EXPECT_EQ(names, (std::vector<std::string>{"White Noise A", "Pink Noise A", "White Noise B", "Pink Noise B",
                                               "Summed Output"}));
    EXPECT_EQ(d.paramsUsed, 12);
    char text[IParameter::kDisplayBufferLength];
    for (int i : {P::kWhiteALevel, P::kPinkALevel, P::kWhiteBLevel, P::kPinkBLevel}) {
        EXPECT_EQ(m.Record(i).GetDefault(), 0.0);
        m.Record(i).ParamDisplayText(0.0, false, text, true);
        EXPECT_STREQ(text, "-oo") << i;
        m.Record(i).ParamDisplayText(0.5, false, text, true);
        EXPECT_STREQ(text, "-6.0") << i;
    }
    for (int i : {P::kWhiteADepth, P::kPinkBDepth})
        EXPECT_EQ(m.Record(i).GetDisplayCallback(), nullptr);
}

// In a fresh process the generator starts at 1: white A's first value is
// 16807 x 4.6566129e-10 and each sample consumes four states.
TEST(NoiseDeathTest, FirstValuesOfAFreshProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child runs the binary anew
    EXPECT_EXIT(
        {
            ModuleTestHost m(kTypeNoise);
            m.SetParam(P::kWhiteALevel, 1.0);
            m.SetParam(P::kPinkALevel, 1.0);
            const std::vector<double> white = m.Run(4);
            std::uint32_t x = 1;
            bool ok = white[0] == 0.0; // published one sample late
            for (int n = 1; n < 4; ++n) {
                x *= 16807u;
                ok = ok && white[n] == static_cast<std::int32_t>(x) * kScale;
                x *= 16807u * 16807u * 16807u;
            }
            ok = ok && white[1] == 16807 * kScale;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Each sample takes the next four states for white A, pink A, white B and
// pink B; each output is its value times its gain, and the sum is the sum of
// the four values of the same sample, exactly.
TEST(Noise, FourStatesPerSampleLevelsAndTheSum)
{
    struct Case {
        double level[4];
        double depth[4];
        bool connected[4];
        double mod[4];
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, {0, 0, 0, 0}, {false, false, false, false}, {0, 0, 0, 0}},
        {{0.3, 0.5, 0.7, 0.9}, {0, 0, 0, 0}, {false, false, false, false}, {0, 0, 0, 0}},
        // Held at 0 with depth 1: silent; depth 0.5: half; depth 0: the level.
        {{1, 1, 1, 1}, {1, 0.5, 0, 1}, {true, true, true, true}, {0, 0, 0, 0.25}},
        {{0.5, 0.5, 0.5, 0.5}, {0.2, 1, 0.7, 0.5}, {true, false, true, true}, {3, 0, -1, 2}},
        {{0, 0, 0, 0}, {1, 1, 1, 1}, {true, true, true, true}, {1, 1, 1, 1}},
    };
    const int levelParams[] = {P::kWhiteALevel, P::kPinkALevel, P::kWhiteBLevel, P::kPinkBLevel};
    const int depthParams[] = {P::kWhiteADepth, P::kPinkADepth, P::kWhiteBDepth, P::kPinkBDepth};
    const int modParams[] = {P::kWhiteAMod, P::kPinkAMod, P::kWhiteBMod, P::kPinkBMod};
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeNoise);
        double gain[4];
        for (int i = 0; i < 4; ++i) {
            m.SetParam(levelParams[i], c.level[i]);
            m.SetParam(depthParams[i], c.depth[i]);
            if (c.connected[i])
                m.Connect(modParams[i]) = c.mod[i];
            gain[i] = c.connected[i] ? c.level[i] * ((c.mod[i] - 1.0) * c.depth[i] + 1.0) : c.level[i];
        }
        // The generator's state now (stepping it here is like another instance running).
        std::int32_t now[4];
        Noise::NextFourStates(now);
        std::uint32_t state = static_cast<std::uint32_t>(now[3]);
        Pink pinkA, pinkB;
        m.Step();
        for (int n = 0; n < 2000; ++n) {
            double expected[4];
            for (int i = 0; i < 4; ++i) {
                state *= 16807u;
                const double w = static_cast<std::int32_t>(state) * kScale;
                expected[i] = i == 1 ? pinkA(w) * gain[i] : i == 3 ? pinkB(w) * gain[i] : w * gain[i];
            }
            m.Step();
            double out[5];
            for (int i = 0; i < 5; ++i)
                out[i] = m.Output(kSignalAudio, i);
            for (int i = 0; i < 4; ++i)
                ASSERT_NEAR(out[i], expected[i], 1e-15) << "output " << i << " at " << n;
            ASSERT_EQ(out[4], out[0] + out[1] + out[2] + out[3]) << n;
        }
    }
}

// The gains follow the control ticks; a silent voice keeps them.
TEST(Noise, GainsChangeAtControlTicks)
{
    ModuleTestHost m(kTypeNoise, 48000.0);
    m.SetParam(P::kWhiteALevel, 1.0);
    m.SetParam(P::kWhiteADepth, 1.0);
    double& mod = m.Connect(P::kWhiteAMod);
    mod = 1.0;
    m.Run(48 + 10);
    mod = 0.0; // silences white A from the next tick (sample 96) on
    const std::vector<double> y = m.Run(48 + 10);
    for (std::size_t k = 0; k < y.size(); ++k) {
        const long sample = 58 + static_cast<long>(k) - 1; // the value's sample
        if (sample < 96)
            EXPECT_NE(y[k], 0.0) << k;
        else
            EXPECT_EQ(y[k], 0.0) << k;
    }
}

// In-place radix-2 transform of a power-of-two length (forward, unscaled).
void Transform(std::vector<std::complex<double>>& x)
{
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> a = x[i + k];
                const std::complex<double> b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
                w *= step;
            }
        }
    }
}

// Power of the pink outputs in octave bands, by averaged Hann-windowed
// transforms, against the pink filter's response |H|^2 times the white power
// 1/3 and the squared level; and the fall of about 3 dB per octave.
TEST(Noise, PinkOutputsFallThreeDecibelsPerOctave)
{
    constexpr double rate = 44100.0;
    constexpr std::size_t N = 4096;
    constexpr int segments = 256;
    ModuleTestHost m(kTypeNoise, rate);
    m.SetParam(P::kPinkALevel, 1.0);
    m.SetParam(P::kPinkBLevel, 0.5);
    m.Run(20000);
    std::vector<double> window(N);
    double windowPower = 0.0;
    for (std::size_t n = 0; n < N; ++n) {
        window[n] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / N);
        windowPower += window[n] * window[n];
    }
    // Mean periodogram of each output.
    std::vector<double> power[2] = {std::vector<double>(N / 2), std::vector<double>(N / 2)};
    std::vector<std::complex<double>> x[2] = {std::vector<std::complex<double>>(N),
                                              std::vector<std::complex<double>>(N)};
    for (int s = 0; s < segments; ++s) {
        for (std::size_t n = 0; n < N; ++n) {
            m.Step();
            x[0][n] = m.Output(kSignalAudio, Noise::kPinkA) * window[n];
            x[1][n] = m.Output(kSignalAudio, Noise::kPinkB) * window[n];
        }
        for (int c = 0; c < 2; ++c) {
            Transform(x[c]);
            for (std::size_t k = 0; k < N / 2; ++k)
                power[c][k] += std::norm(x[c][k]) / (segments * windowPower);
        }
    }
    const auto response = [&](double hz) {
        const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
        const std::complex<double> h = 0.25 * (0.099046 / (1.0 - 0.99765 * z1) + 0.2965164 / (1.0 - 0.963 * z1) +
                                               1.0526913 / (1.0 - 0.57 * z1) + 0.1848);
        return std::norm(h);
    };
    const double gain[2] = {1.0, 0.5};
    double densityDb[2] = {};                        // of pink A in the octaves from bins 16 and 512
    for (std::size_t k0 = 16; k0 < N / 2; k0 *= 2) { // octaves from 172 Hz
        double measured[2] = {}, expected = 0.0;
        for (std::size_t k = k0; k < 2 * k0; ++k) {
            measured[0] += power[0][k];
            measured[1] += power[1][k];
            expected += response(static_cast<double>(k) * rate / N) / 3.0;
        }
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR(measured[c] / (expected * gain[c] * gain[c]), 1.0, 0.1) << "output " << c << " from bin " << k0;
        if (k0 == 16 || k0 == 512)
            densityDb[k0 == 512] = 10.0 * std::log10(measured[0] / static_cast<double>(k0));
    }
    // Pink: the density falls 3 dB per octave over the five octaves from 172 Hz to 5.5 kHz.
    EXPECT_NEAR((densityDb[1] - densityDb[0]) / 5.0, -3.0, 0.25);
}

} // namespace
