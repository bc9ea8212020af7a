/*
 * Keeps one comb filter's delay-line positions while the caller owns the line itself. CombTable
 * supplies the period in samples for each pitch and the line length the lowest frequency needs.
 */
#include "dsp/CombCore.h"

#include <algorithm>
#include <cmath>

CombTable::CombTable(double rate) : sampleRate(rate), lowestIndex(0)
{
    for (std::int32_t i = 0; i <= kPitchMax; ++i) {
        const double f = PitchToFrequency(i);
        period[i] = rate / f;
        // lowestIndex ends one past the last pitch whose frequency is below kLowestFrequency.
        if (kLowestFrequency > f)
            lowestIndex = i + 1;
    }
    lineLength = static_cast<std::int32_t>(std::ceil(rate / kLowestFrequency));
}

void CombCore::SetLength(std::int32_t length)
{
    mLength = length;
    mWrite = mReadA = mReadB = 0;
}

void CombCore::AllocateLine(PooledVector<double>& line) const
{
    line.assign(static_cast<std::size_t>(mLength), 0.0);
}

void CombCore::SetPeriod(double p)
{
    std::int32_t n = static_cast<std::int32_t>(p);
    double fraction = p - n;
    if (n > mLength) {
        n = 0;
        fraction = 0.0;
    }
    // Positions step downward, so index mWrite + n holds the sample written n steps ago. Example:
    // length 100, write 95, p 10.25 give read A 5, read B 6, weights 0.75 and 0.25.
    mReadA = mWrite + n;
    if (mReadA >= mLength)
        mReadA -= mLength;
    mReadB = mReadA + 1;
    if (mReadB >= mLength)
        mReadB -= mLength;
    mWeightA = 1.0 - fraction;
    mWeightB = fraction;
}

void CombCore::WrapPositions()
{
    if (mWrite < 0)
        mWrite = mLength - 1;
    if (mReadA < 0)
        mReadA = mLength - 1;
    if (mReadB < 0)
        mReadB = mLength - 1;
}

double CombCore::Run(PooledVector<double>& line, double u, double feedback, bool positive) const
{
    // The input of p samples ago, linearly interpolated.
    const double d =
        line[static_cast<std::size_t>(mReadB)] * mWeightB + line[static_cast<std::size_t>(mReadA)] * mWeightA;
    const double c = std::clamp(d, -3.0, 3.0);
    // Only the feedback term uses the clamped d. Example: u 1, feedback 0.5, d 4, positive: y = 1
    // + 1.5 + 4 = 6.5, so 3.25 is stored and returned.
    const double y = positive ? u + feedback * c + d : u - feedback * c - d;
    line[static_cast<std::size_t>(mWrite)] = std::isfinite(y) ? 0.5 * y : 0.0;
    return 0.5 * y;
}

void CombCore::StepPositions()
{
    --mWrite;
    --mReadA;
    --mReadB;
}
