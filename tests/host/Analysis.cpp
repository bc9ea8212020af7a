/*
 * Measures rendered test signals: peak, RMS, pitch from zero crossings, the amplitude at one
 * frequency, and a fundamental found from a normalised difference function. It also converts
 * between frequencies, cents and note numbers. Every function returns 0 for input it cannot
 * measure.
 */
#include "tests/host/Analysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tv::test {

namespace {

template <typename T>
double PeakOf(std::span<const T> x)
{
    double peak = 0.0;
    for (T v : x)
        peak = std::max(peak, std::fabs(static_cast<double>(v)));
    return peak;
}

template <typename T>
double RmsOf(std::span<const T> x)
{
    if (x.empty())
        return 0.0;
    double sum = 0.0;
    for (T v : x)
        sum += static_cast<double>(v) * static_cast<double>(v);
    return std::sqrt(sum / static_cast<double>(x.size()));
}

} // namespace

double Peak(std::span<const float> x)
{
    return PeakOf(x);
}
double Peak(std::span<const double> x)
{
    return PeakOf(x);
}
double Rms(std::span<const float> x)
{
    return RmsOf(x);
}
double Rms(std::span<const double> x)
{
    return RmsOf(x);
}

// Only rising crossings count. The result is the number of whole periods between the first and
// last crossing, divided by the time between them.
double ZeroCrossingFrequency(std::span<const float> x, double sampleRate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double a = x[i - 1];
        const double b = x[i];
        if (a < 0.0 && b >= 0.0) {
            // The crossing time is interpolated linearly. For example, a=-0.2 and b=0.6 at i=5
            // give t=4+0.2/0.8=4.25.
            const double t = static_cast<double>(i - 1) + a / (a - b);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2 || last <= first)
        return 0.0;
    return static_cast<double>(crossings - 1) * sampleRate / (last - first);
}

double GoertzelMagnitude(std::span<const float> x, double sampleRate, double frequency)
{
    if (x.empty() || sampleRate <= 0.0)
        return 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (float v : x) {
        const double s0 = static_cast<double>(v) + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The max keeps rounding from giving a negative power. Scaling by 2/N makes a sine with whole
    // cycles at exactly this frequency come out at about its amplitude.
    const double power = std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2);
    return 2.0 * std::sqrt(power) / static_cast<double>(x.size());
}

double DftMagnitude(std::span<const double> x, double sampleRate, double frequency)
{
    if (x.empty() || sampleRate <= 0.0)
        return 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    // The phasor turns by w each sample, taken afresh from cos and sin every
    // 256 samples so that rounding cannot build up: a tenth of the cost of
    // two library calls a sample (the 32-bit tests run emulated).
    const double cosW = std::cos(w);
    const double sinW = std::sin(w);
    double c = 1.0;
    double s = 0.0;
    double re = 0.0;
    double im = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        // Every 256 samples the phasor is reset from the exact angle, which limits how much
        // rounding can build up.
        if (n % 256 == 0) {
            const double a = w * static_cast<double>(n);
            c = std::cos(a);
            s = std::sin(a);
        }
        re += x[n] * c;
        im -= x[n] * s;
        // The rotation uses a temporary because the new sine needs the old cosine.
        const double turned = c * cosW - s * sinW;
        s = s * cosW + c * sinW;
        c = turned;
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(x.size());
}

double EstimateFundamental(std::span<const float> x, double sampleRate, double minHz, double maxHz)
{
    if (sampleRate <= 0.0 || minHz <= 0.0 || maxHz <= minHz)
        return 0.0;
    const std::size_t n = x.size();
    // For example, at 48000 Hz with 50 to 2000 Hz the lags run from 24 to 961. This is capped at
    // n/2, so a short input ends up with too few lags and returns 0.
    const auto maxLag = std::min(static_cast<std::size_t>(std::ceil(sampleRate / minHz)) + 1, n / 2);
    const auto minLag = std::max<std::size_t>(2, static_cast<std::size_t>(std::floor(sampleRate / maxHz)));
    if (maxLag <= minLag + 2)
        return 0.0;
    // The window length keeps x[i+lag] in range for every lag up to maxLag.
    const std::size_t window = n - maxLag;

    // Difference function and its cumulative-mean-normalised form, computed
    // only as far as the search reads them: a dip comes within a few periods,
    // mostly far below maxLag.
    std::vector<double> d(maxLag + 1, 0.0);
    std::vector<double> cmnd(maxLag + 1, 1.0);
    double running = 0.0;
    std::size_t computed = 0;
    // Lags have to be computed in order, because running holds the sum of d from lag 1. cmnd[lag]
    // is d[lag]*lag divided by that sum.
    const auto upTo = [&](std::size_t last) {
        for (std::size_t lag = computed + 1; lag <= last; ++lag) {
            double sum = 0.0;
            for (std::size_t i = 0; i < window; ++i) {
                const double diff = static_cast<double>(x[i]) - static_cast<double>(x[i + lag]);
                sum += diff * diff;
            }
            d[lag] = sum;
            running += sum;
            cmnd[lag] = running > 0.0 ? sum * static_cast<double>(lag) / running : 1.0;
        }
        computed = std::max(computed, last);
    };
    const auto at = [&](std::size_t lag) {
        upTo(lag);
        return cmnd[lag];
    };

    // The first dip below the threshold (then its local minimum) is the
    // period; failing that, the deepest dip if it is deep enough.
    constexpr double kThreshold = 0.15;
    std::size_t best = 0;
    for (std::size_t lag = minLag; lag < maxLag; ++lag) {
        // After the first lag below the threshold, the search walks downhill to the local minimum.
        if (at(lag) < kThreshold) {
            while (lag + 1 < maxLag && at(lag + 1) < cmnd[lag])
                ++lag;
            best = lag;
            break;
        }
    }
    if (best == 0) {
        upTo(maxLag);
        best = minLag;
        for (std::size_t lag = minLag; lag < maxLag; ++lag)
            if (cmnd[lag] < cmnd[best])
                best = lag;
        // A deepest dip above 0.5 means there is no clear period.
        if (cmnd[best] > 0.5)
            return 0.0;
    }

    double lag = static_cast<double>(best);
    if (best > 1 && best + 1 <= maxLag) {
        upTo(best + 1);
        const double a = d[best - 1];
        const double b = d[best];
        const double c = d[best + 1];
        // A parabola is fitted through d at three lags, and the offset is clamped to one sample.
        // For example, a=4, b=1, c=2 gives 0.25.
        const double denom = a - 2.0 * b + c;
        if (denom > 0.0)
            lag += std::clamp(0.5 * (a - c) / denom, -1.0, 1.0);
    }
    return sampleRate / lag;
}

double Cents(double frequency, double reference)
{
    // 1200 cents make an octave, so 880 against 440 gives 1200.
    return 1200.0 * std::log2(frequency / reference);
}

double NoteFrequency(double note, double a4)
{
    // Note 69 is a4. Note 60 with a4=440 gives about 261.63.
    return a4 * std::exp2((note - 69.0) / 12.0);
}

} // namespace tv::test
