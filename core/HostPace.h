// How fast the host's process calls come against real time: an audio
// interface asks for one period of audio per period of time, an export asks
// for the next block as soon as the last is done. Told of every process call;
// a clock read and a few multiplications, nothing more.
#pragma once

#include <algorithm>
#include <chrono>

class HostPace {
public:
    using Clock = std::chrono::steady_clock;

    // The time over which the calls are judged, in audio: long beside the
    // few periods a live host may ask for at once (filling its buffers at a
    // start, catching up after a stall).
    static constexpr double kWindowSeconds = 0.1;
    // Faster than twice real time is an export; slower than 1 / 0.8 times
    // real time again live (between the two the judgement stays).
    static constexpr double kUnpacedBelow = 0.5;
    static constexpr double kPacedAbove = 0.8;

    // At the start of each process call; `ownWait`: the time the last call
    // spent waiting for the plug-in's own work (a render's program builds),
    // which says nothing of the host's pace.
    void OnCall(int frames, double sampleRate, Clock::time_point now, Clock::duration ownWait = {})
    {
        if (mLastAudio > 0.0) {
            // Time taken per second of audio since the last call, smoothed
            // with a weight for the interval's share of the window: a pause
            // as long as the window (no export pauses) is live at once.
            const double taken = std::chrono::duration<double>(now - mLastCall - ownWait).count();
            const double ratio = std::clamp(taken / mLastAudio, 0.0, 2.0);
            const double weight = std::min(std::max(mLastAudio, taken) / kWindowSeconds, 1.0);
            mRatio += (ratio - mRatio) * weight;
            if (mRatio < kUnpacedBelow)
                mUnpaced = true;
            else if (mRatio > kPacedAbove)
                mUnpaced = false;
        }
        mLastCall = now;
        mLastAudio = sampleRate > 0.0 && frames > 0 ? frames / sampleRate : 0.0;
    }

    // The calls of late came clearly faster than real time.
    bool Unpaced() const { return mUnpaced; }

private:
    double mRatio = 1.0; // as paced until shown otherwise
    bool mUnpaced = false;
    Clock::time_point mLastCall;
    double mLastAudio = 0.0; // seconds of audio the last call asked for
};
