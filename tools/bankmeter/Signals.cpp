/*
 * Measures rendered stereo signals. Integrated loudness and true peak come from libebur128, fed by
 * Measured. Sample peak, DC offset, step size, side level and decay time are computed directly
 * from the samples, with decay measured in 10 ms windows. PowerSpectrum sums Hann-windowed RealFft
 * frames over a range, and ShareAboveDb, BandPower and OctaveBandsDb turn that sum into shares of
 * its total power. Silence maps to -infinity or 0 throughout instead of failing.
 */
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
    // Silence gives -infinity instead of a log of zero.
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
    // Both channels count, hence twice the frame count in the divisor.
    return sum / double(2 * (to - from));
}

// The mean against the RMS, percent, of x[from, from + n), each sample
// weighted by weights[i - from] when weights are given; 0 for silence.
double OffsetPercent(const std::vector<float>& x, std::size_t from, std::size_t n, const std::vector<double>* weights)
{
    double sum = 0.0, squares = 0.0, total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = weights ? (*weights)[i] : 1.0;
        const double v = x[from + i];
        sum += w * v;
        squares += w * v * v;
        total += w;
    }
    // For example, a constant 0.1 gives a mean equal to its RMS, which is 100%. All-zero input
    // gives 0 instead of dividing by zero.
    return squares > 0.0 ? 100.0 * std::fabs(sum / total) / std::sqrt(squares / total) : 0.0;
}

// A libebur128 state in `mode` that has taken every frame of `s`; null when
// it cannot be made.
using Meter = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;
Meter Measured(const Stereo& s, double rate, int mode)
{
    // The deleter passes the pointer's address because ebur128_destroy takes a pointer to the
    // pointer and clears it.
    Meter st(ebur128_init(2, static_cast<unsigned long>(rate), mode), [](ebur128_state* p) { ebur128_destroy(&p); });
    if (!st)
        return st;
    // One reused interleaving buffer keeps memory bounded however long the render is.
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
    return st;
}

} // namespace

double Loudness(const Stereo& s, double rate)
{
    const Meter st = Measured(s, rate, EBUR128_MODE_I);
    double lufs = -kInfinity;
    // Global loudness of silent or fully gated input is not finite, and any non-finite result is
    // reported as -infinity.
    if (!st || ebur128_loudness_global(st.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
        return -kInfinity;
    return lufs;
}

double TruePeakDb(const Stereo& s, double rate)
{
    const Meter st = Measured(s, rate, EBUR128_MODE_TRUE_PEAK);
    double peak = 0.0;
    // When the state could not be made, the loop is skipped and the result is Db(0), i.e.
    // -infinity.
    for (unsigned ch = 0; st && ch < 2; ++ch) {
        double p = 0.0;
        if (ebur128_true_peak(st.get(), ch, &p) == EBUR128_SUCCESS)
            peak = std::max(peak, p);
    }
    return Db(peak);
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
    // With the window equal to the whole length, the loop below runs once: a single Hann-weighted
    // offset of each channel, or 0 for one frame or fewer.
    return WindowedDcPercent(s, s.Frames(), s.Frames());
}

double WindowedDcPercent(const Stereo& s, std::size_t to, std::size_t window)
{
    std::vector<double> hann(window);
    // Hann values are sampled at sample midpoints, so neither end weight is exactly zero.
    for (std::size_t i = 0; i < window; ++i)
        hann[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (double(i) + 0.5) / double(window));
    double worst = 0.0;
    to = std::min(to, s.Frames());
    // Windows overlap by half, and one that would cross `to` is dropped. For example, with to =
    // 10000 and window = 4096, the windows start at 0, 2048 and 4096, and the one at 6144 would
    // end at 10240 and is skipped.
    for (std::size_t from = 0; window > 1 && from + window <= to; from += window / 2)
        for (const auto* ch : {&s.left, &s.right})
            worst = std::max(worst, OffsetPercent(*ch, from, window, &hann));
    return worst;
}

double LargestRelativeStep(const Stereo& s, std::size_t from, std::size_t to, std::size_t context)
{
    constexpr double kQuiet = 1e-4; // -80 dBFS: float rounding there, not sound
    to = std::min(to, s.Frames());
    const std::size_t half = context / 2;
    // The context extends half a window on each side of the range, clamped to the signal.
    const std::size_t first = from > half ? from - half : 0;
    const std::size_t last = std::min(to + half, s.Frames());
    double worst = 0.0;
    // This is a prefix-sum array with one extra slot, so any run's energy is a difference of two
    // entries.
    std::vector<double> squares(last - first + 1);
    for (const auto* ch : {&s.left, &s.right}) {
        // squares[i]: the sum of squares of frames first .. first + i - 1.
        for (std::size_t i = first; i < last; ++i)
            squares[i - first + 1] = squares[i - first] + double((*ch)[i]) * (*ch)[i];
        // Starts no earlier than frame 1 because each step uses the previous sample.
        for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
            const std::size_t a = std::max(i > half ? i - half : 0, first), b = std::min(i + half, last);
            const double rms = std::sqrt((squares[b - first] - squares[a - first]) / double(b - a));
            // Steps in near-silent context are skipped so rounding noise is not read as a jump.
            // The result is the largest sample-to-sample step measured in units of the local RMS.
            if (rms > kQuiet)
                worst = std::max(worst, std::fabs(double((*ch)[i]) - (*ch)[i - 1]) / rms);
        }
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
    // In power terms, L = R gives -infinity, L = -R gives +infinity, and one channel alone (L = 1,
    // R = 0) gives 0 dB.
    return mid > 0.0 ? 10.0 * std::log10(side / mid) : kInfinity;
}

double DecayTime(const Stereo& s, std::size_t keyUp, double rate, double dropDb)
{
    const auto window = static_cast<std::size_t>(rate * 0.01);
    const auto before = static_cast<std::size_t>(rate * 0.05);
    // The reference level is the mean square of the 50 ms before key-up. A silent reference
    // reports an immediate decay of 0.
    const double reference = MeanSquare(s, keyUp > before ? keyUp - before : 0, keyUp);
    if (reference <= 0.0)
        return 0.0;
    // For example, dropDb = 60 puts the threshold at the reference times 1e-6.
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
    // If the last full window is still loud, the decay has not ended inside the signal. A partial
    // trailing window is never tested.
    if (loudAtEnd)
        return kInfinity;
    // For example, the last loud window ending 0.35 s after key-up gives 0.35.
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
    // A periodic Hann window, dividing by N and not N - 1, built once and shared by every call.
    static const std::vector<double> window = [] {
        std::vector<double> w(kSpectrumSize);
        for (std::size_t i = 0; i < kSpectrumSize; ++i)
            w[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(kSpectrumSize));
        return w;
    }();
    std::vector<double> power(kSpectrumSize / 2 + 1, 0.0);
    to = std::min(to, s.Frames());
    std::vector<double> words(kSpectrumSize);
    // Frames hop by half their length. Samples past `to` are zero-padded, and power from both
    // channels is summed, not averaged, so only ratios are meaningful.
    for (std::size_t at = from; at < to; at += kHop) {
        for (const auto* ch : {&s.left, &s.right}) {
            for (std::size_t i = 0; i < kSpectrumSize; ++i)
                words[i] = at + i < to ? window[i] * (*ch)[at + i] : 0.0;
            RealFft::Forward(words.data());
            // In the packed output read here, words[0] holds the DC bin and words[1] holds the bin
            // at half the frame size.
            power[0] += words[0] * words[0];
            power[kSpectrumSize / 2] += words[1] * words[1];
            for (std::size_t k = 1; k < kSpectrumSize / 2; ++k)
                power[k] += words[2 * k] * words[2 * k] + words[2 * k + 1] * words[2 * k + 1];
        }
        // Stops after the first frame that reaches `to`, so a range shorter than one frame yields
        // a single zero-padded frame.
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
        // The centre frequency of bin k is k * rate / kSpectrumSize. Only bins strictly above `hz`
        // count.
        if (double(k) * rate / double(kSpectrumSize) > hz)
            above += spectrum[k];
    }
    return above > 0.0 ? 10.0 * std::log10(above / all) : -kInfinity;
}

double OctaveCentre(int band)
{
    // Band 0 is at 31.25 Hz and band 5 at 1000 Hz.
    return 31.25 * std::exp2(band);
}

double BandPower(std::span<const double> spectrum, double rate, double lo, double hi)
{
    const double binWidth = rate / double(kSpectrumSize);
    double power = 0.0;
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
        // Each bin spans half a bin width either side of its centre, and a partial overlap
        // contributes in proportion. A bin half inside the band adds half its power.
        const double overlap = std::min(hi, (double(k) + 0.5) * binWidth) - std::max(lo, (double(k) - 0.5) * binWidth);
        if (overlap > 0.0)
            power += spectrum[k] * overlap / binWidth;
    }
    return power;
}

std::vector<double> OctaveBandsDb(std::span<const double> spectrum, double rate)
{
    double total = 0.0;
    for (double x : spectrum)
        total += x;
    std::vector<double> bands;
    for (int b = 0; b < kOctaveBands; ++b) {
        // Edges at centre / √2 and centre × √2 make each band one octave wide, with neighbouring
        // bands sharing an edge.
        const double power =
            BandPower(spectrum, rate, OctaveCentre(b) / std::numbers::sqrt2, OctaveCentre(b) * std::numbers::sqrt2);
        // Levels are relative to the spectrum's total power and floored at -kOctaveFloor,
        // including empty bands and silence.
        const double db = total > 0.0 && power > 0.0 ? 10.0 * std::log10(power / total) : -kOctaveFloor;
        bands.push_back(std::max(db, -kOctaveFloor));
    }
    return bands;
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
