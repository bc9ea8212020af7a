/*
 * Renders a factory program through a freshly loaded test host per call: it picks the program,
 * optionally holds the output release, feeds the inputs with pink noise or a cached test track,
 * and steps a score player block by block while collecting both outputs. When a key-up time is
 * given, it checks the decay every quarter second and may stop early. InputTrack keeps one track
 * per sample rate behind a mutex, so concurrent renders share it. AddNotes, TimedScore and
 * NoteScore build the single-track, 120 BPM MIDI scores those renders play.
 */
#include "tools/bankmeter/Renders.h"

#include "tools/host/TestHost.h"
#include "tools/host/TestTrack.h"
#include "tools/render/ScorePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

namespace tv::bankmeter {

namespace {

constexpr int kOutRelease = 296; // the host parameter "Out Release"; 1 is HOLD

// Pink noise (white noise through a sum of three one-pole low-passes, falling
// about 3 dB an octave) scaled to `rms`, the same on both channels and in
// every render.
std::vector<float> PinkNoise(std::size_t frames, double rms)
{
    // The raw values stay in double so that the RMS of the whole run is known before anything is
    // scaled.
    std::vector<double> x(frames);
    // A fixed seed makes every call produce the same sequence, so renders of different programs
    // get identical noise.
    std::uint32_t state = 12345u;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    double squares = 0.0;
    for (double& v : x) {
        state = state * 1664525u + 1013904223u;
        // Maps the 32-bit state onto [-1, 1): state / 2^31 lies in [0, 2), and 1 is subtracted.
        const double white = double(state) / 2147483648.0 - 1.0;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        v = b0 + b1 + b2 + white * 0.1848;
        squares += v * v;
    }
    // The factor is the target RMS over the measured RMS, e.g. 0.05 / 0.2 = 0.25. Zero frames or
    // an all-zero run give a factor of 0, so the noise is silent.
    const double scale = frames > 0 && squares > 0.0 ? rms / std::sqrt(squares / double(frames)) : 0.0;
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(x[i] * scale);
    return out;
}

} // namespace

bool Render(const RenderSetup& setup, const RenderRequest& request, Stereo& out, std::string& name, std::string& error)
{
    test::TestHost host;
    if (!host.Load(setup.plugin)) {
        error = host.Error();
        return false;
    }
    host.Open();
    host.SetSampleRate(setup.rate);
    host.SetBlockSize(setup.block);
    // The range check uses the loaded plug-in's program count, and a bad index fails before any
    // processing starts.
    if (request.program < 0 || request.program >= host.NumPrograms()) {
        error = "no program " + std::to_string(request.program);
        return false;
    }
    host.SetProgram(request.program);
    name = host.ProgramName();
    if (request.holdRelease) {
        // The fixed index is checked by name first, so a mismatch fails the render instead of
        // setting some other parameter.
        if (host.ParamName(kOutRelease) != "Out Release") {
            error = "parameter " + std::to_string(kOutRelease) + " is not \"Out Release\"";
            return false;
        }
        host.SetParameter(kOutRelease, 1.0f);
    }
    host.Resume();
    host.StartProcess();

    // Rounded to whole frames, e.g. 2.5 s at 48000 Hz is 120000 frames.
    const auto total = static_cast<std::size_t>(std::llround(request.seconds * setup.rate));
    if (request.noiseInput > 0.0) {
        std::vector<float> noise = PinkNoise(total, request.noiseInput);
        host.SetInput(0, noise);
        host.SetInput(1, std::move(noise));
    } else {
        auto track = InputTrack(setup.rate, request.seconds);
        host.SetInput(0, std::move(track[0]));
        host.SetInput(1, std::move(track[1]));
    }

    render::ScorePlayer player(host, *request.score, request.transport);
    out.left.clear();
    out.right.clear();
    out.left.reserve(total);
    out.right.reserve(total);
    // The first decay check comes one second after key-up. Later checks come every quarter second.
    const auto keyUp = static_cast<std::size_t>(request.quietAfter * setup.rate);
    const auto second = static_cast<std::size_t>(setup.rate);
    std::size_t nextCheck = keyUp + second;
    while (out.Frames() < total) {
        // The last block is shortened so the output never runs past `total`.
        const int n = static_cast<int>(std::min<std::size_t>(setup.block, total - out.Frames()));
        player.Process(n);
        out.left.insert(out.left.end(), host.Output(0).begin(), host.Output(0).begin() + n);
        out.right.insert(out.right.end(), host.Output(1).begin(), host.Output(1).begin() + n);
        if (request.quietAfter > 0.0 && out.Frames() >= nextCheck) {
            nextCheck += second / 4;
            const double decay = DecayTime(out, keyUp, setup.rate, 60.0);
            // Stops once the time since key-up exceeds the 60 dB decay time by more than a second.
            // For a 0.8 s decay, the checks at 1.0, 1.25, 1.5 and 1.75 s pass and the one near 2.0
            // s stops. An infinite decay, meaning still loud at the end, keeps rendering.
            if (std::isfinite(decay) && double(out.Frames() - keyUp) / setup.rate > decay + 1.0)
                break;
        }
    }
    host.StopProcess();
    host.Suspend();
    host.Close();
    return true;
}

std::array<std::vector<float>, 2> InputTrack(double rate, double seconds)
{
    // Static state shared by every caller on any thread, and guarded by the mutex for both lookup
    // and copy.
    static std::mutex lock;
    static std::map<double, std::array<std::vector<float>, 2>> made; // by rate, the longest asked for
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    const std::lock_guard<std::mutex> hold(lock);
    // For a new rate, operator[] creates an empty entry, so the size test below always fills it.
    std::array<std::vector<float>, 2>& track = made[rate];
    if (track[0].size() < frames)
        track = test::TestTrack(rate, seconds); // a longer track starts with a shorter one
    std::array<std::vector<float>, 2> out;
    for (int ch = 0; ch < 2; ++ch)
        out[ch].assign(track[ch].begin(), track[ch].begin() + static_cast<std::ptrdiff_t>(frames));
    return out;
}

smf::MidiFile TimedScore(std::vector<TimedMessage> messages, double length)
{
    constexpr int kTicksPerQuarter = 960;
    // 960 ticks per quarter at 500000 µs per quarter gives 1920 ticks per second, e.g. 0.25 s is
    // tick 480.
    constexpr double kTicksPerSecond = kTicksPerQuarter * 2.0; // 120 BPM
    // A stable sort keeps messages of equal time in order. Messages from `before` stay ahead of
    // the note-ons at 0, and AddNotes' note-ons stay ahead of note-offs added later at the same
    // time.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TimedMessage& a, const TimedMessage& b) { return a.seconds < b.seconds; });
    smf::MidiFile score;
    score.trackCount = 1;
    score.ticksPerQuarter = kTicksPerQuarter;
    score.tempos.push_back({0.0, 0.0, 500000});
    for (TimedMessage& m : messages)
        score.events.push_back(
            {static_cast<std::uint64_t>(std::llround(m.seconds * kTicksPerSecond)), m.seconds, 0, std::move(m.bytes)});
    score.lengthSeconds = length;
    return score;
}

void AddNotes(std::vector<TimedMessage>& out, const std::vector<int>& keys, int velocity, double on, double off)
{
    for (int k : keys)
        out.push_back({on, {0x90, static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(velocity)}});
    for (int k : keys)
        out.push_back({off, {0x80, static_cast<std::uint8_t>(k), 64}});
}

smf::MidiFile NoteScore(const std::vector<int>& keys, int velocity, double hold, const std::vector<Message>& before)
{
    std::vector<TimedMessage> messages;
    for (const Message& m : before)
        messages.push_back({0.0, m});
    AddNotes(messages, keys, velocity, 0.0, hold);
    // The score ends at `hold`, exactly when the note-offs fall.
    return TimedScore(std::move(messages), hold);
}

} // namespace tv::bankmeter
