// 2048-point real FFT in place, for the wave-table spectra: the import
// transforms each table forward once, the wavetable oscillator turns mixed
// spectra back into its playing waveform. Programs store the spectra in a
// layout of their own (WavetableLayout.h).
//
// Bin order of the 2048 words:
//   word 0          X[0], the DC term (real)
//   word 1          X[1024], the Nyquist term (real)
//   words 2k, 2k+1  real and imaginary part of X[k], k = 1..1023 in order
//
// Forward: X[k] = sum over n of x[n] e^(-2 pi i k n / 2048), unscaled.
// Inverse: x[n] = 2 (X[0] + (-1)^n X[1024] + 2 Re mSum{k=1..1023} X[k] e^(2 pi i k n / 2048)),
// so Inverse(Forward(x)) = 4096 x.
//
// The transforms allocate nothing and share one immutable set of tables in
// the process, built on first use.
#pragma once

class RealFft {
public:
    static constexpr int kSize = 2048;
    static constexpr double kRoundTripGain = 4096.0;

    // Builds the shared tables if they are not built yet; call at set-up so
    // that no audio-thread call is the first.
    static void Prepare();

    static void Forward(double* words);
    static void Inverse(double* words);
};
