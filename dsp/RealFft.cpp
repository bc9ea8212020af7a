#include "dsp/RealFft.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/RealFftPasses.h"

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
    // The complex transform's twiddles of each pass (h = 1, 4, .., 256) and
    // k = 0..h - 1 in order, for the inverse: W1 as (c, c) and (-s, s), then
    // W2 likewise; copies of the values above.
    static constexpr int kTwiddles = 1 + 4 + 16 + 64 + 256;
    double twiddle[kTwiddles][8];
    // The passes from h = 4 on run in AVX registers where the processor has them.
    bool avx = false;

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
        __builtin_cpu_init();
        avx = __builtin_cpu_supports("avx");
        double* w = twiddle[0];
        for (int h = 1; h < kM; h <<= 2) {
            const int stride = kN / (4 * h);
            for (int k = 0; k < h; ++k, w += 8) {
                for (int i = 0; i < 2; ++i) {
                    const double c = cosine[(i + 1) * k * stride], s = sine[(i + 1) * k * stride];
                    double* at = w + 4 * i;
                    at[0] = at[1] = c;
                    at[2] = -s;
                    at[3] = s;
                }
            }
        }
    }
};

const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

static_assert(realfft::kComplexCount == kM);
using realfft::Sse2;
using Pair = Sse2::V;

// In place on M complex values (re, im interleaved): sum over n of
// a[n] e^(-+2 pi i k n / M), the sign minus for the forward direction.
// Decimation in time from bit-reversed order (RealFftPasses.h).
template <bool kInverse>
void ComplexTransform(double* a, const Tables& t)
{
    for (int s = 0; s < t.swaps; ++s) {
        double* pi = a + 2 * t.swapA[s];
        double* pj = a + 2 * t.swapB[s];
        const Pair vi = Sse2::Load(pi);
        Sse2::Store(pi, Sse2::Load(pj));
        Sse2::Store(pj, vi);
    }
    if (t.avx) {
        realfft::RunPasses<Sse2, kInverse>(a, t.twiddle[0], 1, 4);
        RealFftAvxPasses(a, t.twiddle[1], kInverse);
    } else {
        realfft::RunPasses<Sse2, kInverse>(a, t.twiddle[0], 1, kM);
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
    // Per k, with x = X[k] and y = X[M - k] as pairs: x + y = (pr, di),
    // x - y = (dr, pi), Q = (dr, di) (c + i s) = (qr, qi); then
    // X[k] = 2 (pr - qi, pi + qr) and X[M - k] = 2 (pr + qi, qr - pi). At
    // k = M / 2 both are one bin, and the second store is the one kept.
    const Pair two = _mm_set1_pd(2.0);
    for (int k = 1; k <= kM / 2; ++k) {
        double* x = a + 2 * k;
        double* y = a + 2 * (kM - k);
        const Pair vx = Sse2::Load(x), vy = Sse2::Load(y);
        const Pair sum = _mm_add_pd(vx, vy), diff = _mm_sub_pd(vx, vy);
        const Pair c = _mm_set1_pd(t.cosine[k]), s = _mm_set1_pd(t.sine[k]);
        const Pair q = realfft::Multiply<Sse2>(_mm_shuffle_pd(diff, sum, 2), c, _mm_xor_pd(s, Sse2::NegRe()));
        const Pair prPi = _mm_shuffle_pd(sum, diff, 2);
        Sse2::Store(x, _mm_mul_pd(two, _mm_add_pd(prPi, _mm_xor_pd(Sse2::Swap(q), Sse2::NegRe()))));
        Sse2::Store(y, _mm_mul_pd(two, _mm_add_pd(_mm_unpacklo_pd(sum, q),
                                                  _mm_xor_pd(_mm_unpackhi_pd(q, diff), Sse2::NegIm()))));
    }
    ComplexTransform<true>(a, t);
}
