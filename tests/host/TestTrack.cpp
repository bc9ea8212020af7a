#include "tests/host/TestTrack.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tv::test {

std::array<std::vector<float>, 2> TestTrack(double rate, double seconds)
{
    constexpr double kPi = std::numbers::pi;
    constexpr double kEighth = 0.25;                        // seconds at 120 BPM
    constexpr double kRoots[] = {55.0, 43.65, 65.41, 49.0}; // A1 F1 C2 G1, a bar each
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::array<std::vector<float>, 2> s;
    s[0].resize(frames);
    s[1].resize(frames);
    std::uint32_t noise = 22222;
    double lastWhite = 0.0;
    double bassPhase = 0.0;
    // A DC blocker (a one-pole high-pass near 8 Hz): the decaying kick is not
    // centred, and a program is not to blame for an offset on its input.
    double blockIn = 0.0, blockOut = 0.0;
    const double pole = 1.0 - 2.0 * kPi * 8.0 / rate;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const auto eighth = static_cast<long long>(t / kEighth);
        const double inEighth = t - double(eighth) * kEighth;
        const double root = kRoots[(eighth / 8) % 4];
        bassPhase += root / rate;
        bassPhase -= std::floor(bassPhase);
        const double bass = 0.19 * (2.0 * bassPhase - 1.0) * std::exp(-inEighth / 0.09);
        double kick = 0.0;
        if (eighth % 2 == 0) {
            const double f = 50.0 + 100.0 * std::exp(-inEighth / 0.03);
            kick = 0.53 * std::sin(2.0 * kPi * f * inEighth) * std::exp(-inEighth / 0.12);
        }
        noise = noise * 1664525u + 1013904223u;
        const double white = double(noise) / 2147483648.0 - 1.0;
        const double hat = eighth % 2 == 1 ? 0.14 * (white - lastWhite) * std::exp(-inEighth / 0.025) : 0.0;
        lastWhite = white;
        const double low = bass + kick;
        blockOut = low - blockIn + pole * blockOut;
        blockIn = low;
        s[0][i] = static_cast<float>(blockOut + 0.7 * hat);
        s[1][i] = static_cast<float>(blockOut + hat);
    }
    return s;
}

} // namespace tv::test
