// Signal measurements for tests, independent of the engine's code.
#pragma once

#include <span>

namespace tv::test {

double Peak(std::span<const float> x);
double Peak(std::span<const double> x);
double Rms(std::span<const float> x);
double Rms(std::span<const double> x);

// Frequency from the spacing of rising zero crossings (interpolated between
// samples); suits near-sinusoidal signals. 0 with fewer than two crossings.
double ZeroCrossingFrequency(std::span<const float> x, double sampleRate);

// Amplitude of the component at `frequency` (any real frequency, not only a
// bin): a sine of amplitude A spanning many periods gives about A.
double GoertzelMagnitude(std::span<const float> x, double sampleRate, double frequency);

// The same from a plain DFT sum at `frequency`, for double signals such as a
// module's outputs; exact for a whole number of periods.
double DftMagnitude(std::span<const double> x, double sampleRate, double frequency);

// Fundamental frequency by the cumulative-mean-normalised difference function
// with parabolic interpolation of the chosen lag; 0 when no period between
// minHz and maxHz is found. The signal should cover several periods of minHz.
double EstimateFundamental(std::span<const float> x, double sampleRate, double minHz = 30.0, double maxHz = 4000.0);

// Interval from `reference` to `frequency` in cents.
double Cents(double frequency, double reference);

// Equal-tempered frequency of a MIDI note number.
double NoteFrequency(double note, double a4 = 440.0);

} // namespace tv::test
