// Twenty tempo gates, one per musical division, driven by the host's tempo
// and song position.
#pragma once

#include "core/Constants.h"

struct ITimeInfo;

class TempoClock {
public:
    static const double kDivisionBeats[kNumTempoDivisions];
    static const char* const kDivisionNames[kNumTempoDivisions];

    explicit TempoClock(double sampleRate);

    void SetSampleRate(double sr) { mSampleRate = sr; }
    void SetTempo(const ITimeInfo& info);
    void Restart();
    void Tick();
    // One sample of song position.
    void CountSample() { CountSamples(1); }
    // n samples of song position, as n CountSample calls: for a chunk of
    // samples in which nothing reads the clock (the modules read it only at
    // control ticks). The counter's additions are the same; a division whose
    // next tick lies beyond the chunk's last count only counts down.
    void CountSamples(int n)
    {
        const double start = mSampleCounter;
        for (int j = 0; j < n; ++j)
            mSampleCounter += 1.0;
        for (int k = 0; k < kNumTempoDivisions; ++k) {
            if (mSampleCounter < mNextTick[k]) { // the counts only grow: no tick in the chunk
                if (mCountdown[k] > 0)
                    mCountdown[k] = mCountdown[k] > n ? mCountdown[k] - n : 0;
                continue;
            }
            double counter = start;
            for (int j = 0; j < n; ++j) {
                counter += 1.0;
                if (mCountdown[k] > 0)
                    --mCountdown[k];
                if (counter >= mNextTick[k]) {
                    mNextTick[k] = counter + mPeriod[k];
                    mCountdown[k] = mReload[k];
                }
            }
        }
    }

    const double* GateAddress(int i) const { return (i >= 0 && i < kNumTempoDivisions) ? &mGate[i] : nullptr; }
    double Gate(int i) const { return mGate[i]; }
    double SampleCounter() const { return mSampleCounter; }
    double SamplesPerBeat() const { return mSamplesPerBeat; }
    double Period(int i) const { return mPeriod[i]; }
    int Reload(int i) const { return mReload[i]; }
    // Samples left until division i next ticks (its reload value just after a tick).
    int Countdown(int i) const { return mCountdown[i]; }
    double SampleRate() const { return mSampleRate; }

private:
    int mReload[kNumTempoDivisions] = {};
    int mCountdown[kNumTempoDivisions] = {};
    double mGate[kNumTempoDivisions] = {};
    int mPrevCountdown[kNumTempoDivisions] = {};
    double mNextTick[kNumTempoDivisions] = {};
    double mPeriod[kNumTempoDivisions] = {};
    double mSampleCounter = 0.0;
    double mSampleRate;
    double mSamplesPerBeat = 0.0;
    double mLastPpq = 0.0;
    bool mHasLastPpq = false;
};
