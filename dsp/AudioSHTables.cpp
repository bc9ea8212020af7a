#include "dsp/AudioSHTables.h"

#include <cmath>
#include <numbers>

#include "dsp/ResidentMemory.h"
#include "dsp/SineTable.h"

namespace ash {

namespace {

constexpr double kPi = std::numbers::pi;

// The terms are accumulated in ascending j for every position at once: the
// inner loop runs over the positions, so it vectorises and the order of the
// sum per position stays that of the definition.
void BuildTable(int t, const double* sine, double* w, double* s)
{
    const int n = HarmonicCount(t);
    for (int k = 0; k < kTableSize; ++k) {
        const double sx = sine[k];
        const double cx = sine[(static_cast<std::uint32_t>(k) + sine::kQuarter) & sine::kMask];
        w[k] = 0.5 + 0.5 * sx;
        s[k] = -0.25 - sx / kPi - 2.0 * cx / (kPi * kPi);
    }
    for (int j = 2; j <= n; ++j) {
        const double weight = 0.54 + 0.46 * std::cos((j - 1) * (kPi / 2.0) / (n - 1));
        const double jd = j;
        const std::uint32_t uj = static_cast<std::uint32_t>(j);
        if (j % 2 == 0) {
            const double sinTerm = weight / (jd * kPi);
            for (std::uint32_t k = 0; k < kTableSize; ++k)
                s[k] += sinTerm * sine[(uj * k) & sine::kMask];
            continue;
        }
        const double weightTerm = weight * 0.5 / jd;
        const double sinTerm = -weight / (jd * kPi);
        const double cosTerm = -2.0 * weight / (jd * jd * kPi * kPi);
        for (std::uint32_t k = 0; k < kTableSize; ++k) {
            const std::uint32_t i = (uj * k) & sine::kMask;
            const double sj = sine[i];
            w[k] += weightTerm * sj;
            s[k] += sinTerm * sj + cosTerm * sine[(i + sine::kQuarter) & sine::kMask];
        }
    }
}

struct Built {
    Built()
    {
        resident::MakeResident(&tables, sizeof tables);
        BuildTables(tables);
    }
    SampleHoldTables tables;
};

} // namespace

void BuildTables(SampleHoldTables& tables)
{
    const double* sine = sine::Table();
    for (int t = 0; t < kTables; ++t)
        BuildTable(t, sine, tables.weight[t], tables.shape[t]);
}

const SampleHoldTables& Tables()
{
    // Static storage (about 1.4 MB), built once; concurrent first calls wait
    // for the one build.
    static const Built built;
    return built.tables;
}

int HarmonicCount(int t)
{
    if (t < 0)
        t = 0;
    const std::uint32_t square = 1u << (22 - (t > 21 ? 21 : t));
    std::uint32_t r = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(square)));
    while (r * r > square)
        --r;
    while ((r + 1) * (r + 1) <= square)
        ++r;
    return static_cast<int>(r);
}

int TableForIncrement(std::int32_t increment)
{
    double r = static_cast<std::int16_t>(increment >> 16);
    int t = 0;
    while (r > 1.0 && t < kTables - 1) {
        r *= 0.7071067811865476;
        ++t;
    }
    return t;
}

} // namespace ash
