// RealFft's complex transform passes, written once for a register of one
// complex value (SSE2) and of two (AVX). Every operation is the scalar
// formula's own, lane by lane (x - y as x + (-y), the two products of a
// complex multiply in either order): both give the same doubles. Internal to
// RealFft.cpp and RealFftAvx.cpp; each compiles its own copy for its
// instruction set (hence the unnamed namespace).
#pragma once

#include <immintrin.h>

// The passes from h = 4 on in AVX registers, for processors that have AVX
// (RealFftAvx.cpp): `twiddles` as RunPasses takes them for h = 4.
void RealFftAvxPasses(double* a, const double* twiddles, bool inverse);

namespace realfft {
namespace {

constexpr int kComplexCount = 1024; // M, the complex transform's length

struct Sse2 {
    using V = __m128d;
    static constexpr int kComplexes = 1;
    static V Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V Xor(V a, V b) { return _mm_xor_pd(a, b); }
    static V Swap(V v) { return _mm_shuffle_pd(v, v, 1); } // (re, im) -> (im, re)
    // Sign-bit masks: of re, of im, of both, of neither.
    static V NegRe() { return _mm_set_pd(0.0, -0.0); }
    static V NegIm() { return _mm_set_pd(-0.0, 0.0); }
    static V NegBoth() { return _mm_set1_pd(-0.0); }
    static V NegNone() { return _mm_setzero_pd(); }
    // Part p (W1 rr, W1 ni, W2 rr, W2 ni) of the twiddles at w.
    static V Twiddle(const double* w, int p) { return Load(w + 2 * p); }
};

#ifdef __AVX__
struct Avx {
    using V = __m256d;
    static constexpr int kComplexes = 2; // k and k + 1
    static V Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_pd(a, b); }
    static V Swap(V v) { return _mm256_permute_pd(v, 5); }
    static V NegRe() { return _mm256_set_pd(0.0, -0.0, 0.0, -0.0); }
    static V NegIm() { return _mm256_set_pd(-0.0, 0.0, -0.0, 0.0); }
    static V NegBoth() { return _mm256_set1_pd(-0.0); }
    static V NegNone() { return _mm256_setzero_pd(); }
    // The twiddles of k at w and of k + 1 eight doubles on.
    static V Twiddle(const double* w, int p)
    {
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(w + 2 * p)), _mm_loadu_pd(w + 8 + 2 * p), 1);
    }
};
#endif

// v x (wr + i wi) with rr = (wr, wr) and ni = (-wi, wi):
// (re wr - im wi, im wr + re wi).
template <class Ops>
typename Ops::V Multiply(typename Ops::V v, typename Ops::V rr, typename Ops::V ni)
{
    return Ops::Add(Ops::Mul(v, rr), Ops::Mul(Ops::Swap(v), ni));
}

// The passes h = hFirst, 4 hFirst, .. below hEnd of the complex transform
// on M values in bit-reversed order: a sum over n of a[n] e^(-+2 pi i k n / M),
// the sign minus for the forward direction. Two radix-2 stages per pass: on
// a group of 4h values the stage of distance h pairs (a, b) and (c, d) with
// the twiddle W2 = e^(-+2 pi i k / 2h), the stage of distance 2h pairs (a, c)
// with W1 = e^(-+2 pi i k / 4h) and (b, d) with -+i W1. `w`: the twiddle
// table (RealFft.cpp) from hFirst's first k, eight doubles per k, for the
// inverse; the forward's imaginary parts are their negations.
template <class Ops, bool kInverse>
void RunPasses(double* a, const double* w, int hFirst, int hEnd)
{
    using V = typename Ops::V;
    const V twiddleSign = kInverse ? Ops::NegNone() : Ops::NegBoth();
    // i x e = (-ei, er) inverse, -i x e = (ei, -er) forward.
    const V rotateSign = kInverse ? Ops::NegRe() : Ops::NegIm();
    for (int h = hFirst; h < hEnd; h <<= 2) {
        for (int k = 0; k < h; k += Ops::kComplexes, w += 8 * Ops::kComplexes) {
            const V w1rr = Ops::Twiddle(w, 0), w1ni = Ops::Xor(Ops::Twiddle(w, 1), twiddleSign);
            const V w2rr = Ops::Twiddle(w, 2), w2ni = Ops::Xor(Ops::Twiddle(w, 3), twiddleSign);
            for (int g = 2 * k; g < 2 * kComplexCount; g += 8 * h) {
                double* pa = a + g;
                double* pb = pa + 2 * h;
                double* pc = pb + 2 * h;
                double* pd = pc + 2 * h;
                // First stage: W2 b and W2 d.
                const V va = Ops::Load(pa), vc = Ops::Load(pc);
                const V b = Multiply<Ops>(Ops::Load(pb), w2rr, w2ni);
                const V d = Multiply<Ops>(Ops::Load(pd), w2rr, w2ni);
                const V a1 = Ops::Add(va, b), b1 = Ops::Sub(va, b);
                const V c1 = Ops::Add(vc, d), d1 = Ops::Sub(vc, d);
                // Second stage: W1 c1 and -+i W1 d1.
                const V c = Multiply<Ops>(c1, w1rr, w1ni);
                const V f = Ops::Xor(Ops::Swap(Multiply<Ops>(d1, w1rr, w1ni)), rotateSign);
                Ops::Store(pa, Ops::Add(a1, c));
                Ops::Store(pc, Ops::Sub(a1, c));
                Ops::Store(pb, Ops::Add(b1, f));
                Ops::Store(pd, Ops::Sub(b1, f));
            }
        }
    }
}

} // namespace
} // namespace realfft
