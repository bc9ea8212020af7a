// MIDI program changes as a host sends them, through the built library: the
// test programs, the messages and a scripted host's calls.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "tools/host/HostScript.h"
#include "tools/host/TestHost.h"

namespace tv::test::changes {

using Level = TestHost::ProcessLevel;

constexpr double kRate = 48000.0;
constexpr int kMs = 48;      // samples a millisecond, and a control block
constexpr int kPrograms = 8; // the oscillator programs, 0..7
constexpr int kSilent = 8;   // an empty patch
// Two programs playing a 30 s sample each, which take long to build (the
// sample is read and converted).
constexpr int kSlowBuilds[] = {9, 10};
constexpr int kFrames = 256; // the block size unless a test says otherwise

// The states of oscillator voice patches (8 voices, the output envelope
// opening and closing at once), one wave and pitch for each program.
const std::vector<std::vector<std::uint8_t>>& OscillatorPrograms();

// Appends a call releasing every held key (and the pedal); the sample it
// starts at.
long ReleaseAll(std::vector<ScriptCall>& calls, const std::set<int>& held, bool pedal, int frames = kFrames);

// The built library with the test programs in programs 0..10, program 0
// current, resumed, at the given block size; paced, in periods of
// `periodFrames` (0: each call its own).
std::unique_ptr<TestHost> NewHost(Level level, bool paced, int frames = kFrames, int periodFrames = 0);

// Makes the calls (each of `frames`); the left output of all of them.
inline std::vector<float> Play(TestHost& host, const std::vector<ScriptCall>& calls, int frames = kFrames)
{
    return PlayScript(host, calls, frames);
}

// The first sample at or after `from` that sounds, or -1.
long Onset(const std::vector<float>& out, long from);
// The loudest sample from `from` on.
float PeakFrom(const std::vector<float>& out, long from);
// Whether `n` samples of `out` from `at` equal those of `ref` from `refAt`.
bool SameRun(const std::vector<float>& out, long at, const std::vector<float>& ref, long refAt, long n);

} // namespace tv::test::changes
