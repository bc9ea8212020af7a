// How alike two programs sound: a portrait of each program's phrase (its
// spectrum in third-octave bands and its level over time, both against its
// own mean, so loudness does not count) and the distance between two.
#pragma once

#include "tools/bankmeter/Signals.h"

#include <vector>

namespace tv::bankmeter {

struct Portrait {
    std::vector<double> bands;    // dB against the whole, 40 Hz to 16 kHz
    std::vector<double> envelope; // dB against the mean level, 20 ms windows
};

Portrait Portray(const Stereo& s, double rate);

struct Distance {
    double spectrum = 0.0; // RMS of the band differences, dB
    double envelope = 0.0; // RMS of the window differences, dB
    double Total() const;  // the two together
};

Distance Compare(const Portrait& a, const Portrait& b);

// How far a render `b` of the same keys departs from `a` (a control moved):
// the RMS of their spectra's differences in dB, each bin weighted by its share
// of the power, or of their 20 ms levels, whichever is more. Fine bins show a
// vibrato that third-octave bands would hide; noise that differs from render
// to render moves them little.
double Response(const Stereo& a, const Stereo& b, double rate);

} // namespace tv::bankmeter
