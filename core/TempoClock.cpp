/*
 * Runs a tempo-synced clock for twenty note divisions, from 4/1 down to 1/64. SetTempo turns the
 * host tempo into each division's period in samples and puts the next tick on that period's grid.
 * Restart reloads the countdowns, and Tick turns a countdown that rose into a one-call gate.
 */
#include "core/TempoClock.h"

#include <cmath>

#include "framework/IPlugBase.h"

const double TempoClock::kDivisionBeats[kNumTempoDivisions] = {
    16.0, 12.0,      8.0, 6.0,   4.0,       3.0,  2.0,    1.5,       4.0 / 3.0, 1.0,
    0.75, 2.0 / 3.0, 0.5, 0.375, 1.0 / 3.0, 0.25, 0.1875, 1.0 / 6.0, 0.125,     0.0625,
};

const char* const TempoClock::kDivisionNames[kNumTempoDivisions] = {
    "4/1",  "2/1.", "2/1", "1/1.",  "1/1",  "1/2.", "1/2",   "1/4.",  "1/2T", "1/4",
    "1/8.", "1/4T", "1/8", "1/16.", "1/8T", "1/16", "1/32.", "1/16T", "1/32", "1/64",
};

TempoClock::TempoClock(double sampleRate) : mSampleRate(sampleRate) {}

void TempoClock::SetTempo(const ITimeInfo& info)
{
    // Tempo is rounded to 0.001 bpm. Zero, negative or NaN falls back to 120.
    double bpm = std::round(info.tempo * 1000.0) * 0.001;
    if (!(bpm > 0.0))
        bpm = 120.0;
    // At 120 bpm and 44100 Hz a beat is 22050 samples, so 1/8 (0.5 beats) is 11025.
    mSamplesPerBeat = 60.0 / bpm * mSampleRate;
    for (int k = 0; k < kNumTempoDivisions; ++k) {
        mPeriod[k] = mSamplesPerBeat * kDivisionBeats[k];
        const double r = std::floor(mPeriod[k] + 0.5);
        mReload[k] = r > 2147483647.0 ? 2147483647 : static_cast<int>(r);
    }
    mSampleCounter = info.samplePos >= 0.0 ? info.ppqPos * mSamplesPerBeat : info.samplePos;
    if (!mHasLastPpq || info.ppqPos != mLastPpq) {
        // The host position went backwards, so counting starts over.
        if (mHasLastPpq && mLastPpq > info.ppqPos) {
            mSampleCounter = 0.0;
            for (int k = 0; k < kNumTempoDivisions; ++k)
                mCountdown[k] = mReload[k];
        }
        for (int k = 0; k < kNumTempoDivisions; ++k) {
            // This is the first grid point at or after the counter: 30000 with period 22050 gives
            // 44100.
            double next = std::floor(mSampleCounter / mPeriod[k]) * mPeriod[k];
            if (next < mSampleCounter)
                next += mPeriod[k];
            mNextTick[k] = next;
        }
    }
    mLastPpq = info.ppqPos;
    mHasLastPpq = true;
}

void TempoClock::Restart()
{
    mSampleCounter = 0.0;
    for (int k = 0; k < kNumTempoDivisions; ++k)
        mCountdown[k] = mReload[k];
}

void TempoClock::Tick()
{
    if (mSampleCounter < 0.0)
        return;
    for (int k = 0; k < kNumTempoDivisions; ++k) {
        // The gate is 1 only on the call after a countdown rose, as after a reload.
        mGate[k] = mPrevCountdown[k] < mCountdown[k] ? 1.0 : 0.0;
        mPrevCountdown[k] = mCountdown[k];
    }
}
