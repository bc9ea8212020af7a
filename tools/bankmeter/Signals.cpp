#include "tools/bankmeter/Signals.h"

#include "dsp/RealFft.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace tv::bankmeter {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double Db(double linear)
{
    return linear > 0.0 ? 20.0 * std::log10(linear) : -kInfinity;
}

// Mean square of both channels over [from, to).
double MeanSquare(const Stereo& s, std::size_t from, std::size_t to)
{
    to = std::min(to, s.Frames());
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
    return sum / double(2 * (to - from));
}

} // namespace

double Loudness(const Stereo& s, double rate)
{
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st(
        ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_I),
        [](ebur128_state* p) { ebur128_destroy(&p); });
    if (!st)
        return -kInfinity;
    constexpr std::size_t kChunk = 4096;
    std::vector<float> interleaved(kChunk * 2);
    for (std::size_t at = 0; at < s.Frames(); at += kChunk) {
        const std::size_t n = std::min(kChunk, s.Frames() - at);
        for (std::size_t i = 0; i < n; ++i) {
            interleaved[2 * i] = s.left[at + i];
            interleaved[2 * i + 1] = s.right[at + i];
        }
        ebur128_add_frames_float(st.get(), interleaved.data(), n);
    }
    double lufs = -kInfinity;
    if (ebur128_loudness_global(st.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
        return -kInfinity;
    return lufs;
}

double PeakDb(const Stereo& s)
{
    double peak = 0.0;
    for (const auto* ch : {&s.left, &s.right})
        for (float x : *ch)
            peak = std::max(peak, std::fabs(double(x)));
    return Db(peak);
}

double DcPercent(const Stereo& s)
{
    double worst = 0.0;
    for (const auto* ch : {&s.left, &s.right}) {
        if (ch->empty())
            continue;
        double sum = 0.0, squares = 0.0;
        for (float x : *ch) {
            sum += x;
            squares += double(x) * x;
        }
        const double n = double(ch->size());
        const double rms = std::sqrt(squares / n);
        if (rms > 0.0)
            worst = std::max(worst, 100.0 * std::fabs(sum / n) / rms);
    }
    return worst;
}

double SideDb(const Stereo& s)
{
    double mid = 0.0, side = 0.0;
    for (std::size_t i = 0; i < s.Frames(); ++i) {
        const double m = double(s.left[i]) + s.right[i];
        const double d = double(s.left[i]) - s.right[i];
        mid += m * m;
        side += d * d;
    }
    if (side <= 0.0)
        return -kInfinity;
    return mid > 0.0 ? 10.0 * std::log10(side / mid) : kInfinity;
}

double DecayTime(const Stereo& s, std::size_t keyUp, double rate, double dropDb)
{
    const auto window = static_cast<std::size_t>(rate * 0.01);
    const auto before = static_cast<std::size_t>(rate * 0.05);
    const double reference = MeanSquare(s, keyUp > before ? keyUp - before : 0, keyUp);
    if (reference <= 0.0)
        return 0.0;
    const double threshold = reference * std::pow(10.0, -dropDb / 10.0);
    // The end of the last window that is still above the threshold.
    std::size_t lastLoud = keyUp;
    bool loudAtEnd = false;
    for (std::size_t at = keyUp; at + window <= s.Frames(); at += window) {
        const bool loud = MeanSquare(s, at, at + window) > threshold;
        if (loud)
            lastLoud = at + window;
        loudAtEnd = loud;
    }
    if (loudAtEnd)
        return kInfinity;
    return double(lastLoud - keyUp) / rate;
}

double LevelDb(const Stereo& s, std::size_t from, std::size_t to)
{
    const double power = MeanSquare(s, from, to);
    return power > 0.0 ? 10.0 * std::log10(power) : -kInfinity;
}

std::vector<double> PowerSpectrum(const Stereo& s, std::size_t from, std::size_t to)
{
    static_assert(kSpectrumSize == RealFft::kSize);
    constexpr std::size_t kHop = kSpectrumSize / 2;
    static const std::vector<double> window = [] {
        std::vector<double> w(kSpectrumSize);
        for (std::size_t i = 0; i < kSpectrumSize; ++i)
            w[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(kSpectrumSize));
        return w;
    }();
    std::vector<double> power(kSpectrumSize / 2 + 1, 0.0);
    to = std::min(to, s.Frames());
    std::vector<double> words(kSpectrumSize);
    for (std::size_t at = from; at < to; at += kHop) {
        for (const auto* ch : {&s.left, &s.right}) {
            for (std::size_t i = 0; i < kSpectrumSize; ++i)
                words[i] = at + i < to ? window[i] * (*ch)[at + i] : 0.0;
            RealFft::Forward(words.data());
            power[0] += words[0] * words[0];
            power[kSpectrumSize / 2] += words[1] * words[1];
            for (std::size_t k = 1; k < kSpectrumSize / 2; ++k)
                power[k] += words[2 * k] * words[2 * k] + words[2 * k + 1] * words[2 * k + 1];
        }
        if (at + kSpectrumSize >= to)
            break;
    }
    return power;
}

double ShareAboveDb(std::span<const double> spectrum, double rate, double hz)
{
    double all = 0.0, above = 0.0;
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
        all += spectrum[k];
        if (double(k) * rate / double(kSpectrumSize) > hz)
            above += spectrum[k];
    }
    return above > 0.0 ? 10.0 * std::log10(above / all) : -kInfinity;
}

bool AllFinite(const Stereo& s)
{
    for (const auto* ch : {&s.left, &s.right})
        for (float x : *ch)
            if (!std::isfinite(x))
                return false;
    return true;
}

} // namespace tv::bankmeter
