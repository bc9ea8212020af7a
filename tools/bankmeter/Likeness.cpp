/*
 * Reduces a render to a Portrait: third-octave band levels against its total power, and 20 ms
 * window levels against its mean level, both floored so faint bands and silence compare as equal.
 * Compare takes the RMS of the differences of each vector, and Distance::Total joins the two with
 * hypot. Response measures how far a moved control changes a render. It takes the larger of a
 * power-weighted, bin-by-bin spectral difference and the envelope distance of the two portraits.
 * Spectra and levels come from PowerSpectrum, BandPower and LevelDb.
 */
#include "tools/bankmeter/Likeness.h"

#include <algorithm>
#include <cmath>

namespace tv::bankmeter {

namespace {

constexpr double kLowestBand = 40.0; // Hz, centre
constexpr double kHighestBand = 16000.0;
constexpr double kBandFloor = 35.0;     // dB below the whole: quieter bands count as equal
constexpr double kWindow = 0.02;        // seconds
constexpr double kEnvelopeFloor = 50.0; // dB below the mean

double Db(double power)
{
    // Clamped so that zero power gives -300 dB instead of -infinity.
    return 10.0 * std::log10(std::max(power, 1e-30));
}

double Rms(const std::vector<double>& a, const std::vector<double>& b)
{
    // Vectors of unequal length are compared over the shorter one; an empty one gives 0.
    const std::size_t n = std::min(a.size(), b.size());
    if (n == 0)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / double(n));
}

} // namespace

Portrait Portray(const Stereo& s, double rate)
{
    Portrait p;
    const std::vector<double> spectrum = PowerSpectrum(s, 0, s.Frames());
    double total = 0.0;
    for (double x : spectrum)
        total += x;
    // Centres step by a third of an octave from 40 Hz; each band spans a sixth of an octave either
    // side, so neighbouring bands meet.
    for (double centre = kLowestBand; centre <= kHighestBand * 1.01; centre *= std::cbrt(2.0)) {
        const double power =
            BandPower(spectrum, rate, centre / std::pow(2.0, 1.0 / 6.0), centre * std::pow(2.0, 1.0 / 6.0));
        // A band more than 35 dB below the whole is set to -35, and a silent render puts every
        // band there.
        p.bands.push_back(total > 0.0 ? std::max(Db(power / total), -kBandFloor) : -kBandFloor);
    }

    // Silence lies on the floor.
    const auto window = static_cast<std::size_t>(kWindow * rate);
    const double mean = LevelDb(s, 0, s.Frames());
    // A trailing window shorter than 20 ms is dropped.
    for (std::size_t at = 0; at + window <= s.Frames(); at += window) {
        const double level = LevelDb(s, at, at + window) - mean;
        // When the mean level is not finite, as for silence, every window lies on the -50 floor.
        p.envelope.push_back(std::isfinite(mean) && level > -kEnvelopeFloor ? level : -kEnvelopeFloor);
    }
    return p;
}

double Distance::Total() const
{
    return std::hypot(spectrum, envelope);
}

Distance Compare(const Portrait& a, const Portrait& b)
{
    return {Rms(a.bands, b.bands), Rms(a.envelope, b.envelope)};
}

double Response(const Stereo& a, const Stereo& b, double rate)
{
    const std::vector<double> sa = PowerSpectrum(a, 0, a.Frames()), sb = PowerSpectrum(b, 0, b.Frames());
    double total = 0.0;
    for (std::size_t k = 0; k < sa.size(); ++k)
        total += sa[k] + sb[k];
    double spectral = 0.0;
    if (total > 0.0)
        for (std::size_t k = 0; k < sa.size(); ++k) {
            const double d = Db(sa[k]) - Db(sb[k]);
            // Each bin's squared dB difference is weighted by its share of both renders' power, so
            // large differences in near-silent bins count little.
            spectral += (sa[k] + sb[k]) / total * d * d;
        }
    return std::max(std::sqrt(spectral), Compare(Portray(a, rate), Portray(b, rate)).envelope);
}

} // namespace tv::bankmeter
