// The stored wave-table layout worked out independently of the code under
// test: bin positions by the recursive split-radix order, stored words by a
// direct DFT, and a table back from its words by direct synthesis.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace tv::test {

constexpr int kStoredSize = 2048;

// F(i, n): the output that a split-radix complex transform of n points puts
// at position i.
inline int SplitRadixOutput(int i, int n)
{
    if (n <= 2)
        return i;
    const int m = n / 2, q = m / 2;
    if (i < m)
        return 2 * SplitRadixOutput(i, m);
    if (i - m < q)
        return 4 * SplitRadixOutput(i - m, q) + 1;
    return ((4 * SplitRadixOutput(i - m - q, q) - 1) % n + n) % n;
}

// P(k), k = 1..1023: the position i with F(i, 1024) = 1024 - k.
inline int BinPosition(int k)
{
    for (int i = 1; i < kStoredSize / 2; ++i)
        if (SplitRadixOutput(i, kStoredSize / 2) == kStoredSize / 2 - k)
            return i;
    return -1;
}

inline const std::vector<int>& BinPositions()
{
    static const std::vector<int> p = [] {
        std::vector<int> v(kStoredSize / 2, 0);
        for (int k = 1; k < kStoredSize / 2; ++k)
            v[k] = BinPosition(k);
        return v;
    }();
    return p;
}

// cos(2 pi m / 2048) for m = 0..2047.
inline double CosineOf(long m)
{
    static const std::vector<double> c = [] {
        std::vector<double> v(kStoredSize);
        for (int i = 0; i < kStoredSize; ++i)
            v[i] = std::cos(2.0 * std::numbers::pi * i / kStoredSize);
        return v;
    }();
    return c[static_cast<std::size_t>(((m % kStoredSize) + kStoredSize) % kStoredSize)];
}

// Stored words of one table: X[k] / 2048, the mean in word 0, the Nyquist
// term in word 1, bin k's real and imaginary parts at 2 P(k) and 2 P(k) + 1.
inline std::vector<double> StoredWords(const double* table)
{
    std::vector<double> w(kStoredSize, 0.0);
    for (int k = 0; k <= kStoredSize / 2; ++k) {
        long double re = 0.0L, im = 0.0L;
        for (long n = 0; n < kStoredSize; ++n) {
            re += table[n] * CosineOf(k * n);
            im -= table[n] * CosineOf(k * n - kStoredSize / 4); // sin a = cos(a - pi / 2)
        }
        re /= kStoredSize;
        im /= kStoredSize;
        if (k == 0) {
            w[0] = static_cast<double>(re);
        } else if (k == kStoredSize / 2) {
            w[1] = static_cast<double>(re);
        } else {
            w[2 * BinPositions()[k]] = static_cast<double>(re);
            w[2 * BinPositions()[k] + 1] = static_cast<double>(im);
        }
    }
    return w;
}

// x[n] = W0 + W1 (-1)^n + sum over k of 2 (Re_k cos(2 pi k n / 2048) - Im_k sin(2 pi k n / 2048)),
// with bins from `harmonics` on left out.
inline std::vector<double> TableFromWords(const double* words, int harmonics = kStoredSize / 2)
{
    std::vector<double> x(kStoredSize);
    for (long n = 0; n < kStoredSize; ++n) {
        long double v = words[0] + ((n & 1) ? -words[1] : words[1]);
        for (int k = 1; k < harmonics; ++k) {
            const int at = 2 * BinPositions()[k];
            v += 2.0L * (words[at] * CosineOf(k * n) - words[at + 1] * CosineOf(k * n - kStoredSize / 4));
        }
        x[static_cast<std::size_t>(n)] = static_cast<double>(v);
    }
    return x;
}

} // namespace tv::test
