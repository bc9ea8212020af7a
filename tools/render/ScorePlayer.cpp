#include "tools/render/ScorePlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tv::render {

ScorePlayer::ScorePlayer(test::TestHost& host, const smf::MidiFile& score)
    : mHost(host), mScore(score), mRate(host.SampleRate())
{
}

void ScorePlayer::Process(int frames)
{
    std::vector<test::MidiMessage> due;
    while (mNext < mScore.events.size()) {
        const long long at = std::llround(mScore.events[mNext].seconds * mRate);
        if (at >= mPosition + frames)
            break;
        due.push_back({static_cast<std::int32_t>(std::max(0LL, at - mPosition)), mScore.events[mNext].bytes});
        ++mNext;
    }
    if (!due.empty())
        mHost.SendMidi(due);

    const double seconds = static_cast<double>(mPosition) / mRate;
    vst::TimeInfo& time = mHost.TimeInfo();
    time.samplePos = static_cast<double>(mPosition);
    time.sampleRate = mRate;
    time.ppqPos = mScore.QuarterAt(seconds);
    time.tempo = mScore.TempoAt(seconds);
    time.flags =
        vst::kTransportPlaying | vst::kPpqPosValid | vst::kTempoValid | (mPosition == 0 ? vst::kTransportChanged : 0);

    mHost.Process(frames);
    mPosition += frames;
}

} // namespace tv::render
