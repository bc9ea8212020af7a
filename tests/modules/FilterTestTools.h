// Measuring helpers for the filter module tests: the amplitude of a tone in
// a module's output and the steady-state gain of a module at one frequency.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

#include "core/Constants.h"

namespace tv::test {

// Amplitude of the sinusoid of frequency omega (rad/sample) in y[from..], by
// least squares over sin and cos (exact for a pure tone in any window).
inline double FitAmplitude(const std::vector<double>& y, std::size_t from, double omega)
{
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (std::size_t n = from; n < y.size(); ++n) {
        const double s = std::sin(omega * static_cast<double>(n));
        const double c = std::cos(omega * static_cast<double>(n));
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y[n] * s;
        yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::hypot(a, b);
}

// Gain from a sine of amplitude `amp` written to `in` to output `output`
// of `kind` (a ModuleTestHost or ModuleRig), after `settle` samples.
template <typename Host>
double MeasureGain(Host& host, double& in, double hz, int output = 0, double amp = 1.0, long settle = 4000,
                   long window = 12000, int kind = kSignalAudio)
{
    const double omega = 2.0 * std::numbers::pi * hz / host.SampleRate();
    const long start = host.SamplesRun();
    const std::vector<double> y = host.Run(
        settle + window, kind, output, [&](long i) { in = amp * std::sin(omega * static_cast<double>(start + i)); });
    return FitAmplitude(y, static_cast<std::size_t>(settle), omega) / amp;
}

inline double ToDecibels(double gain)
{
    return 20.0 * std::log10(gain);
}

} // namespace tv::test
