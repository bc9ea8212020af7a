#include "dsp/RealFft.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

// The real transform of N = 2048 points runs as a complex transform of
// M = 1024 points over the even and odd samples taken as real and imaginary
// parts, followed (forward) or preceded (inverse) by the step that separates
// the two interleaved spectra.
namespace {

constexpr int kN = RealFft::kSize;
constexpr int kM = kN / 2;
constexpr int kBits = 10; // kM = 2^kBits

struct Tables {
    // cos and sin of 2 pi t / N for t = 0..M - 1: the complex transform's
    // twiddles at even t, the separating step's at t = 0..M / 2.
    double cosine[kM];
    double sine[kM];
    // Index pairs (i < j) that the bit-reversal permutation swaps.
    std::uint16_t swapA[kM / 2];
    std::uint16_t swapB[kM / 2];
    int swaps = 0;

    Tables()
    {
        for (int t = 0; t < kM; ++t) {
            const double angle = 2.0 * std::numbers::pi * t / kN;
            cosine[t] = std::cos(angle);
            sine[t] = std::sin(angle);
        }
        for (int i = 0; i < kM; ++i) {
            int j = 0;
            for (int b = 0; b < kBits; ++b)
                j |= ((i >> b) & 1) << (kBits - 1 - b);
            if (i < j) {
                swapA[swaps] = static_cast<std::uint16_t>(i);
                swapB[swaps] = static_cast<std::uint16_t>(j);
                ++swaps;
            }
        }
    }
};

const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

// In place on M complex values (re, im interleaved): sum over n of
// a[n] e^(-+2 pi i k n / M), the sign minus for the forward direction.
// Decimation in time from bit-reversed order, two radix-2 stages per pass:
// on a group of 4h values the stage of distance h pairs (a, b) and (c, d)
// with the twiddle W2 = e^(-+2 pi i k / 2h), the stage of distance 2h pairs
// (a, c) with W1 = e^(-+2 pi i k / 4h) and (b, d) with -+i W1.
template <bool kInverse>
void ComplexTransform(double* a, const Tables& t)
{
    for (int s = 0; s < t.swaps; ++s) {
        const int i = 2 * t.swapA[s], j = 2 * t.swapB[s];
        std::swap(a[i], a[j]);
        std::swap(a[i + 1], a[j + 1]);
    }
    const double sign = kInverse ? 1.0 : -1.0;
    for (int h = 1; h < kM; h <<= 2) {
        const int stride = kN / (4 * h); // twiddle step of W1 in units of 2 pi / N
        for (int k = 0; k < h; ++k) {
            const double w1r = t.cosine[k * stride], w1i = sign * t.sine[k * stride];
            const double w2r = t.cosine[2 * k * stride], w2i = sign * t.sine[2 * k * stride];
            for (int g = 2 * k; g < 2 * kM; g += 8 * h) {
                double* pa = a + g;
                double* pb = pa + 2 * h;
                double* pc = pb + 2 * h;
                double* pd = pc + 2 * h;
                // First stage: W2 b and W2 d.
                const double br = pb[0] * w2r - pb[1] * w2i, bi = pb[0] * w2i + pb[1] * w2r;
                const double dr = pd[0] * w2r - pd[1] * w2i, di = pd[0] * w2i + pd[1] * w2r;
                const double a1r = pa[0] + br, a1i = pa[1] + bi;
                const double b1r = pa[0] - br, b1i = pa[1] - bi;
                const double c1r = pc[0] + dr, c1i = pc[1] + di;
                const double d1r = pc[0] - dr, d1i = pc[1] - di;
                // Second stage: W1 c1 and -+i W1 d1.
                const double cr = c1r * w1r - c1i * w1i, ci = c1r * w1i + c1i * w1r;
                const double er = d1r * w1r - d1i * w1i, ei = d1r * w1i + d1i * w1r;
                const double fr = -sign * ei, fi = sign * er; // sign i (er + i ei)
                pa[0] = a1r + cr;
                pa[1] = a1i + ci;
                pc[0] = a1r - cr;
                pc[1] = a1i - ci;
                pb[0] = b1r + fr;
                pb[1] = b1i + fi;
                pd[0] = b1r - fr;
                pd[1] = b1i - fi;
            }
        }
    }
}

} // namespace

void RealFft::Prepare()
{
    GetTables();
}

void RealFft::Forward(double* a)
{
    const Tables& t = GetTables();
    ComplexTransform<false>(a, t);

    // Z = E + i O, E and O the spectra of the even and odd samples;
    // X[k] = E[k] + W^k O[k] and X[M - k] = conj(E[k] - W^k O[k]), W = e^(-2 pi i / N).
    const double r0 = a[0], i0 = a[1];
    a[0] = r0 + i0;
    a[1] = r0 - i0;
    for (int k = 1; k <= kM / 2; ++k) {
        const int p = 2 * k, q = 2 * (kM - k);
        const double er = 0.5 * (a[p] + a[q]), ei = 0.5 * (a[p + 1] - a[q + 1]);
        const double orr = 0.5 * (a[p + 1] + a[q + 1]), oi = -0.5 * (a[p] - a[q]);
        const double c = t.cosine[k], s = t.sine[k];
        const double wr = c * orr + s * oi, wi = c * oi - s * orr;
        a[p] = er + wr;
        a[p + 1] = ei + wi;
        a[q] = er - wr;
        a[q + 1] = wi - ei;
    }
}

void RealFft::Inverse(double* a)
{
    const Tables& t = GetTables();

    // The separating step undone, times 4 (2 for the halves it would take,
    // 2 for the doubled gain of this inverse): Z'[k] = 2 (P + i Q) with
    // P = X[k] + conj X[M - k], Q = (X[k] - conj X[M - k]) conj(W^k).
    const double x0 = a[0], xm = a[1];
    a[0] = 2.0 * (x0 + xm);
    a[1] = 2.0 * (x0 - xm);
    for (int k = 1; k <= kM / 2; ++k) {
        const int p = 2 * k, q = 2 * (kM - k);
        const double pr = a[p] + a[q], pi = a[p + 1] - a[q + 1];
        const double dr = a[p] - a[q], di = a[p + 1] + a[q + 1];
        const double c = t.cosine[k], s = t.sine[k];
        const double qr = dr * c - di * s, qi = dr * s + di * c;
        a[p] = 2.0 * (pr - qi);
        a[p + 1] = 2.0 * (pi + qr);
        a[q] = 2.0 * (pr + qi);
        a[q + 1] = 2.0 * (qr - pi);
    }
    ComplexTransform<true>(a, t);
}
