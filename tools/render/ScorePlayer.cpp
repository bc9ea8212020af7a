/*
 * Feeds a score to the test host one block at a time. Each call hands over the events whose sample
 * time falls inside the block, fills the host's time info, runs the host and then advances the
 * sample position.
 */
#include "tools/render/ScorePlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tv::render {

ScorePlayer::ScorePlayer(test::TestHost& host, const smf::MidiFile& score, bool transportRunning)
    : mHost(host), mScore(score), mRate(host.SampleRate()), mRunning(transportRunning)
{
}

void ScorePlayer::Process(int frames)
{
    std::vector<test::MidiMessage> due;
    while (mNext < mScore.events.size()) {
        // At 48000 Hz an event at 0.006 s is sample 288; with 256-frame blocks it waits for the
        // second block and goes at offset 32. The scan stops at the first event not yet due, so
        // the events must be in time order.
        const long long at = std::llround(mScore.events[mNext].seconds * mRate);
        if (at >= mPosition + frames)
            break;
        due.push_back({static_cast<std::int32_t>(std::max(0LL, at - mPosition)), mScore.events[mNext].bytes});
        ++mNext;
    }
    if (!due.empty())
        mHost.SendMidi(due);

    // A stopped transport stays where it stopped, at the start.
    const double seconds = mRunning ? static_cast<double>(mPosition) / mRate : 0.0;
    vst::TimeInfo& time = mHost.TimeInfo();
    time.samplePos = seconds * mRate;
    time.sampleRate = mRate;
    time.ppqPos = mScore.QuarterAt(seconds);
    time.tempo = mScore.TempoAt(seconds);
    time.flags = vst::kPpqPosValid | vst::kTempoValid;
    if (mRunning)
        time.flags |= vst::kTransportPlaying | (mPosition == 0 ? vst::kTransportChanged : 0);

    mHost.Process(frames);
    mPosition += frames;
}

} // namespace tv::render
