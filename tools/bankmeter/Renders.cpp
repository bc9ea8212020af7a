#include "tools/bankmeter/Renders.h"

#include "tests/host/TestHost.h"
#include "tests/host/TestTrack.h"
#include "tools/render/ScorePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
    auto track = test::TestTrack(setup.rate, request.seconds);
    host.SetInput(0, std::move(track[0]));
    host.SetInput(1, std::move(track[1]));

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

} // namespace tv::bankmeter
