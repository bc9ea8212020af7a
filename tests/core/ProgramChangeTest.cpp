// MIDI program changes as a host sends them, through the built library:
// offline (a render) each acts at its own sample and two renders are equal;
// live a note behind a burst of changes sounds once the last is built, and a storm of
// changes leaves nothing sounding once every key is released.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/ProgramWorker.h"
#include "tests/core/EngineFixture.h"
#include "tests/core/ProgramChangeHost.h"

namespace {

using namespace tv::test;
using namespace tv::test::changes;
using tv::test::MidiMessage;
using tv::test::TestHost;

class ProgramChanges : public ::testing::Test {
protected:
    tv::test::TempHome home;
};

// A render's changes, each with notes after it: a note a few samples after a
// change in one block, a note at the change's own offset, a burst of 40
// changes before a note, a change and a note rounded to a later block start;
// the calls before them give a host that answers 0 time to show its pace.
// With the changes replaced by the host setting each program before the call
// that holds them, the render is the same, sample for sample.
std::vector<ScriptCall> ChangesAndNotes(bool asMidi)
{
    std::vector<ScriptCall> calls(150);
    const auto change = [&](int call, std::vector<MidiMessage> changes, std::vector<MidiMessage> rest) {
        ScriptCall& c = calls[static_cast<std::size_t>(call)];
        if (asMidi)
            c.events = changes;
        else
            c.program = changes.back().bytes[1];
        c.events.insert(c.events.end(), rest.begin(), rest.end());
    };
    change(60, {ProgramChange(37, 1)}, {NoteOn(47, 60)});
    calls[70].events = {NoteOff(5, 60)};
    change(80, {ProgramChange(100, 2)}, {NoteOn(100, 64)});
    calls[90].events = {NoteOff(0, 64)};
    std::vector<MidiMessage> burst;
    for (int k = 0; k < 40; ++k)
        burst.push_back(ProgramChange(k, 3 + k % 5)); // the last to program 7
    change(100, burst, {NoteOn(200, 67), NoteOn(201, 71)});
    calls[110].events = {NoteOff(250, 67), NoteOff(250, 71)};
    change(120, {ProgramChange(250, 5)}, {NoteOn(255, 72)});
    calls[130].events = {NoteOff(100, 72)};
    return calls;
}

TEST_F(ProgramChanges, OfflineEachActsAtItsOwnSampleAndRendersAreEqual)
{
    const std::vector<ScriptCall> script = ChangesAndNotes(true);
    std::unique_ptr<TestHost> reference = NewHost(Level::kOffline, false);
    const std::vector<float> expected = Play(*reference, ChangesAndNotes(false));
    ASSERT_GT(Onset(expected, 60 * kFrames), 0) << "the notes sound";

    struct Case {
        const char* what;
        Level level;
    };
    for (const Case& c : {Case{"the host answers 4 (offline)", Level::kOffline},
                          Case{"the host answers 0, its calls unpaced", Level::kUnknown}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TestHost> first = NewHost(c.level, false);
        const std::vector<float> one = Play(*first, script);
        std::unique_ptr<TestHost> second = NewHost(c.level, false);
        const std::vector<float> two = Play(*second, script);
        EXPECT_TRUE(one == two) << "two renders differ";
        ASSERT_EQ(one.size(), expected.size());
        const auto differ = std::mismatch(one.begin(), one.end(), expected.begin()).first - one.begin();
        EXPECT_EQ(differ, std::ssize(one))
            << "first difference at call " << differ / kFrames << ", offset " << differ % kFrames;
        EXPECT_EQ(first->GetProgram(), 5);
    }
}

// Live, paced as an audio interface asks (from 0.85 s on, once its pace is
// known): 8 to 128 changes in one call (a program knob swept) before a note;
// the note sounds once the last change is built, and the last change becomes
// current.
TEST_F(ProgramChanges, LiveANoteBehindABurstOfChangesSoundsOnceTheLastIsBuilt)
{
    // Each burst 40 calls after the last, its note released 30 calls later.
    constexpr int kFirst = 160, kApart = 40, kNoteOffset = 210;
    const int bursts[] = {8, 32, 64, 128};
    std::vector<ScriptCall> plain(kFirst + 4 * kApart);
    for (int b = 0; b < 4; ++b) {
        plain[static_cast<std::size_t>(kFirst + b * kApart)].events = {NoteOn(kNoteOffset, 60)};
        plain[static_cast<std::size_t>(kFirst + b * kApart + 30)].events = {NoteOff(0, 60)};
    }
    std::vector<ScriptCall> changes = plain;
    std::vector<int> last;
    for (int b = 0; b < 4; ++b) {
        std::vector<MidiMessage>& events = changes[static_cast<std::size_t>(kFirst + b * kApart)].events;
        events.clear();
        for (int k = 0; k < bursts[b]; ++k)
            events.push_back(ProgramChange(k * 200 / bursts[b], 1 + (k + b) % (kPrograms - 1)));
        last.push_back(events.back().bytes[1]);
        events.push_back(NoteOn(kNoteOffset, 60));
    }
    std::unique_ptr<TestHost> reference = NewHost(Level::kLive, false);
    const std::vector<float> expected = Play(*reference, plain);
    std::unique_ptr<TestHost> host = NewHost(Level::kLive, true);
    std::vector<int> current;
    std::vector<float> out;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const std::vector<float> call = Play(*host, {changes[i]});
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
        EXPECT_GT(onset, on) << "at its sample: the audio thread waited for the builds";
        EXPECT_EQ(current[static_cast<std::size_t>(b)], last[static_cast<std::size_t>(b)]) << "the last is current";
    }
}

// Changes about 330 a second with notes and the pedal among them, paced;
// then every key and the pedal released. Each change is built and installed
// in its turn (where builds are slower than the changes come, an
// instrumented build, the messages fall behind meanwhile), and once the
// releases have run nothing sounds. Among them a note and its release
// behind 200 changes in one control block. A single change afterwards
// becomes current without any change of the storm acting after it.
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
        std::vector<ScriptCall> calls(5);
        std::set<int> held;
        for (int call = 0; call < c.calls; ++call) {
            ScriptCall k;
            if (c.calls == 1) {
                for (int i = 0; i < 200; ++i)
                    k.events.push_back(ProgramChange(10, i % kPrograms));
                k.events.push_back(NoteOn(10, 60));
                k.events.push_back(NoteOff(10, 60));
            } else {
                for (int i = 0; i < 2; ++i)
                    k.events.push_back(
                        ProgramChange(static_cast<int>(random() % kFrames), static_cast<int>(random() % kPrograms)));
                const int key = 48 + static_cast<int>(random() % 24);
                if (held.count(key) != 0) {
                    k.events.push_back(NoteOff(static_cast<int>(random() % kFrames), key));
                    held.erase(key);
                } else {
                    k.events.push_back(NoteOn(static_cast<int>(random() % kFrames), key));
                    held.insert(key);
                }
                if (call % 20 == 0)
                    k.events.push_back(SustainPedal(static_cast<int>(random() % kFrames), call % 40 == 0));
            }
            SortByDelta(k.events);
            calls.push_back(k);
        }
        const long released = ReleaseAll(calls, held, true);

        std::unique_ptr<TestHost> host = NewHost(Level::kLive, true);
        std::vector<float> out = Play(*host, calls);
        // Until a tenth of a second is silent, or 30 s: the releases have run.
        long quiet = 0;
        for (int call = 0; call < 6000 && quiet < 100 * kMs; ++call) {
            host->Process(kFrames);
            const std::vector<float>& o = host->Output(0);
            out.insert(out.end(), o.begin(), o.end());
            quiet = PeakFrom(o, 0) == 0.0f ? quiet + kFrames : 0;
        }
        ASSERT_GE(quiet, 100 * kMs) << "still sounding 30 s after the release";
        std::printf("%s: silent %.1f ms after the release\n", c.what,
                    static_cast<double>(std::ssize(out) - quiet - released) / kMs);

        // The storm has acted: at most its last change becomes current
        // before this one (it may have been installed just now).
        std::vector<int> current = {host->GetProgram()};
        host->SendMidi({ProgramChange(0, 3)});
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
    std::vector<ScriptCall> calls(3);
    std::set<int> held;
    for (int call = 0; call < 60; ++call) {
        ScriptCall k;
        for (int i = 0; i < 2; ++i) {
            const int delta = static_cast<int>(random() % kFrames);
            const int key = 48 + static_cast<int>(random() % 24);
            k.events.push_back(ProgramChange(delta, static_cast<int>(random() % kPrograms)));
            k.events.push_back(held.count(key) ? NoteOff(delta, key) : NoteOn(delta, key));
            if (!held.erase(key))
                held.insert(key);
        }
        SortByDelta(k.events);
        calls.push_back(k);
    }
    const long released = ReleaseAll(calls, held, false);
    calls.resize(calls.size() + 20);

    std::unique_ptr<TestHost> first = NewHost(Level::kOffline, false);
    const std::vector<float> one = Play(*first, calls);
    std::unique_ptr<TestHost> second = NewHost(Level::kOffline, false);
    const std::vector<float> two = Play(*second, calls);
    EXPECT_TRUE(one == two) << "two renders differ";
    EXPECT_GT(PeakFrom(one, 0), 0.01f) << "the notes sound";
    EXPECT_EQ(PeakFrom(one, released + 2 * kMs), 0.0f);
}

// Live, the notes after a change come as late as its build, and so do the
// messages after them while a key or the pedal stays down. A host that
// suspends and resumes the plug-in meanwhile has it forget the keys and the
// pedal: a note struck after the resume sounds at its own sample, as without
// the change.
TEST_F(ProgramChanges, LiveAResumeEndsTheDelayAHeldPedalKept)
{
    constexpr int kNoteCall = 60, kNoteOffset = 100;
    // From call 160 on (0.85 s) the host is known to play live.
    std::vector<ScriptCall> before(190);
    before[160].events = {SustainPedal(0, true), NoteOn(10, 60)};
    before[180].events = {NoteOff(0, 60)};
    std::vector<ScriptCall> changed = before;
    changed[160].events = {SustainPedal(0, true), ProgramChange(0, 1), NoteOn(10, 60)};
    std::vector<ScriptCall> after(kNoteCall + 10);
    after[kNoteCall].events = {NoteOn(kNoteOffset, 62)};

    std::vector<long> onsets;
    for (const std::vector<ScriptCall>* first : {&before, &changed}) {
        std::unique_ptr<TestHost> host = NewHost(Level::kLive, true);
        Play(*host, *first);
        host->Suspend(); // the pedal is still down
        host->Resume();
        onsets.push_back(Onset(Play(*host, after), 0));
    }
    ASSERT_GE(onsets[0], long{kNoteCall} * kFrames) << "the note sounds";
    EXPECT_EQ(onsets[1], onsets[0]) << (onsets[1] - onsets[0]) / double(kMs) << " ms late";
}

// A program knob swept: 64 changes in one call, nothing between them, make
// one build (two at most, when the first was under way before the rest came),
// live and offline, and the last becomes current.
TEST(ProgramWorker, ChangesWithNothingBetweenThemBuildOnlyTheLast)
{
    for (const auto mode : {ProgramChangeSchedule::Mode::kLive, ProgramChangeSchedule::Mode::kRendering}) {
        SCOPED_TRACE(mode == ProgramChangeSchedule::Mode::kLive ? "live" : "offline");
        tv::test::Engine e(kRate, kFrames);
        e->SetRenderMode(mode);
        e.Process(kFrames);
        const long builds = e->ProgramBuilds();
        for (int k = 0; k < 64; ++k)
            e.Midi(k, 0xC0, 1 + k % 10, 0); // the last to program 4
        e.Midi(100, 0x90, 60, 100);
        e.ProcessUntilProgramChanged(kFrames);
        for (int call = 0; call < 20; ++call)
            e.Process(kFrames);
        EXPECT_LE(e->ProgramBuilds() - builds, 2);
        EXPECT_EQ(e->GetCurrentPresetIdx(), 4);
    }
}

// A host that sends a call's events out of order: they act in the order of
// their offsets, each change built and installed in its place.
TEST(ProgramWorker, ChangesSentOutOfOrderAreEachBuilt)
{
    tv::test::Engine e(kRate, kFrames);
    e->SetRenderMode(ProgramChangeSchedule::Mode::kRendering);
    e.Process(kFrames);
    const long done = e->ProgramChangesDone();
    e.Midi(150, 0xC0, 3, 0);
    e.Midi(160, 0x90, 60, 100);
    e.Midi(50, 0xC0, 5, 0);
    e.Midi(60, 0x90, 64, 100);
    e.Process(kFrames);
    EXPECT_EQ(e->ProgramChangesDone() - done, 2);
    EXPECT_EQ(e->GetCurrentPresetIdx(), 3);
}

// Of requests posted while the worker sleeps it builds only the newest: the
// others were superseded before it began.
TEST(ProgramWorker, BuildsOnlyTheNewestOfTheRequestsWaiting)
{
    tv::test::Engine e(kRate, kFrames);
    ProgramWorker worker(e.Plug());
    for (int serial = 1; serial <= 4; ++serial) {
        const int program = serial;
        ProgramWorker::Request r;
        r.serial = serial;
        r.program = program;
        r.initialized = true;
        r.state = e->GetPreset(program)->chunk;
        r.snapshot = e->Snapshot();
        ASSERT_TRUE(worker.Post(r));
    }
    worker.Wake();
    std::vector<int> built;
    const auto deadline = ProgramWorker::Clock::now() + std::chrono::seconds(10);
    while (ProgramWorker::Clock::now() < deadline && (built.empty() || built.back() != 4)) {
        if (ProgramWorker::Result* r = worker.WaitResult(deadline)) {
            built.push_back(r->serial);
            worker.Retire(r);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // any result still to come
    while (ProgramWorker::Result* r = worker.TakeResult()) {
        built.push_back(r->serial);
        worker.Retire(r);
    }
    // Two when the worker looked between two posts (it looks every 2 ms).
    EXPECT_LE(built.size(), 2u) << testing::PrintToString(built);
    EXPECT_EQ(built.back(), 4) << testing::PrintToString(built);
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
