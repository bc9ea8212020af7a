#include "dsp/LadderCore.h"

#include "dsp/SharedRateTables.h"

LadderTables::LadderTables(double rate) : sampleRate(rate)
{
    const double kmaxSlope = (4.1 - 4.005) / 1500.0;
    for (int i = 0; i <= kPitchMax; ++i) {
        const double f = PitchToFrequency(i);
        w[i] = f * 6.283185307179586 / rate;
        if (f < 500.0)
            k[i] = 4.1;
        else if (f > 2000.0)
            k[i] = 4.005;
        else
            k[i] = 4.1 - (f - 500.0) * kmaxSlope;
    }
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(LadderTables);
