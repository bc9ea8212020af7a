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

// The mean as a percentage of the RMS, the larger of the two channels; 0 for
// silence.
double DcPercent(const Stereo& s);

// Side (L - R) against mid (L + R) in dB; -infinity for a mono signal.
double SideDb(const Stereo& s);

// Seconds from frame `keyUp` until the level stays more than `dropDb` below
// its level in the 50 ms before it, measured in 10 ms windows; 0 when the
// signal was silent at key-up, +infinity when it never stays below.
double DecayTime(const Stereo& s, std::size_t keyUp, double rate, double dropDb);

// True when every sample is finite.
bool AllFinite(const Stereo& s);

} // namespace tv::bankmeter
