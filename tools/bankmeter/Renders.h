// Renders of a factory program through the built library, each from a fresh
// instance playing a score with the test track (tools/host/TestTrack.h), or
// pink noise, on its input.
#pragma once

#include "tools/bankmeter/Signals.h"
#include "tools/smf/MidiFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tv::bankmeter {

struct RenderSetup {
    std::string plugin;
    double rate = 48000.0;
    int block = 512;
};

struct RenderRequest {
    int program = 0;
    const smf::MidiFile* score = nullptr;
    double seconds = 0.0;     // rendered from the first event
    bool holdRelease = false; // "Out Release" at HOLD: only the modules shape the release
    // When above 0: rendering may stop early once the sound has stayed 60 dB
    // down for a second after this time (the key-up of a single note).
    double quietAfter = 0.0;
    // When above 0: pink noise of this RMS on both inputs in place of the
    // test track, a broadband input such as a voice.
    double noiseInput = 0.0;
    // False: the host's transport stays stopped, so a program's own pattern
    // is silent and only the keys sound.
    bool transport = true;
};

// False with `error` set when the plug-in cannot be loaded or has no such
// program. `name` receives the program's name.
bool Render(const RenderSetup& setup, const RenderRequest& request, Stereo& out, std::string& name, std::string& error);

// The test track's first `seconds` at `rate`, equal to TestTrack(rate,
// seconds): made once per rate (and again when a longer one is asked for) and
// shared by the renders, since making it costs as much as rendering a simple
// program.
std::array<std::vector<float>, 2> InputTrack(double rate, double seconds);

using Message = std::vector<std::uint8_t>;
struct TimedMessage {
    double seconds = 0.0;
    Message bytes;
};

// Note-ons of `keys` at `velocity` at `on` seconds, their note-offs at `off`.
void AddNotes(std::vector<TimedMessage>& out, const std::vector<int>& keys, int velocity, double on, double off);

// A score at 120 BPM of the messages in time order (equal times keep their
// order), `length` seconds long.
smf::MidiFile TimedScore(std::vector<TimedMessage> messages, double length);

// Keys pressed together at `velocity`, held for `hold` seconds, at 120 BPM,
// after the channel messages `before` (controllers, pressure) at time 0.
smf::MidiFile NoteScore(const std::vector<int>& keys, int velocity, double hold,
                        const std::vector<Message>& before = {});

} // namespace tv::bankmeter
