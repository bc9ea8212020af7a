// The time of one 2048-point real transform of the wave-table spectra,
// forward and inverse, and the round-trip error.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/Bench.h"
#include "dsp/RealFft.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kN = RealFft::kSize;

// Best of five runs, in nanoseconds per call; each call starts from a fresh
// copy of `input` (the copy, about 2 % of a transform, is included).
template <typename Transform>
double NsPerTransform(const std::vector<double>& input, long count, Transform transform)
{
    std::vector<double> work(kN);
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point start = Clock::now();
        for (long i = 0; i < count; ++i) {
            std::copy(input.begin(), input.end(), work.begin());
            transform(work.data());
        }
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        best = std::min(best, ns / static_cast<double>(count));
    }
    return best;
}

void PrintFftFigures(const BenchContext& c)
{
    const long count = static_cast<long>(c.seconds * 10000.0) + 1;

    std::vector<double> samples(kN);
    std::uint32_t state = 1;
    for (double& x : samples) {
        state = state * 1664525u + 1013904223u;
        x = static_cast<double>(state) / 2147483648.0 - 1.0;
    }
    RealFft::Prepare();

    std::vector<double> spectrum = samples;
    RealFft::Forward(spectrum.data());
    for (double& w : spectrum)
        w *= 1.0 / RealFft::kRoundTripGain;
    std::vector<double> back = spectrum;
    RealFft::Inverse(back.data());
    double error = 0.0;
    for (int i = 0; i < kN; ++i)
        error = std::max(error, std::abs(back[i] - samples[i]));

    const double forward = NsPerTransform(samples, count, RealFft::Forward);
    const double inverse = NsPerTransform(spectrum, count, RealFft::Inverse);
    std::printf("2048-point real FFT (best of 5 x %ld transforms)\n", count);
    std::printf("  forward   %.2f us per transform\n", forward * 1e-3);
    std::printf("  inverse   %.2f us per transform\n", inverse * 1e-3);
    std::printf("  round trip of noise in -1..1: largest error %.2e\n", error);
}
TV_BENCH_SECTION(30, "fft", PrintFftFigures);

} // namespace
