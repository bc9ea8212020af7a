// The stored form of one wave table: the 2048 spectrum words that program
// states and the factory bank carry. The layout is a data format: it never
// changes.
//
//   word 0                 the table's mean, X[0] / 2048
//   word 1                 its Nyquist term, X[1024] / 2048
//   words 2 P(k), 2 P(k)+1 real and imaginary part of X[k] / 2048, k = 1..1023
//
// with X[k] = sum over n of x[n] e^(-2 pi i k n / 2048). P(k) is the position
// i (1..1023) at which a 1024-point split-radix complex transform puts the
// output 1024 - k: P(k) = the i with F(i, 1024) = 1024 - k, where F(i, n) = i
// for n <= 2, and else, with m = n / 2 and q = m / 2:
//   i < m:           2 F(i, m)
//   i - m < q:       4 F(i - m, q) + 1
//   otherwise:       (4 F(i - m - q, q) - 1) mod n
// (P(1) = 768, P(2) = 384, P(3) = 704, P(4) = 192.) The table comes back as
//   x[n] = W0 + W1 (-1)^n + sum over k of 2 (Re_k cos(2 pi k n / 2048) - Im_k sin(2 pi k n / 2048)).
#pragma once

#include <array>
#include <cstdint>

namespace wavetable {

constexpr int kLayoutSize = 2048;
constexpr int kLayoutBins = kLayoutSize / 2;

namespace layout_detail {

constexpr int SplitRadixOrder(int i, int n)
{
    if (n <= 2)
        return i;
    const int m = n / 2;
    if (i < m)
        return 2 * SplitRadixOrder(i, m);
    const int j = i - m, q = m / 2;
    if (j < q)
        return 4 * SplitRadixOrder(j, q) + 1;
    return (4 * SplitRadixOrder(j - q, q) - 1 + n) % n;
}

constexpr std::array<std::uint16_t, kLayoutBins> MakePositions()
{
    std::array<std::uint16_t, kLayoutBins> p{};
    for (int i = 1; i < kLayoutBins; ++i)
        p[static_cast<std::size_t>(kLayoutBins - SplitRadixOrder(i, kLayoutBins))] = static_cast<std::uint16_t>(i);
    return p;
}

inline constexpr std::array<std::uint16_t, kLayoutBins> kPositions = MakePositions();

} // namespace layout_detail

// The complex position of bin k (0..1023) among the stored words; bin 0 (the
// mean and Nyquist words) stays at 0.
constexpr int StoredPosition(int k)
{
    return layout_detail::kPositions[static_cast<std::size_t>(k)];
}

// A stored word is X[k] times this.
constexpr double kStoredScale = 1.0 / kLayoutSize;
// No stored word of a real table comes near this (a word is at most the
// table's largest sample in size); tables and states beyond it are refused.
constexpr double kMaxStoredWord = 1e3;

// Stored words from RealFft::Forward's output (natural bin order, unscaled).
// `spectrum` and `words` hold 2048 values each and must not overlap.
void StoreFromForward(const double* spectrum, double* words);

} // namespace wavetable
