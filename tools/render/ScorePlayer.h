// Plays a timed event list through a loaded instrument block by block, with
// the host's transport at the score's tempo, running from the first block on
// unless told to stay stopped.
#pragma once

#include "tools/host/TestHost.h"
#include "tools/smf/MidiFile.h"

#include <cstddef>

namespace tv::render {

class ScorePlayer {
public:
    // The host is loaded, opened and resumed; its sample rate is the one set.
    ScorePlayer(test::TestHost& host, const smf::MidiFile& score, bool transportRunning = true);

    // Sends the events due within the next `frames` frames, sets the transport
    // and processes them; the host's outputs then hold the block.
    void Process(int frames);

    long long Position() const { return mPosition; }

private:
    test::TestHost& mHost;
    const smf::MidiFile& mScore;
    double mRate;
    bool mRunning;
    long long mPosition = 0;
    std::size_t mNext = 0;
};

} // namespace tv::render
