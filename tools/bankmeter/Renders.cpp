#include "tools/bankmeter/Renders.h"

#include "tests/host/TestHost.h"
#include "tools/render/ScorePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tv::bankmeter {

namespace {

constexpr int kOutRelease = 296; // the host parameter "Out Release"; 1 is HOLD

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
    if (request.program < 0 || request.program >= host.NumPrograms()) {
        error = "no program " + std::to_string(request.program);
        return false;
    }
    host.SetProgram(request.program);
    name = host.ProgramName();
    if (request.holdRelease) {
        if (host.ParamName(kOutRelease) != "Out Release") {
            error = "parameter " + std::to_string(kOutRelease) + " is not \"Out Release\"";
            return false;
        }
        host.SetParameter(kOutRelease, 1.0f);
    }
    host.Resume();
    host.StartProcess();

    const auto total = static_cast<std::size_t>(std::llround(request.seconds * setup.rate));
    Stereo track = TrackSignal(setup.rate, request.seconds);
    host.SetInput(0, std::move(track.left));
    host.SetInput(1, std::move(track.right));

    render::ScorePlayer player(host, *request.score);
    out.left.clear();
    out.right.clear();
    out.left.reserve(total);
    out.right.reserve(total);
    const auto keyUp = static_cast<std::size_t>(request.quietAfter * setup.rate);
    const auto second = static_cast<std::size_t>(setup.rate);
    std::size_t nextCheck = keyUp + second;
    while (out.Frames() < total) {
        const int n = static_cast<int>(std::min<std::size_t>(setup.block, total - out.Frames()));
        player.Process(n);
        out.left.insert(out.left.end(), host.Output(0).begin(), host.Output(0).begin() + n);
        out.right.insert(out.right.end(), host.Output(1).begin(), host.Output(1).begin() + n);
        if (request.quietAfter > 0.0 && out.Frames() >= nextCheck) {
            nextCheck += second / 4;
            const double decay = DecayTime(out, keyUp, setup.rate, 60.0);
            if (std::isfinite(decay) && double(out.Frames() - keyUp) / setup.rate > decay + 1.0)
                break;
        }
    }
    host.StopProcess();
    host.Suspend();
    host.Close();
    return true;
}

smf::MidiFile NoteScore(const std::vector<int>& keys, int velocity, double hold)
{
    smf::MidiFile score;
    score.trackCount = 1;
    score.ticksPerQuarter = 960;
    score.tempos.push_back({0.0, 0.0, 500000});
    for (int k : keys)
        score.events.push_back({0, 0.0, 0, {0x90, static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(velocity)}});
    for (int k : keys)
        score.events.push_back({1920, hold, 0, {0x80, static_cast<std::uint8_t>(k), 64}});
    score.lengthSeconds = hold;
    return score;
}

Stereo TrackSignal(double rate, double seconds)
{
    constexpr double kPi = std::numbers::pi;
    constexpr double kEighth = 0.25;                        // seconds at 120 BPM
    constexpr double kRoots[] = {55.0, 43.65, 65.41, 49.0}; // A1 F1 C2 G1, a bar each
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    Stereo s;
    s.left.resize(frames);
    s.right.resize(frames);
    std::uint32_t noise = 22222;
    double lastWhite = 0.0;
    double bassPhase = 0.0;
    // A DC blocker (a one-pole high-pass near 8 Hz): the decaying kick is not
    // centred, and a program is not to blame for an offset on its input.
    double blockIn = 0.0, blockOut = 0.0;
    const double pole = 1.0 - 2.0 * kPi * 8.0 / rate;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const auto eighth = static_cast<long long>(t / kEighth);
        const double inEighth = t - double(eighth) * kEighth;
        const double root = kRoots[(eighth / 8) % 4];
        bassPhase += root / rate;
        bassPhase -= std::floor(bassPhase);
        const double bass = 0.19 * (2.0 * bassPhase - 1.0) * std::exp(-inEighth / 0.09);
        double kick = 0.0;
        if (eighth % 2 == 0) {
            const double f = 50.0 + 100.0 * std::exp(-inEighth / 0.03);
            kick = 0.53 * std::sin(2.0 * kPi * f * inEighth) * std::exp(-inEighth / 0.12);
        }
        noise = noise * 1664525u + 1013904223u;
        const double white = double(noise) / 2147483648.0 - 1.0;
        const double hat = eighth % 2 == 1 ? 0.14 * (white - lastWhite) * std::exp(-inEighth / 0.025) : 0.0;
        lastWhite = white;
        const double low = bass + kick;
        blockOut = low - blockIn + pole * blockOut;
        blockIn = low;
        s.left[i] = static_cast<float>(blockOut + 0.7 * hat);
        s.right[i] = static_cast<float>(blockOut + hat);
    }
    return s;
}

} // namespace tv::bankmeter
