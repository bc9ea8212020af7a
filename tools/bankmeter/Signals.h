// Figures of a stereo render: loudness, level, offset, decay and width.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tv::bankmeter {

struct Stereo {
    std::vector<float> left, right;
    std::size_t Frames() const { return left.size(); }
};

// Integrated loudness (EBU R 128) in LUFS; -infinity for silence.
double Loudness(const Stereo& s, double rate);

// Sample peak of both channels in dBFS; -infinity for silence.
double PeakDb(const Stereo& s);

// True peak of both channels in dBFS (EBU R 128's, 4x oversampled below 96
// kHz); -infinity for silence.
double TruePeakDb(const Stereo& s, double rate);

// The mean as a percentage of the RMS, the larger of the two channels, in
// Hann windows of `window` frames, half a window apart, from frame 0 up to
// frame `to`: the largest; 0 for silence. (The taper keeps a tone's part
// cycle at a window's edge from reading as an offset.)
double WindowedDcPercent(const Stereo& s, std::size_t to, std::size_t window);

// The same over the whole signal in one window.
double DcPercent(const Stereo& s);

// The largest step between neighbouring samples of either channel, the
// second of them in frames [from, to), against the RMS of the `context`
// frames around it; content below -80 dBFS is not counted. A discontinuity
// steps by about the signal's own size, a band-limited tone by far less.
double LargestRelativeStep(const Stereo& s, std::size_t from, std::size_t to, std::size_t context);

// Side (L - R) against mid (L + R) in dB; -infinity for a mono signal.
double SideDb(const Stereo& s);

// Seconds from frame `keyUp` until the level stays more than `dropDb` below
// its level in the 50 ms before it, measured in 10 ms windows; 0 when the
// signal was silent at key-up, +infinity when it never stays below.
double DecayTime(const Stereo& s, std::size_t keyUp, double rate, double dropDb);

// Mean square of both channels over frames [from, to), in dB; -infinity for
// silence.
double LevelDb(const Stereo& s, std::size_t from, std::size_t to);

// The power spectrum of both channels over frames [from, to): Hann windows of
// kSpectrumSize frames a half apart (one zero-padded window when the span is
// shorter), their powers summed; kSpectrumSize / 2 + 1 bins, bin k at
// k x rate / kSpectrumSize.
constexpr std::size_t kSpectrumSize = 2048;
std::vector<double> PowerSpectrum(const Stereo& s, std::size_t from, std::size_t to);

// The energy above `hz` against the whole spectrum, dB; -infinity when there
// is none above it.
double ShareAboveDb(std::span<const double> spectrum, double rate, double hz);

// The power of `spectrum` (PowerSpectrum's bins) from `lo` to `hi` Hz, each
// bin standing for the frequencies nearest it.
double BandPower(std::span<const double> spectrum, double rate, double lo, double hi);

// The power of each octave band from 31.5 Hz to 16 kHz (ten bands, band
// edges a half octave either side of the centre) against the whole spectrum,
// dB, no band below -kOctaveFloor.
constexpr int kOctaveBands = 10;
constexpr double kOctaveFloor = 60.0;
std::vector<double> OctaveBandsDb(std::span<const double> spectrum, double rate);
double OctaveCentre(int band);

// True when every sample is finite.
bool AllFinite(const Stereo& s);

} // namespace tv::bankmeter
