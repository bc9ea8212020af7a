// The feedback comb: its per-rate table of pitch periods, and the delay of one
// period shared by the channels' lines (a write position and two read
// positions, linearly interpolated) with one sample of a channel through its
// line. The Filter (Comb) module types compose it with their modulation, key
// tracking, drive and clear gate.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/BlockPool.h"
#include "tuning/Pitch.h"

// The period of every pitch index in samples, and the line that holds the
// longest usable one, for one sample rate.
struct CombTable {
    // The lowest pitch the line must hold.
    static constexpr double kLowestFrequency = 16.0;

    explicit CombTable(double rate);
    double sampleRate;
    std::int32_t lowestIndex; // first pitch index at or above the lowest frequency
    std::int32_t lineLength;  // ceil(rate / lowest frequency)
    double period[kPitchMax + 1];
};

class CombCore {
public:
    // Lines of `length` samples; every position back at the start.
    void SetLength(std::int32_t length);
    // A line of the current length, zeroed (allocates: set-up only).
    void AllocateLine(PooledVector<double>& line) const;
    // The delay of a period of p samples behind the write position; one
    // longer than the line reads the write position itself.
    void SetPeriod(double p);

    // Before a sample: positions below 0 wrap to the line's end.
    void WrapPositions();
    // One sample u through a line at the current positions, with the
    // feedback share of the clipped delayed value added (positive) or
    // subtracted (inverted) along with the delayed value; half the result is
    // written (a non-finite one as 0, so the comb recovers) and returned.
    double Run(PooledVector<double>& line, double u, double feedback, bool positive) const;
    // After a sample: every position one place down.
    void StepPositions();

private:
    std::int32_t mLength = 1;
    std::int32_t mWrite = 0, mReadA = 0, mReadB = 0;
    double mWeightA = 0.0, mWeightB = 0.0; // read before the first period is set
};
