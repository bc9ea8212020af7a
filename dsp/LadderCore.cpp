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

void LadderCore::SetCoefficients(double w, double kmax, double r)
{
    const double h = 1.0 / (w + 2.0);
    const double d = 2.0 * std::fabs(r - 0.5);
    mK = kmax * r;
    mC6 = 2.0 - d * d;
    mC2 = (w - 2.0) * h;
    switch (mResponse) {
    case kLowPass:
    default:
        mC0 = w * h;
        mC3 = mC0 * mC0 * mC0 * mC0;
        mC5 = 1.0 / (1.0 + mK * mC3);
        break;
    case kHighPass:
        mC0 = 2.0 * h;
        mC3 = mC0 * mC0 * mC0 * mC0;
        mC5 = 1.0 / (1.0 + mK * mC3);
        break;
    case kBandPass:
        mC0 = w * h;
        mC1 = 2.0 * h;
        mC3 = (mC1 * mC0) * (mC1 * mC0);
        mC5 = 1.0 / (1.0 - mK * mC3);
        break;
    case kAllPass:
        mK = r;
        mC6 = 1.0;
        mC3 = mC2 * mC2 * mC2 * mC2;
        mC5 = 1.0 / (1.0 + r * mC3);
        break;
    }
    mC0Squared = mC0 * mC0;
    mC0Cubed = mC0Squared * mC0;
    mNoFeedback = mK == 0.0;
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(LadderTables);
