// MIDI program changes as a host sends them, through the built library:
// offline (a render) each acts at its own sample and two renders are equal;
// live a note behind a burst of changes sounds within 20 ms, and a storm of
// changes leaves nothing sounding once every key is released.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/HostPace.h"
#include "core/ProgramWorker.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscillatorFace.h"
#include "tests/core/EngineFixture.h"
#include "tests/core/StateTestUtil.h"
#include "tools/host/TestHost.h"

namespace {

using tv::test::MidiMessage;
using tv::test::TestHost;
using Level = TestHost::ProcessLevel;

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;
constexpr int kMs = 48; // samples a millisecond, and a control block
constexpr int kPrograms = 8;

// The states of oscillator voice patches (8 voices, the output envelope
// opening and closing at once), one wave and pitch for each program.
std::vector<std::vector<std::uint8_t>> OscillatorPrograms()
{
    tv::test::Engine maker(kRate, kFrames);
    tv::test::PrepareVoicePatch(maker, 3);
    maker->RouteSlotToOutputs(0);
    std::vector<std::vector<std::uint8_t>> programs;
    for (int p = 0; p < kPrograms; ++p) {
        tv::test::SetPlain(maker, OscillatorFace::kWave, p % 4); // sine, saw, pulse, triangle
        tv::test::SetPlain(maker, OscillatorFace::kCoarse, p);
        StateChunk c;
        c.PutChunkHeader();
        maker->SerializeState(c);
        programs.push_back(tv::test::Bytes(c));
    }
    return programs;
}

MidiMessage Change(int delta, int program)
{
    return {delta, {0xC0, static_cast<std::uint8_t>(program)}};
}
MidiMessage On(int delta, int key)
{
    return {delta, {0x90, static_cast<std::uint8_t>(key), 100}};
}
MidiMessage Off(int delta, int key)
{
    return {delta, {0x80, static_cast<std::uint8_t>(key), 0}};
}
MidiMessage Pedal(int delta, bool down)
{
    return {delta, {0xB0, 64, static_cast<std::uint8_t>(down ? 127 : 0)}};
}

// One process call: the program the host sets before it (effSetProgram,
// -1: none) and its events.
struct Call {
    int program = -1;
    std::vector<MidiMessage> events;
};

// A call's events in the order of their offsets, as a host sends them.
void SortByDelta(std::vector<MidiMessage>& events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiMessage& a, const MidiMessage& b) { return a.delta < b.delta; });
}

// Appends a call releasing every held key (and the pedal); the sample it
// starts at.
long ReleaseAll(std::vector<Call>& calls, const std::set<int>& held, bool pedal)
{
    Call release;
    for (int key : held)
        release.events.push_back(Off(0, key));
    if (pedal)
        release.events.push_back(Pedal(0, false));
    calls.push_back(release);
    return static_cast<long>(calls.size() - 1) * kFrames;
}

class ProgramChanges : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sPrograms = OscillatorPrograms(); }

    // The built library with the test programs in programs 0..7, program 0
    // current.
    std::unique_ptr<TestHost> NewHost(Level level, bool paced)
    {
        auto host = std::make_unique<TestHost>();
        host->SetProcessLevel(level);
        const char* path = std::getenv("TARNVALE_PLUGIN");
        EXPECT_NE(path, nullptr);
        EXPECT_TRUE(path && host->Load(path)) << host->Error();
        host->Open();
        host->SetSampleRate(kRate);
        host->SetBlockSize(kFrames);
        for (int p = 0; p < kPrograms; ++p) {
            host->SetProgram(p);
            EXPECT_EQ(host->SetChunk(sPrograms[static_cast<std::size_t>(p)], true), 1);
        }
        host->SetProgram(0);
        host->Resume();
        host->StartProcess();
        host->SetPaced(paced);
        return host;
    }

    // Runs the calls; the left output of all of them.
    static std::vector<float> Run(TestHost& host, const std::vector<Call>& calls)
    {
        std::vector<float> out;
        for (const Call& c : calls) {
            if (c.program >= 0)
                host.SetProgram(c.program);
            if (!c.events.empty())
                host.SendMidi(c.events);
            host.Process(kFrames);
            out.insert(out.end(), host.Output(0).begin(), host.Output(0).end());
        }
        return out;
    }

    // The first sample at or after `from` that sounds, or -1.
    static long Onset(const std::vector<float>& out, long from)
    {
        for (std::size_t i = static_cast<std::size_t>(from); i < out.size(); ++i)
            if (std::fabs(out[i]) > 1e-6f)
                return static_cast<long>(i);
        return -1;
    }

    // The loudest sample from `from` on.
    static float PeakFrom(const std::vector<float>& out, long from)
    {
        float peak = 0.0f;
        for (std::size_t i = static_cast<std::size_t>(std::max(from, 0L)); i < out.size(); ++i)
            peak = std::max(peak, std::fabs(out[i]));
        return peak;
    }

    static inline std::vector<std::vector<std::uint8_t>> sPrograms;
    tv::test::TempHome home;
};

// A render's changes, each with notes after it: a note a few samples after a
// change in one block, a note at the change's own offset, a burst of 40
// changes before a note, a change and a note rounded to a later block start;
// the calls before them give a host that answers 0 time to show its pace.
// With the changes replaced by the host setting each program before the call
// that holds them, the render is the same, sample for sample.
std::vector<Call> ChangesAndNotes(bool asMidi)
{
    std::vector<Call> calls(150);
    const auto change = [&](int call, std::vector<MidiMessage> changes, std::vector<MidiMessage> rest) {
        Call& c = calls[static_cast<std::size_t>(call)];
        if (asMidi)
            c.events = changes;
        else
            c.program = changes.back().bytes[1];
        c.events.insert(c.events.end(), rest.begin(), rest.end());
    };
    change(60, {Change(37, 1)}, {On(47, 60)});
    calls[70].events = {Off(5, 60)};
    change(80, {Change(100, 2)}, {On(100, 64)});
    calls[90].events = {Off(0, 64)};
    std::vector<MidiMessage> burst;
    for (int k = 0; k < 40; ++k)
        burst.push_back(Change(k, 3 + k % 5)); // the last to program 7
    change(100, burst, {On(200, 67), On(201, 71)});
    calls[110].events = {Off(250, 67), Off(250, 71)};
    change(120, {Change(250, 5)}, {On(255, 72)});
    calls[130].events = {Off(100, 72)};
    return calls;
}

TEST_F(ProgramChanges, OfflineEachActsAtItsOwnSampleAndRendersAreEqual)
{
    const std::vector<Call> script = ChangesAndNotes(true);
    std::unique_ptr<TestHost> reference = NewHost(Level::kOffline, false);
    const std::vector<float> expected = Run(*reference, ChangesAndNotes(false));
    ASSERT_GT(Onset(expected, 60 * kFrames), 0) << "the notes sound";

    struct Case {
        const char* what;
        Level level;
    };
    for (const Case& c : {Case{"the host answers 4 (offline)", Level::kOffline},
                          Case{"the host answers 0, its calls unpaced", Level::kUnknown}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TestHost> first = NewHost(c.level, false);
        const std::vector<float> one = Run(*first, script);
        std::unique_ptr<TestHost> second = NewHost(c.level, false);
        const std::vector<float> two = Run(*second, script);
        EXPECT_TRUE(one == two) << "two renders differ";
        ASSERT_EQ(one.size(), expected.size());
        const auto differ = std::mismatch(one.begin(), one.end(), expected.begin()).first - one.begin();
        EXPECT_EQ(differ, std::ssize(one))
            << "first difference at call " << differ / kFrames << ", offset " << differ % kFrames;
        EXPECT_EQ(first->GetProgram(), 5);
    }
}

// Live, paced as an audio interface asks: 8 to 128 changes in one call (a
// program knob swept) before a note; the note sounds within 20 ms of where
// it would without them, and the last change becomes current.
TEST_F(ProgramChanges, LiveANoteBehindABurstOfChangesSoundsWithin20Ms)
{
    // Each burst 40 calls after the last, its note released 30 calls later.
    constexpr int kFirst = 10, kApart = 40, kNoteOffset = 210;
    const int bursts[] = {8, 32, 64, 128};
    std::vector<Call> plain(kFirst + 4 * kApart);
    for (int b = 0; b < 4; ++b) {
        plain[static_cast<std::size_t>(kFirst + b * kApart)].events = {On(kNoteOffset, 60)};
        plain[static_cast<std::size_t>(kFirst + b * kApart + 30)].events = {Off(0, 60)};
    }
    std::vector<Call> changes = plain;
    std::vector<int> last;
    for (int b = 0; b < 4; ++b) {
        std::vector<MidiMessage>& events = changes[static_cast<std::size_t>(kFirst + b * kApart)].events;
        events.clear();
        for (int k = 0; k < bursts[b]; ++k)
            events.push_back(Change(k * 200 / bursts[b], 1 + (k + b) % (kPrograms - 1)));
        last.push_back(events.back().bytes[1]);
        events.push_back(On(kNoteOffset, 60));
    }
    std::unique_ptr<TestHost> reference = NewHost(Level::kLive, false);
    const std::vector<float> expected = Run(*reference, plain);
    std::unique_ptr<TestHost> host = NewHost(Level::kLive, true);
    std::vector<int> current;
    std::vector<float> out;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const std::vector<float> call = Run(*host, {changes[i]});
        out.insert(out.end(), call.begin(), call.end());
        if (i >= kFirst && (i - kFirst) % kApart == kApart - 1) { // before the next burst
            // On a slow machine the build may take longer: calls of whole
            // control blocks keep the next burst's place among them.
            const int wanted = last[current.size()];
            for (int more = 0; more < 300 && host->GetProgram() != wanted; ++more)
                host->Process(16 * kMs);
            current.push_back(host->GetProgram());
        }
    }
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(testing::Message() << bursts[b] << " changes");
        const long from = static_cast<long>(kFirst + b * kApart) * kFrames;
        const long on = Onset(expected, from);
        const long onset = Onset(out, from);
        ASSERT_GE(on, from);
        ASSERT_GE(onset, on - 1) << "the note sounds";
        EXPECT_LE(onset - on, 20 * kMs) << (onset - on) / double(kMs) << " ms late";
        EXPECT_EQ(current[static_cast<std::size_t>(b)], last[static_cast<std::size_t>(b)]) << "the last is current";
    }
}

// Changes about 330 a second with notes and the pedal among them, paced;
// then every key and the pedal released: nothing sounds 100 ms later. Among
// them a note and its release behind 200 changes in one control block. A
// single change afterwards becomes current without the storm's changes
// going before it.
TEST_F(ProgramChanges, LiveAStormLeavesNothingSoundingAndNothingQueuedBehindIt)
{
    struct Case {
        const char* what;
        int calls;
    };
    for (const Case& c :
         {Case{"1 s of changes, notes and the pedal", 190}, Case{"a note and its release behind 200 changes", 1}}) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(7);
        std::vector<Call> calls(5);
        std::set<int> held;
        for (int call = 0; call < c.calls; ++call) {
            Call k;
            if (c.calls == 1) {
                for (int i = 0; i < 200; ++i)
                    k.events.push_back(Change(10, i % kPrograms));
                k.events.push_back(On(10, 60));
                k.events.push_back(Off(10, 60));
            } else {
                for (int i = 0; i < 2; ++i)
                    k.events.push_back(
                        Change(static_cast<int>(random() % kFrames), static_cast<int>(random() % kPrograms)));
                const int key = 48 + static_cast<int>(random() % 24);
                if (held.count(key) != 0) {
                    k.events.push_back(Off(static_cast<int>(random() % kFrames), key));
                    held.erase(key);
                } else {
                    k.events.push_back(On(static_cast<int>(random() % kFrames), key));
                    held.insert(key);
                }
                if (call % 20 == 0)
                    k.events.push_back(Pedal(static_cast<int>(random() % kFrames), call % 40 == 0));
            }
            SortByDelta(k.events);
            calls.push_back(k);
        }
        const long released = ReleaseAll(calls, held, true);
        calls.resize(calls.size() + 40); // 213 ms

        std::unique_ptr<TestHost> host = NewHost(Level::kLive, true);
        const std::vector<float> out = Run(*host, calls);
        EXPECT_EQ(PeakFrom(out, released + 100 * kMs), 0.0f);

        // Not behind the storm's changes: at most the last of them becomes
        // current first (it may have been built before this one came).
        std::vector<int> current = {host->GetProgram()};
        host->SendMidi({Change(0, 3)});
        for (int call = 0; call < 1000 && current.back() != 3; ++call) {
            host->Process(kFrames);
            if (host->GetProgram() != current.back())
                current.push_back(host->GetProgram());
        }
        EXPECT_EQ(current.back(), 3);
        EXPECT_LE(current.size(), 3u) << "programs current on the way: " << testing::PrintToString(current);
    }
}

// Offline, a storm of changes among random notes renders the same twice and
// leaves nothing sounding after the last release.
TEST_F(ProgramChanges, OfflineAStormRendersTheSameTwiceAndLeavesNothingSounding)
{
    std::mt19937 random(11);
    std::vector<Call> calls(3);
    std::set<int> held;
    for (int call = 0; call < 60; ++call) {
        Call k;
        for (int i = 0; i < 2; ++i) {
            const int delta = static_cast<int>(random() % kFrames);
            const int key = 48 + static_cast<int>(random() % 24);
            k.events.push_back(Change(delta, static_cast<int>(random() % kPrograms)));
            k.events.push_back(held.count(key) ? Off(delta, key) : On(delta, key));
            if (!held.erase(key))
                held.insert(key);
        }
        SortByDelta(k.events);
        calls.push_back(k);
    }
    const long released = ReleaseAll(calls, held, false);
    calls.resize(calls.size() + 20);

    std::unique_ptr<TestHost> first = NewHost(Level::kOffline, false);
    const std::vector<float> one = Run(*first, calls);
    std::unique_ptr<TestHost> second = NewHost(Level::kOffline, false);
    const std::vector<float> two = Run(*second, calls);
    EXPECT_TRUE(one == two) << "two renders differ";
    EXPECT_GT(PeakFrom(one, 0), 0.01f) << "the notes sound";
    EXPECT_EQ(PeakFrom(one, released + 2 * kMs), 0.0f);
}

// How the pace of a host's calls reads: calls of 256 frames at 48 kHz (5.33
// ms of audio) a given time apart, of which the plug-in itself spent `own`
// waiting for its builds.
TEST(HostPace, TellsARenderFromLivePlaying)
{
    struct Step {
        int calls;
        double apartMs, ownMs;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool unpaced;
    };
    const Case cases[] = {
        {"an audio interface", {{200, 5.33, 0.0}}, false},
        {"an export, 0.1 s of audio", {{19, 0.1, 0.0}}, true},
        {"an export, its first 50 ms", {{9, 0.1, 0.0}}, false},
        {"a live host filling its buffers at the start", {{4, 0.0, 0.0}, {200, 5.33, 0.0}}, false},
        {"an export waiting for the plug-in's builds", {{40, 0.1, 0.0}, {40, 50.0, 49.9}}, true},
        {"an export, then live playing", {{40, 0.1, 0.0}, {40, 5.33, 0.0}}, false},
        {"an export, paused, live", {{40, 0.1, 0.0}, {1, 2000.0, 0.0}, {10, 5.33, 0.0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostPace pace;
        HostPace::Clock::time_point now{};
        HostPace::Clock::duration own{};
        for (const Step& s : c.steps)
            for (int k = 0; k < s.calls; ++k) {
                pace.OnCall(kFrames, kRate, now, own);
                const auto ms = [](double m) {
                    return std::chrono::duration_cast<HostPace::Clock::duration>(
                        std::chrono::duration<double, std::milli>(m));
                };
                now += ms(s.apartMs);
                own = ms(s.ownMs);
            }
        EXPECT_EQ(pace.Unpaced(), c.unpaced);
    }
}

// The worker frees every result given back, however many come at once (the
// leak checker of the sanitizer builds finds any it drops; elsewhere the
// heap shows them).
TEST(ProgramWorker, FreesEveryResultGivenBack)
{
    tv::test::Engine e(kRate, kFrames);
    const PatchSnapshot snapshot = e->Snapshot();
    std::vector<ProgramWorker::Result*> results;
    results.reserve(60); // more than the worker could have kept before
    const auto heap = [] { return static_cast<double>(mallinfo2().uordblks); };
    const double start = heap();
    for (int i = 0; i < 60; ++i) {
        results.push_back(new ProgramWorker::Result);
        results.back()->patch = std::make_unique<Patch>(e.Plug(), snapshot);
    }
    const double made = heap() - start;
    {
        ProgramWorker worker(e.Plug());
        for (ProgramWorker::Result* r : results) // faster than the worker looks
            worker.Retire(r);
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(heap() - start, made / 20) << "of " << made << " bytes made";
#else
    (void)made;
#endif
}

} // namespace
