#include "dsp/OscTables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

#include "dsp/ResidentMemory.h"
#include "dsp/SaturatingCast.h"
#include "dsp/SharedRateTables.h"
#include "dsp/SineTable.h"

namespace osc {

namespace {

constexpr int kN = kTableSize;

// In place: x[k] = sum over j of x[j] e^(2 pi i j k / N), with the real and
// imaginary parts in separate arrays; sine[t] = sin(2 pi t / N).
void InverseTransform(double* re, double* im, const double* sine)
{
    for (int i = 1, j = 0; i < kN; ++i) {
        int bit = kN >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (int len = 2; len <= kN; len <<= 1) {
        const int half = len / 2;
        const int stride = kN / len;
        for (int i = 0; i < kN; i += len) {
            for (int k = 0; k < half; ++k) {
                const int t = k * stride;
                const double wr = sine[(t + kN / 4) & (kN - 1)];
                const double wi = sine[t];
                const int a = i + k;
                const int b = a + half;
                const double vr = re[b] * wr - im[b] * wi;
                const double vi = re[b] * wi + im[b] * wr;
                re[b] = re[a] - vr;
                im[b] = im[a] - vi;
                re[a] += vr;
                im[a] += vi;
            }
        }
    }
}

// Sums of harmonics through one transform per table, so that the build costs
// about a million multiply-adds instead of tens of millions of sines.
void BuildWaveTables(WaveTables& tables)
{
    static_assert(sine::kSize == kN);
    const double* sine = sine::Table();
    std::vector<double> re(kN), im(kN);

    for (int level = 0; level < kLevels; ++level) {
        const int n = kHarmonics[level];

        // Saw: a_1 = 0.5, a_j = 0.5 (0.54 + 0.46 cos((j - 1) (pi / 2) / (n - 1))) / j.
        // The term at half the table size is sin(pi k) = 0 and is left out.
        std::fill(re.begin(), re.end(), 0.0);
        std::fill(im.begin(), im.end(), 0.0);
        re[1] = 0.5;
        for (int j = 2; j <= n && j < kN / 2; ++j)
            re[j] = 0.5 * (0.54 + 0.46 * std::cos((j - 1) * (std::numbers::pi / 2.0) / (n - 1))) / j;
        InverseTransform(re.data(), im.data(), sine);
        std::copy(im.begin(), im.end(), tables.saw[level]);

        // Triangle: odd harmonics j <= n of 0.5 / j^2 cos.
        std::fill(re.begin(), re.end(), 0.0);
        std::fill(im.begin(), im.end(), 0.0);
        for (int j = 1; j <= n && j < kN / 2; j += 2)
            re[j] = 0.5 / (static_cast<double>(j) * j);
        InverseTransform(re.data(), im.data(), sine);
        std::copy(re.begin(), re.end(), tables.triangle[level]);
    }
}

WaveTables gWaveTables;
std::once_flag gWaveTablesBuilt;

std::atomic<std::uint32_t> gNoiseState{1u};

} // namespace

const WaveTables& GetWaveTables()
{
    std::call_once(gWaveTablesBuilt, [] {
        resident::MakeResident(&gWaveTables, sizeof gWaveTables);
        BuildWaveTables(gWaveTables);
    });
    return gWaveTables;
}

IncrementTable::IncrementTable(double rate) : sampleRate(rate)
{
    for (std::int32_t i = 0; i <= kPitchMax; ++i)
        increment[i] = SaturatingInt32(PitchToFrequency(i) * 268435456.0 / rate);
}

int TableLevel(std::int32_t increment)
{
    double h = increment >> 16;
    int level = 0;
    while (h > 1.0) {
        h *= 0.7071067811865476;
        ++level;
    }
    return std::min(level, kTopLevel);
}

std::int32_t StepNoiseState()
{
    std::uint32_t s = gNoiseState.load(std::memory_order_relaxed);
    while (!gNoiseState.compare_exchange_weak(s, NextNoiseState(s), std::memory_order_relaxed)) {
    }
    return static_cast<std::int32_t>(NextNoiseState(s));
}

double PinkFilter::Pink(double w)
{
    b0 = 0.99765 * b0 + 0.099046 * w;
    b1 = 0.963 * b1 + 0.2965164 * w;
    b2 = 0.57 * b2 + 1.0526913 * w;
    return (b0 + b1 + b2 + 0.1848 * w) * 0.25;
}

double PinkFilter::Next(double w, double mix)
{
    const double pink = Pink(w);
    const double m = mix > 1.0 ? 1.0 : (mix > 0.0 ? mix : 0.0);
    return w + (pink - w) * m;
}

} // namespace osc
