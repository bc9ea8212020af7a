/*
 * Converts RealFft::Forward's natural-order output into the stored layout: each bin k moves from
 * words 2k and 2k + 1 to 2 StoredPosition(k) and the word after it, and every word is scaled by
 * kStoredScale. The static_asserts pin the transform size and the first positions at compile time.
 */
#include "dsp/WavetableLayout.h"

#include "dsp/RealFft.h"

namespace wavetable {

static_assert(kLayoutSize == RealFft::kSize);
static_assert(StoredPosition(1) == 768 && StoredPosition(2) == 384 && StoredPosition(3) == 704 &&
              StoredPosition(4) == 192 && StoredPosition(5) == 960 && StoredPosition(6) == 352 &&
              StoredPosition(7) == 608 && StoredPosition(8) == 96);

void StoreFromForward(const double* spectrum, double* words)
{
    // RealFft keeps the mean and Nyquist terms in words 0 and 1 as well.
    words[0] = spectrum[0] * kStoredScale;
    words[1] = spectrum[1] * kStoredScale;
    for (int k = 1; k < kLayoutBins; ++k) {
        const int at = 2 * StoredPosition(k);
        words[at] = spectrum[2 * k] * kStoredScale;
        words[at + 1] = spectrum[2 * k + 1] * kStoredScale;
    }
}

} // namespace wavetable
