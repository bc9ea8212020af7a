// The frequency of every pitch index as an angle per sample at one rate:
// W[i] = 2 pi PitchToFrequency(i) / rate. Immutable once built and shared by
// every user at that rate (see SharedRateTables.h); unlike the resonators'
// table it is not limited below half the rate.
#pragma once

#include <memory>

#include "tuning/Pitch.h"

struct PitchAngleTable {
    explicit PitchAngleTable(double rate);
    double sampleRate;
    double w[kPitchMax + 1];

    // The table of this rate, built on first use (it allocates: call it when
    // the rate is set, not per sample); none for a rate that is not positive
    // and finite.
    static std::shared_ptr<const PitchAngleTable> ForRate(double rate);
};
