// Whether the host's process calls keep real-time pace: an audio interface
// asks for one period of audio per period of time, an export asks for the
// next block as soon as the last is done, now and then pausing (a busy disk,
// a busy machine). Only a sustained run of calls at real-time pace shows a
// live host; a pause alone never does, nor does a new instance's first call.
// Told of every process call; a clock read and a few additions, nothing more.
#pragma once

#include <algorithm>
#include <chrono>

class HostPace {
public:
    using Clock = std::chrono::steady_clock;

    // The audio a run of paced calls must cover before the host counts as
    // live: long beside the few periods a live host may ask for at once.
    static constexpr double kLiveAfterSeconds = 0.25;
    // A call is paced when it comes at least this share of the last call's
    // audio after it. A live host's calls jitter around their period; a late
    // call may excuse the early one after it, never more.
    static constexpr double kPacedShare = 0.6;
    // Over the run, time and audio agree within this share (a host rendering
    // at 1.5 times real time calls each block at 0.67 of its audio: paced call
    // by call, not live).
    static constexpr double kRunShare = 0.85;

    // At the start of each process call; `ownWait`: the time the last call
    // spent waiting for the plug-in's own work (a render's program builds),
    // which says nothing of the host's pace.
    void OnCall(int frames, double sampleRate, Clock::time_point now, Clock::duration ownWait = {})
    {
        if (mLastAudio > 0.0) {
            const double taken = std::max(std::chrono::duration<double>(now - mLastCall - ownWait).count(), 0.0);
            const double excused = taken + mSlack;
            if (excused >= kPacedShare * mLastAudio) {
                mSlack = std::clamp(excused - mLastAudio, 0.0, mLastAudio);
                // Sums over about the last kLiveAfterSeconds of audio; a pause
                // counts as a call twice as late, no more.
                const double keep = std::max(0.0, 1.0 - mLastAudio / kLiveAfterSeconds);
                mRunAudio = mRunAudio * keep + mLastAudio;
                mRunTaken = mRunTaken * keep + std::min(taken, 2.0 * mLastAudio);
                mRunLength += mLastAudio;
            } else {
                mSlack = 0.0;
                mRunAudio = 0.0;
                mRunTaken = 0.0;
                mRunLength = 0.0;
            }
        }
        mLastCall = now;
        mLastAudio = sampleRate > 0.0 && frames > 0 ? frames / sampleRate : 0.0;
    }

    // The calls of late have kept real-time pace.
    bool Live() const { return mRunLength >= kLiveAfterSeconds - 1e-9 && mRunTaken >= kRunShare * mRunAudio; }

private:
    Clock::time_point mLastCall;
    double mLastAudio = 0.0; // seconds of audio the last call asked for
    double mSlack = 0.0;     // how late the last call came, to excuse an early one
    double mRunLength = 0.0; // seconds of audio in the run of paced calls
    // The run's recent audio and the time its calls took.
    double mRunAudio = 0.0;
    double mRunTaken = 0.0;
};
