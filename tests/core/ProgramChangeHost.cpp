/*
 * Helpers shared by the program-change tests. They build the test program states once, load them
 * into fresh instances of the built plug-in, and compare rendered output. Eight oscillator
 * programs differing in wave and pitch come first, then an empty patch and two sample players.
 * NewHost fills those slots, then selects program 0 and starts processing. The scan functions find
 * onsets, peaks and matching runs in the rendered left channel.
 */
#include "tests/core/ProgramChangeHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "modules/faces/OscillatorFace.h"
#include "tests/core/StateTestUtil.h"
#include "tools/host/NoiseSample.h"

namespace tv::test::changes {

// Built once on first use, from one engine whose wave and coarse values are changed between
// serializations. Programs p and p+4 share a wave but differ in pitch.
const std::vector<std::vector<std::uint8_t>>& OscillatorPrograms()
{
    static const std::vector<std::vector<std::uint8_t>> programs = [] {
        Engine maker(kRate, kFrames);
        PrepareVoicePatch(maker, 3);
        maker->RouteSlotToOutputs(0);
        std::vector<std::vector<std::uint8_t>> made;
        for (int p = 0; p < kPrograms; ++p) {
            SetPlain(maker, OscillatorFace::kWave, p % 4); // sine, saw, pulse, triangle
            SetPlain(maker, OscillatorFace::kCoarse, p);
            StateChunk c;
            c.PutChunkHeader();
            maker->SerializeState(c);
            made.push_back(Bytes(c));
        }
        return made;
    }();
    return programs;
}

// The release call's index times the frames per call gives its start: appended at index 10 with
// 256 frames, it starts at 2560. With no keys held and no pedal, an empty call is still appended.
long ReleaseAll(std::vector<ScriptCall>& calls, const std::set<int>& held, bool pedal, int frames)
{
    ScriptCall release;
    for (int key : held)
        release.events.push_back(NoteOff(0, key));
    if (pedal)
        release.events.push_back(SustainPedal(0, false));
    calls.push_back(release);
    return static_cast<long>(calls.size() - 1) * frames;
}

namespace {

// The programs after the oscillators: the empty patch and the sample players.
const std::vector<std::vector<std::uint8_t>>& OtherPrograms()
{
    // Static, so the sample files named by the chunks outlive every host that loads them.
    static const NoiseSample samples[] = {{kRate, 30.0}, {kRate, 30.0}};
    static const std::vector<std::vector<std::uint8_t>> programs = {
        InitProgramChunk(), SamplePlayerChunk(samples[0].Path()), SamplePlayerChunk(samples[1].Path())};
    return programs;
}

} // namespace

// EXPECT rather than ASSERT, since gtest's ASSERT cannot return from a function with a value. The
// rate and block size are set before the chunks, each chunk goes into the program selected just
// before it, and program 0 is selected again before resuming.
std::unique_ptr<TestHost> NewHost(Level level, bool paced, int frames, int periodFrames)
{
    auto host = std::make_unique<TestHost>();
    host->SetProcessLevel(level);
    const char* path = std::getenv("TARNVALE_PLUGIN");
    EXPECT_NE(path, nullptr);
    EXPECT_TRUE(path && host->Load(path)) << host->Error();
    host->Open();
    host->SetSampleRate(kRate);
    host->SetBlockSize(frames);
    const auto& programs = OscillatorPrograms();
    for (int p = 0; p < kPrograms; ++p) {
        host->SetProgram(p);
        EXPECT_EQ(host->SetChunk(programs[static_cast<std::size_t>(p)], true), 1);
    }
    for (std::size_t k = 0; k < OtherPrograms().size(); ++k) {
        host->SetProgram(kSilent + static_cast<int>(k));
        EXPECT_EQ(host->SetChunk(OtherPrograms()[k], true), 1);
    }
    host->SetProgram(0);
    host->Resume();
    host->StartProcess();
    host->SetPaced(paced, periodFrames);
    return host;
}

// A sample counts as sounding above 1e-6. A negative start is clamped to 0.
long Onset(const std::vector<float>& out, long from)
{
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0L)); i < out.size(); ++i)
        if (std::fabs(out[i]) > 1e-6f)
            return static_cast<long>(i);
    return -1;
}

float PeakFrom(const std::vector<float>& out, long from)
{
    float peak = 0.0f;
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0L)); i < out.size(); ++i)
        peak = std::max(peak, std::fabs(out[i]));
    return peak;
}

// Out-of-range or negative starts, such as an onset of -1, give false instead of reading past
// either vector.
bool SameRun(const std::vector<float>& out, long at, const std::vector<float>& ref, long refAt, long n)
{
    if (at < 0 || refAt < 0 || at + n > std::ssize(out) || refAt + n > std::ssize(ref))
        return false;
    return std::equal(out.begin() + at, out.begin() + at + n, ref.begin() + refAt);
}

} // namespace tv::test::changes
