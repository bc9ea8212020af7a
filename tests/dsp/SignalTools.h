// Measuring helpers for the section tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace tv::test {

// Steady-state gain of a linear section at one frequency. Two copies of the
// section, one fed cos(w n) and one sin(w n), answer |H| cos(w n + p) and
// |H| sin(w n + p): the gain is exact at any sample once the transient has
// died away, whether or not the window holds whole periods.
// step(section, x) runs one sample through the section and returns its output.
template <typename Section, typename Step>
double ToneGain(Section a, Section b, double omega, int settle, Step step)
{
    double yc = 0.0, ys = 0.0;
    for (int n = 0; n <= settle; ++n) {
        yc = step(a, std::cos(omega * n));
        ys = step(b, std::sin(omega * n));
    }
    return std::hypot(yc, ys);
}

// A repeatable signal in -1..1 with energy at all frequencies.
inline std::vector<double> Noise(int n)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    std::uint32_t s = 1;
    for (double& x : v) {
        s = s * 1664525u + 1013904223u;
        x = static_cast<double>(s) / 2147483648.0 - 1.0;
    }
    return v;
}

} // namespace tv::test
