// Constant-Q band-pass (Q = 2, peak gain 2) tuned by pitch index: the section
// of the resonators, the analyzer and the filter bank. Its centre angles come
// from a table per sample rate shared by every band in the process.
#pragma once

#include <cstdint>
#include <memory>
#include <numbers>

#include "tuning/Pitch.h"

// W[i] = 2 pi PitchToFrequency(i) / rate, radians per sample, for every pitch
// index; immutable once built (see SharedRateTables.h).
struct ResonatorTable {
    // Angles stop below pi: at half the rate sin w vanishes and above it the
    // band-pass would turn unstable. The bound only acts below about 42 kHz.
    static constexpr double kMaxAngle = 0.95 * std::numbers::pi;

    explicit ResonatorTable(double rate);
    double sampleRate;
    double w[kPitchMax + 1];
};

struct ResonatorBand {
    std::int32_t pitch = 0; // the band's own pitch index, set by its owner
    double g = 0.0;         // input gain
    double c1 = 0.0, c2 = 0.0;
    std::int32_t cachedIndex = -1; // the table index the coefficients belong to
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    double offset = 1e-13;                       // anti-denormal offset, its sign flipped every sample
    std::shared_ptr<const ResonatorTable> table; // none until Init with a valid rate

    // Takes the table of this rate (built on first use; allocates, so only at
    // set-up) and resets the band: pitch 0, no coefficients, silent until its
    // owner sets a pitch and calls SetPitch. An invalid rate leaves it silent.
    void Init(double sampleRate);

    // Tunes the band to floor(m) + pitch, clamped to the table; recomputes the
    // coefficients only when that index changes. A NaN modulation counts as 0.
    void SetPitch(double m);

    // Clears the four state values and restarts the offset; the tuning stays.
    void ClearState();

    double Process(double x);
};
