// MIDI program changes in the patterns real hosts call with, through the
// built library. Offline (an export that pauses, a renderer's first call, a
// host saying it renders) every change acts at its sample and two renders
// are identical; live, at any block size, the notes after a change sound
// whole, at their spacing, on the new program.
#include <gtest/gtest.h>

#include <algorithm>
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
// a live host does, and within 0.25 s its changes are taken live: the audio
// thread does not wait for the build, the note comes when the patch is there.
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
        // 0.4 s of paced calls first, which show the host's pace.
        const int warm = 400 * kMs / c.frames + 1;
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

} // namespace
