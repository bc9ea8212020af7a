// MIDI program changes in the patterns real hosts call with, through the
// built library. Offline (an export that pauses, a renderer's first call, a
// host saying it renders) every change acts at its sample and two renders
// are identical; live, at any block size, the notes after a change sound
// whole, at their spacing, on the new program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/core/ProgramChangeHost.h"

namespace {

using namespace tv::test;
using namespace tv::test::changes;
using tv::test::MidiMessage;
using tv::test::TestHost;

constexpr int kChordKeys[] = {60, 64, 67};

std::vector<MidiMessage> Chord(int delta, bool on)
{
    std::vector<MidiMessage> c;
    for (int key : kChordKeys)
        c.push_back(on ? NoteOn(delta, key) : NoteOff(delta, key));
    return c;
}

// The script with each call's MIDI program changes replaced by the host
// setting the last of them before the call: where nothing sounds between a
// call's start and its change, what every change acting at its sample
// renders.
std::vector<ScriptCall> WithHostPrograms(std::vector<ScriptCall> calls)
{
    for (ScriptCall& c : calls) {
        c.pauseMs = 0; // no render depends on the host's pauses
        std::vector<MidiMessage> rest;
        for (const MidiMessage& m : c.events)
            if ((m.bytes[0] & 0xF0) == 0xC0)
                c.program = m.bytes[1];
            else
                rest.push_back(m);
        c.events = rest;
    }
    return calls;
}

// The sample where two renders first differ, or -1.
long FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a == b)
        return -1;
    const auto n = std::min(a.size(), b.size());
    return static_cast<long>(std::mismatch(a.begin(), a.begin() + static_cast<long>(n), b.begin()).first - a.begin());
}

// An export as a host that answers 0 makes it: a pre-roll of its own length
// in calls of 1024 frames, then the export in bursts of 0.2 s of audio with
// pauses between them, each burst starting with a program change and a chord,
// another in its middle.
std::vector<ScriptCall> Export(int preroll, const std::vector<int>& pauses)
{
    constexpr int kBlock = 1024, kBurst = 9;
    std::vector<ScriptCall> calls(static_cast<std::size_t>(preroll / kBlock));
    if (preroll % kBlock != 0)
        calls.push_back(ScriptCall{-1, {}, 0, preroll % kBlock});
    int program = 1;
    for (std::size_t b = 0; b <= pauses.size(); ++b) {
        const std::size_t first = calls.size();
        calls.resize(first + kBurst);
        calls[first].pauseMs = b > 0 ? pauses[b - 1] : 0;
        for (std::size_t at : {first, first + 4}) {
            std::vector<MidiMessage>& ev = calls[at].events;
            ev.push_back(ProgramChange(100, program));
            const std::vector<MidiMessage> chord = Chord(110, true);
            ev.insert(ev.end(), chord.begin(), chord.end());
            calls[at + 2].events = Chord(500, false);
            program = program % (kPrograms - 1) + 1;
        }
    }
    calls.resize(calls.size() + 4);
    return calls;
}

// Ardour-like exports: the host answers 0 and calls unpaced, pausing now and
// then for 20 ms to 2 s; the pre-roll's length differs from export to export.
TEST(ProgramChangesInHosts, AnExportThatPausesPutsEveryChangeAtItsSample)
{
    struct Case {
        int preroll;
        std::vector<int> pauses;
    };
    const Case cases[] = {
        {90000, {20, 60, 100, 445}},
        {98304, {45, 100, 2000}},
        {110000, {60, 100, 20}},
    };
    std::printf("%-9s %-18s %-14s %-14s\n", "pre-roll", "pauses ms", "vs its sample", "two renders");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pre-roll " << c.preroll);
        const std::vector<ScriptCall> script = Export(c.preroll, c.pauses);
        const std::vector<float> expected =
            Play(*NewHost(Level::kOffline, false, 1024), WithHostPrograms(script), 1024);
        ASSERT_GT(Onset(expected, c.preroll), 0) << "the chords sound";
        const std::vector<float> one = Play(*NewHost(Level::kUnknown, false, 1024), script, 1024);
        const std::vector<float> two = Play(*NewHost(Level::kUnknown, false, 1024), script, 1024);
        const long differs = FirstDifference(one, expected);
        std::string pauses;
        for (int p : c.pauses)
            pauses += std::to_string(p) + " ";
        std::printf("%-9d %-18s %-14s %-14s\n", c.preroll, pauses.c_str(),
                    differs < 0 ? "equal" : ("differs @" + std::to_string(differs)).c_str(),
                    one == two ? "identical" : "differ");
        EXPECT_EQ(differs, -1) << "first difference at sample " << differs;
        EXPECT_TRUE(one == two) << "two renders differ";
    }
}

// A command-line renderer that answers 0: a new instance, unpaced from its
// first call, a change at sample 0 or 5 of that call and a chord at it.
TEST(ProgramChangesInHosts, ARenderersFirstCallPutsItsChangeAtItsSample)
{
    struct Case {
        int frames, at;
    };
    std::printf("%-7s %-9s %-14s\n", "frames", "change @", "vs its sample");
    for (const Case& c : {Case{512, 0}, Case{512, 5}, Case{4096, 0}, Case{4096, 5}}) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, change at " << c.at);
        std::vector<ScriptCall> script(24000 / c.frames + 2);
        script[0].events = {ProgramChange(c.at, 3)};
        const std::vector<MidiMessage> chord = Chord(c.at, true);
        script[0].events.insert(script[0].events.end(), chord.begin(), chord.end());
        script[12000 / c.frames].events = Chord(0, false);
        const std::vector<float> expected =
            Play(*NewHost(Level::kOffline, false, c.frames), WithHostPrograms(script), c.frames);
        const std::vector<float> out = Play(*NewHost(Level::kUnknown, false, c.frames), script, c.frames);
        const long differs = FirstDifference(out, expected);
        std::printf("%-7d %-9d %-14s\n", c.frames, c.at,
                    differs < 0 ? "equal" : ("differs @" + std::to_string(differs)).c_str());
        EXPECT_EQ(differs, -1) << "first difference at sample " << differs;
    }
}

// A host that says it renders offline but paces its calls (a bounce in real
// time): offline all the same, each change at its sample. Then it answers as
// a live host does, and its pace, kept all along, has its changes taken live:
// the audio thread does not wait for the build, the note comes when the patch
// is there.
TEST(ProgramChangesInHosts, AHostAnsweringOfflineIsOfflineWhateverItsPace)
{
    std::vector<ScriptCall> script(90); // the change after 0.4 s of paced calls
    script[75].events = {ProgramChange(30, 2), NoteOn(40, 60)};
    script[85].events = {NoteOff(0, 60)};
    const std::vector<float> expected = Play(*NewHost(Level::kOffline, false), WithHostPrograms(script));
    std::unique_ptr<TestHost> host = NewHost(Level::kOffline, true);
    const std::vector<float> offline = Play(*host, script);
    EXPECT_EQ(FirstDifference(offline, expected), -1) << "offline, paced: the change at its sample";

    host->SetProcessLevel(Level::kLive);
    const int calls = 250 * kMs / kFrames + 1; // 0.25 s of audio
    std::vector<ScriptCall> live(static_cast<std::size_t>(calls) + 60);
    live[static_cast<std::size_t>(calls)].events = {ProgramChange(30, 5), NoteOn(40, 60)};
    live[static_cast<std::size_t>(calls) + 10].events = {NoteOff(0, 60)};
    const std::vector<float> out = Play(*host, live);
    const long from = static_cast<long>(calls) * kFrames;
    const long onset = Onset(out, from);
    EXPECT_GT(onset, from + 40) << "live: the note waits for the patch";
    const std::vector<float> reference = Play(*NewHost(Level::kOffline, false), WithHostPrograms(live));
    EXPECT_TRUE(SameRun(out, onset, reference, Onset(reference, from), 10 * kFrames)) << "whole, on program 5";
    EXPECT_EQ(host->GetProgram(), 5);
}

// Live, paced as an audio interface asks, at block sizes from 64 to 4096
// frames: a note 10 samples after a change, and a note of 7 ms after one,
// sound whole and at their length on the new program, however long the
// build takes against the host's block.
TEST(ProgramChangesInHosts, LiveTheNotesAfterAChangeSoundWholeOnTheNewProgram)
{
    struct Case {
        int frames;
        int noteMs;
    };
    std::vector<Case> cases;
    for (int frames : {64, 256, 1024, 2048, 4096})
        for (int noteMs : {100, 7})
            cases.push_back({frames, noteMs});
    std::printf("%-7s %-8s %-10s %-22s\n", "frames", "note ms", "late ms", "whole, new program");
    int program = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, a note of " << c.noteMs << " ms");
        // 0.8 s of paced calls first, which show the host's pace.
        const int warm = 800 * kMs / c.frames + 1;
        const long start = static_cast<long>(warm) * c.frames, off = start + 10 + c.noteMs * kMs;
        std::vector<ScriptCall> script(static_cast<std::size_t>(warm + 400 * kMs / c.frames + 2));
        program = program % (kPrograms - 1) + 1;
        script[static_cast<std::size_t>(warm)].events = {ProgramChange(0, program), NoteOn(10, 60)};
        ScriptCall& release = script[static_cast<std::size_t>(off / c.frames)];
        release.events.push_back(NoteOff(static_cast<int>(off % c.frames), 60));
        const std::vector<float> expected =
            Play(*NewHost(Level::kOffline, false, c.frames), WithHostPrograms(script), c.frames);
        const std::vector<float> out = Play(*NewHost(Level::kLive, true, c.frames), script, c.frames);
        const long on = Onset(expected, start), onset = Onset(out, start);
        ASSERT_GE(on, start);
        const long length = off - on + 5 * kMs; // the note, its release and silence after
        const bool whole = onset >= on && SameRun(out, onset, expected, on, length);
        std::printf("%-7d %-8d %-10.1f %-22s\n", c.frames, c.noteMs,
                    onset < 0 ? -1.0 : static_cast<double>(onset - on) / kMs, whole ? "yes" : "NO");
        EXPECT_GE(onset, on) << "the note sounds, not before its place";
        EXPECT_TRUE(whole) << "onset " << onset << ", expected from " << on;
    }
}

// Live hosts as they really call, answering 0 as some do: calls on the
// hardware clock with wake-up jitter at small blocks, several calls back to
// back in each period, bursts of calls. After a second of calls a change to
// a program that takes long to build (a 30 s sample), a note 10 samples
// after it; 0.6 s later (0.2 s) the same again to another such program. The audio
// thread never waits for a build (it would hold up every track of the host
// for as long): each note comes later than its sample, by the build, and
// sounds whole on its program.
TEST(ProgramChangesInHosts, LiveHostsNeverWaitForABuild)
{
    struct Case {
        const char* what;
        int frames, periodFrames, lateUs, lateEvery;
        int apartMs = 600;
    };
    const Case cases[] = {
        {"32 frames, every 7th call woken 0.53 ms late", 32, 0, 530, 7},
        {"64 frames, every 5th call woken 0.53 ms late", 64, 0, 530, 5},
        {"512 frames, the changes 0.2 s apart", 512, 0, 0, 0, 200},
        {"4 x 256 frames back to back each period", 256, 1024, 0, 0},
        {"8 x 128 frames back to back each period", 128, 1024, 0, 0},
        {"bursts of 20 x 256 frames", 256, 20 * 256, 0, 0},
    };
    std::printf("%-46s %-22s %-22s\n", "host", "note 1: late ms, whole", "note 2: late ms, whole");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long warm = 48000, apart = c.apartMs * kMs, noteLength = 100 * kMs;
        const long total = warm + 2 * apart + 500 * kMs;
        std::vector<ScriptCall> script(static_cast<std::size_t>(total / c.frames));
        std::vector<long> notes;
        for (int k = 0; k < 2; ++k) {
            const long at = (warm + k * apart) / c.frames * c.frames;
            ScriptCall& call = script[static_cast<std::size_t>(at / c.frames)];
            call.events = {ProgramChange(0, kSlowBuilds[k]), NoteOn(std::min(10, c.frames - 1), 60)};
            const long off = at + noteLength;
            script[static_cast<std::size_t>(off / c.frames)].events.push_back(
                NoteOff(static_cast<int>(off % c.frames), 60));
            notes.push_back(at);
        }
        if (c.lateEvery > 0)
            for (std::size_t i = static_cast<std::size_t>(c.lateEvery) - 1; i < script.size();
                 i += static_cast<std::size_t>(c.lateEvery))
                script[i].lateUs = c.lateUs;
        const std::vector<float> expected =
            Play(*NewHost(Level::kOffline, false, c.frames), WithHostPrograms(script), c.frames);
        const std::vector<float> out =
            Play(*NewHost(Level::kUnknown, true, c.frames, c.periodFrames), script, c.frames);
        std::string row[2];
        for (std::size_t k = 0; k < 2; ++k) {
            // The note starts where the output runs as the expected one from
            // its sample on (the first may still ring when the second comes).
            const long on = Onset(expected, notes[k]);
            ASSERT_GE(on, notes[k]) << "note " << k + 1 << " sounds";
            long onset = -1;
            for (long i = notes[k]; i + 50 * kMs <= std::ssize(out) && onset < 0; ++i)
                if (SameRun(out, i, expected, on, 50 * kMs))
                    onset = i;
            const bool whole = onset >= 0;
            char text[40];
            std::snprintf(text, sizeof(text), "%.1f %s", onset < 0 ? -1.0 : double(onset - on) / kMs,
                          whole ? "yes" : "NO");
            row[k] = text;
            EXPECT_GE(onset, 0) << "note " << k + 1 << " never sounds whole on its program";
            EXPECT_NE(onset, on) << "note " << k + 1 << " at its sample: the audio thread waited for the build";
        }
        std::printf("%-46s %-22s %-22s\n", c.what, row[0].c_str(), row[1].c_str());
    }
}

// Live, 2048-frame calls: a change at sample 0, a note from 10 to 1000, and a
// change to an empty program at 1500. The note plays on the first change's
// program: no change is merged with another across a note.
TEST(ProgramChangesInHosts, ANoteBetweenTwoChangesPlaysOnTheFirst)
{
    constexpr int kBlock = 2048;
    const int warm = 48000 / kBlock + 1;
    std::vector<ScriptCall> script(static_cast<std::size_t>(warm + 10));
    script[static_cast<std::size_t>(warm)].events = {ProgramChange(0, 1), NoteOn(10, 60), NoteOff(1000, 60),
                                                     ProgramChange(1500, kSilent)};
    std::vector<ScriptCall> reference(script.size());
    reference[static_cast<std::size_t>(warm)].program = 1;
    reference[static_cast<std::size_t>(warm)].events = {NoteOn(10, 60), NoteOff(1000, 60)};
    const std::vector<float> expected = Play(*NewHost(Level::kOffline, false, kBlock), reference, kBlock);
    std::unique_ptr<TestHost> host = NewHost(Level::kUnknown, true, kBlock);
    const std::vector<float> out = Play(*host, script, kBlock);
    const long from = static_cast<long>(warm) * kBlock;
    const long on = Onset(expected, from), onset = Onset(out, from);
    ASSERT_GE(on, from);
    EXPECT_GT(PeakFrom(out, from), 0.5f * PeakFrom(expected, from));
    EXPECT_TRUE(SameRun(out, onset, expected, on, 900)) << "onset " << onset;
    EXPECT_EQ(host->GetProgram(), kSilent);
}

// A host suspends and resumes the plug-in (effMainsChanged 0 then 1, with or
// without the same rate set between) while the notes after a change wait
// for its patch, after the call they came in or between their event call and
// the process call: they sound once it is built, as without the suspend.
TEST(ProgramChangesInHosts, ASuspendWhileNotesWaitKeepsThem)
{
    for (const bool setRate : {false, true})
        for (const bool beforeTheCall : {false, true}) {
            SCOPED_TRACE(testing::Message() << (setRate ? "the same rate set between, " : "")
                                            << (beforeTheCall ? "before the call" : "after the call"));
            std::unique_ptr<TestHost> host = NewHost(Level::kUnknown, true);
            Play(*host, std::vector<ScriptCall>(48000 / kFrames + 1));
            host->SendMidi({ProgramChange(0, kSlowBuilds[setRate ? 1 : 0]), NoteOn(10, 60)});
            if (!beforeTheCall) {
                host->Process(kFrames);
                ASSERT_EQ(PeakFrom(host->Output(0), 0), 0.0f) << "the note waits for the build";
            }
            host->Suspend();
            if (setRate)
                host->SetSampleRate(kRate);
            host->Resume();
            const std::vector<float> after = Play(*host, std::vector<ScriptCall>(100));
            EXPECT_GT(PeakFrom(after, 0), 0.01f) << "the note never sounded";
        }
}

// More messages than the queue holds come in one call: a change, a note, the
// wheel's values, the note's release. A full queue merges a controller's
// values before it drops anything and never drops a release: the note plays
// and ends.
TEST(ProgramChangesInHosts, AFullQueueNeverDropsARelease)
{
    std::unique_ptr<TestHost> host = NewHost(Level::kOffline, false);
    std::vector<ScriptCall> script(2);
    std::vector<MidiMessage>& events = script[1].events;
    events = {ProgramChange(0, kSlowBuilds[0]), NoteOn(1, 60)};
    constexpr int kValues = 20000; // beyond the most the queue ever holds
    for (int k = 0; k < kValues; ++k)
        events.push_back({2 + k * (kFrames - 3) / kValues, {0xB0, 1, static_cast<std::uint8_t>(k % 128)}});
    events.push_back(NoteOff(kFrames - 1, 60));
    const std::vector<float> out = Play(*host, script);
    EXPECT_GT(PeakFrom(out, kFrames), 0.01f) << "the note played";
    const std::vector<float> after = Play(*host, std::vector<ScriptCall>(100));
    EXPECT_EQ(PeakFrom(after, 50 * kMs), 0.0f) << "the note was left sounding";
}

// The sustain pedal is the keyboard's: held down through a program change it
// holds the notes played after it (a program change resets no controller),
// as through a pitch bend. All notes off (controller 123) and a suspend
// forget it with the keys, each on its own.
TEST(ProgramChangesInHosts, APedalDownHoldsTheNotesAfterAChange)
{
    struct Case {
        const char* what;
        std::vector<MidiMessage> between;
        bool suspend;
        bool held;
    };
    const Case cases[] = {
        {"a pitch bend", {{0, {0xE0, 0, 80}}}, false, true},
        {"a program change", {ProgramChange(0, 2)}, false, true},
        {"all notes off", {{0, {0xB0, 123, 0}}}, false, false},
        {"a suspend", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TestHost> host = NewHost(Level::kOffline, false);
        std::vector<ScriptCall> script(3);
        script[0].events = {SustainPedal(0, true)};
        script[1].events = c.between;
        Play(*host, script);
        if (c.suspend) {
            host->Suspend();
            host->Resume();
        }
        std::vector<ScriptCall> notes(40);
        notes[0].events = {NoteOn(10, 64)};
        notes[10].events = {NoteOff(0, 64)};
        const std::vector<float> out = Play(*host, notes);
        EXPECT_GT(PeakFrom(out, 0), 0.01f) << "the note sounds";
        EXPECT_EQ(PeakFrom(out, 20 * kFrames) > 0.01f, c.held);
    }
}

// Live, the pedal down: the notes after a change come late by its build, and
// the messages after them keep that delay while the pedal stays down, also
// once nothing waits: a note struck half a second later, after another
// change, is as late as the first at least.
TEST(ProgramChangesInHosts, LiveTheDelayLastsWhileThePedalIsDown)
{
    const int warm = 48000 / kFrames + 1;
    // Room for builds as slow as an emulated or sanitized build makes them.
    std::vector<ScriptCall> script(static_cast<std::size_t>(warm + 400));
    const auto at = [&](int call) -> ScriptCall& { return script[static_cast<std::size_t>(warm + call)]; };
    at(0).events = {SustainPedal(0, true), ProgramChange(0, kSlowBuilds[0]), NoteOn(10, 60)};
    at(2).events = {NoteOff(0, 60)};
    at(100).events = {ProgramChange(0, 2), NoteOn(10, 64)};
    std::vector<ScriptCall> reference(script.size());
    reference[static_cast<std::size_t>(warm)].program = kSlowBuilds[0];
    reference[static_cast<std::size_t>(warm)].events = {SustainPedal(0, true), NoteOn(10, 60)};
    reference[static_cast<std::size_t>(warm + 100)].program = 2;
    reference[static_cast<std::size_t>(warm + 100)].events = {NoteOn(10, 64)};
    const std::vector<float> expected = Play(*NewHost(Level::kOffline, false), reference);
    const std::vector<float> out = Play(*NewHost(Level::kUnknown, true), script);
    const long firstAt = static_cast<long>(warm) * kFrames, secondAt = firstAt + 100L * kFrames;
    const long firstOn = Onset(expected, firstAt), secondOn = Onset(expected, secondAt);
    ASSERT_GE(firstOn, firstAt);
    ASSERT_GE(secondOn, secondAt);
    const long firstLate = Onset(out, firstAt) - firstOn;
    long secondLate = -1;
    for (long i = secondOn; i + 200 < std::ssize(out) && secondLate < 0; ++i)
        if (SameRun(out, i, expected, secondOn, 200))
            secondLate = i - secondOn;
    std::printf("first note %.1f ms late, the second %.1f ms\n", firstLate / double(kMs), secondLate / double(kMs));
    ASSERT_GT(firstLate, 0);
    ASSERT_GE(secondLate, 0) << "the second note sounds on its program";
    EXPECT_GE(secondLate, firstLate - kMs);
}

} // namespace
