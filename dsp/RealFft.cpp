#include "dsp/RealFft.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <emmintrin.h>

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

// A complex value (re, im) in one register. Every operation below is the
// scalar formula's own, lane by lane: x - y as x + (-y) and the two products
// of a complex multiply in either order are the same doubles.
using Pair = __m128d;

inline Pair Load(const double* p)
{
    return _mm_loadu_pd(p);
}
inline void Store(double* p, Pair v)
{
    _mm_storeu_pd(p, v);
}
inline Pair Swap(Pair v)
{
    return _mm_shuffle_pd(v, v, 1);
}
// Sign-bit masks for the low lane (re) and the high lane (im).
inline Pair NegRe()
{
    return _mm_set_pd(0.0, -0.0);
}
inline Pair NegIm()
{
    return _mm_set_pd(-0.0, 0.0);
}

// v x (wr + i wi) with rr = (wr, wr) and ni = (-wi, wi):
// (re wr - im wi, im wr + re wi).
inline Pair Multiply(Pair v, Pair rr, Pair ni)
{
    return _mm_add_pd(_mm_mul_pd(v, rr), _mm_mul_pd(Swap(v), ni));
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
        double* pi = a + 2 * t.swapA[s];
        double* pj = a + 2 * t.swapB[s];
        const Pair vi = Load(pi);
        Store(pi, Load(pj));
        Store(pj, vi);
    }
    // The imaginary parts of the twiddles are sign x sine: the table's
    // (-s, s) serve the inverse, negated the forward. i x e = (-ei, er)
    // inverse, -i x e = (ei, -er) forward.
    const Pair twiddleSign = kInverse ? _mm_setzero_pd() : _mm_set1_pd(-0.0);
    const Pair rotateSign = kInverse ? NegRe() : NegIm();
    const double* w = t.twiddle[0];
    for (int h = 1; h < kM; h <<= 2) {
        for (int k = 0; k < h; ++k, w += 8) {
            const Pair w1rr = Load(w), w1ni = _mm_xor_pd(Load(w + 2), twiddleSign);
            const Pair w2rr = Load(w + 4), w2ni = _mm_xor_pd(Load(w + 6), twiddleSign);
            for (int g = 2 * k; g < 2 * kM; g += 8 * h) {
                double* pa = a + g;
                double* pb = pa + 2 * h;
                double* pc = pb + 2 * h;
                double* pd = pc + 2 * h;
                // First stage: W2 b and W2 d.
                const Pair va = Load(pa), vc = Load(pc);
                const Pair b = Multiply(Load(pb), w2rr, w2ni);
                const Pair d = Multiply(Load(pd), w2rr, w2ni);
                const Pair a1 = _mm_add_pd(va, b), b1 = _mm_sub_pd(va, b);
                const Pair c1 = _mm_add_pd(vc, d), d1 = _mm_sub_pd(vc, d);
                // Second stage: W1 c1 and -+i W1 d1.
                const Pair c = Multiply(c1, w1rr, w1ni);
                const Pair f = _mm_xor_pd(Swap(Multiply(d1, w1rr, w1ni)), rotateSign);
                Store(pa, _mm_add_pd(a1, c));
                Store(pc, _mm_sub_pd(a1, c));
                Store(pb, _mm_add_pd(b1, f));
                Store(pd, _mm_sub_pd(b1, f));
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
    // Per k, with x = X[k] and y = X[M - k] as pairs: x + y = (pr, di),
    // x - y = (dr, pi), Q = (dr, di) (c + i s) = (qr, qi); then
    // X[k] = 2 (pr - qi, pi + qr) and X[M - k] = 2 (pr + qi, qr - pi). At
    // k = M / 2 both are one bin, and the second store is the one kept.
    const Pair two = _mm_set1_pd(2.0);
    for (int k = 1; k <= kM / 2; ++k) {
        double* x = a + 2 * k;
        double* y = a + 2 * (kM - k);
        const Pair vx = Load(x), vy = Load(y);
        const Pair sum = _mm_add_pd(vx, vy), diff = _mm_sub_pd(vx, vy);
        const Pair c = _mm_set1_pd(t.cosine[k]), s = _mm_set1_pd(t.sine[k]);
        const Pair q = Multiply(_mm_shuffle_pd(diff, sum, 2), c, _mm_xor_pd(s, NegRe()));
        const Pair prPi = _mm_shuffle_pd(sum, diff, 2);
        Store(x, _mm_mul_pd(two, _mm_add_pd(prPi, _mm_xor_pd(Swap(q), NegRe()))));
        Store(y, _mm_mul_pd(two, _mm_add_pd(_mm_unpacklo_pd(sum, q), _mm_xor_pd(_mm_unpackhi_pd(q, diff), NegIm()))));
    }
    ComplexTransform<true>(a, t);
}
