// Note handling: voice choice, mono return, triggers, sustain, all notes off
// and the engine glide.
#include <gtest/gtest.h>

#include "core/EditorLink.h"
#include "tests/core/EngineFixture.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::Engine;

using tv::test::Block;
using tv::test::FakeEditor;
using tv::test::PrepareVoicePatch;
using tv::test::SetPlain;
using tv::test::VoiceHolding;

// Three notes take voices 0, 1 and 2 in order. After all three are released each voice is still in
// its release stage, yet striking key 64 again goes back to voice 1 rather than to an idle voice.
TEST(NoteHandling, ReStruckKeyTakesItsOldVoiceEvenWhileReleasing)
{
    Engine e;
    PrepareVoicePatch(e, 3);
    // A non-zero release keeps the released voices in use past the next block, which the two
    // asserts below rely on.
    SetPlain(e, kParamOutRelease, 0.5);
    for (int k : {60, 64, 67})
        e->NoteOn(k, 100);
    Block(e);
    for (int k : {60, 64, 67})
        e->NoteOff(k);
    Block(e);
    ASSERT_TRUE(e->Voice(1).inUse);
    ASSERT_EQ(e->Voice(1).env.stage, VoiceEnvelope::kRelease);

    e->NoteOn(64, 100);
    EXPECT_EQ(VoiceHolding(e, 64), 1);
    // This is the fourth note-on of the test, so the checked counter counts note-ons across all
    // voices, and a re-struck voice gets a fresh number.
    EXPECT_EQ(e->Voice(1).noteOnNumber, 4);
    e->NoteOn(65, 100); // voices 0..2 still sound: the first idle one
    EXPECT_EQ(VoiceHolding(e, 65), 3);
}

// Eight note-ons leave every voice checked here sounding, so a new key must steal one, and the
// voice taken is the one with the smallest note-on number.
TEST(NoteHandling, AllVoicesSoundingTakesTheOldestNoteOn)
{
    Engine e;
    PrepareVoicePatch(e, 3);
    for (int k = 0; k < 8; ++k)
        e->NoteOn(60 + k, 100);
    Block(e);
    e->NoteOn(70, 100);
    EXPECT_EQ(VoiceHolding(e, 70), 0);
    e->NoteOn(62, 100); // a held key again keeps its voice
    EXPECT_EQ(VoiceHolding(e, 62), 2);
    // Key 70 got number 9 on voice 0 and the re-struck 62 got number 10 on voice 2, so voice 1
    // (key 61, number 2) is now the oldest. After it, voice 3 with number 4 is next.
    e->NoteOn(71, 100); // voice 2 is now newer than voice 1
    EXPECT_EQ(VoiceHolding(e, 71), 1);
    e->NoteOn(72, 100);
    EXPECT_EQ(VoiceHolding(e, 72), 3);
}

// Once every voice has finished its release, key 64 returns to voice 2 because that voice last
// played it, while a key no idle voice has played takes voice 0.
TEST(NoteHandling, IdleVoicesAreTakenLowestFirstUnlessOneLastPlayedTheKey)
{
    Engine e;
    PrepareVoicePatch(e, 3);
    for (int k : {60, 62, 64})
        e->NoteOn(k, 100);
    Block(e);
    for (int k : {60, 62, 64})
        e->NoteOff(k);
    Block(e, 100);
    for (int v = 0; v < 8; ++v)
        ASSERT_FALSE(e->Voice(v).inUse) << v;
    e->NoteOn(64, 100);
    EXPECT_EQ(VoiceHolding(e, 64), 2);
    e->NoteOn(65, 100);
    EXPECT_EQ(VoiceHolding(e, 65), 0);
}

// In mono all keys share voice 0 and the last note-on sounds. On release the voice moves to the
// highest key still held, not to the most recent one.
TEST(NoteHandling, MonoReturnsToTheHighestHeldKey)
{
    Engine e;
    PrepareVoicePatch(e, 0);
    const PolyVoice& v = e->Voice(0);
    e->NoteOn(60, 127);
    e->NoteOn(72, 64);
    e->NoteOn(64, 32);
    Block(e);
    ASSERT_EQ(v.key, 64);

    e->NoteOff(64);
    EXPECT_EQ(v.key, 72);
    EXPECT_TRUE(v.gate);
    // The expected 3 and 32/127 are the number and velocity of key 64's note-on, which was the
    // third; key 72's own note-on was the second, at velocity 64.
    EXPECT_EQ(v.noteOnNumber, 3);         // its own number
    EXPECT_DOUBLE_EQ(v.velo, 32 / 127.0); // and its own velocity
    Block(e);
    e->NoteOff(72);
    EXPECT_EQ(v.key, 60);
    Block(e);
    e->NoteOff(60);
    EXPECT_FALSE(v.gate);
    EXPECT_EQ(v.env.stage, VoiceEnvelope::kRelease);

    // Releasing a key that is not sounding only removes it from the list.
    e->NoteOn(60, 100);
    e->NoteOn(72, 100);
    Block(e);
    // Key 60 is held but not sounding, since 72 came later and is higher, so its release leaves
    // gate and key unchanged.
    e->NoteOff(60);
    EXPECT_EQ(v.key, 72);
    EXPECT_TRUE(v.gate);
    e->NoteOff(72);
    EXPECT_FALSE(v.gate);
}

// Events are queued with a sample offset. Three note-ons in one control block raise the trigger
// values only to 1.0, and the re-struck key 60 adds no second rise.
TEST(NoteHandling, TriggersRiseAtMostOncePerControlBlock)
{
    Engine e;
    PrepareVoicePatch(e, 3);
    const auto& values = e->Values();
    e.Midi(0, 0x90, 60, 100);
    e.Midi(10, 0x90, 64, 100);
    e.Midi(20, 0x90, 60, 100); // the same key again, same block
    Block(e);
    EXPECT_EQ(values.multi, 1.0);
    EXPECT_EQ(values.single, 1.0);
    EXPECT_EQ(e->Voice(0).voiceTrigger, 1.0);

    e.Midi(0, 0x90, 67, 100);
    e.Midi(0, 0x90, 60, 100);
    Block(e);
    EXPECT_EQ(values.multi, 2.0);
    EXPECT_EQ(e->Voice(0).voiceTrigger, 2.0);

    // 0x80 is a MIDI note-off. Releasing key 60 clears voice 0's trigger at once, while the single
    // value drops only when no key is held.
    e.Midi(0, 0x80, 60, 0);
    Block(e);
    EXPECT_EQ(e->Voice(0).voiceTrigger, 0.0);
    EXPECT_EQ(values.single, 1.0); // other keys are still held
    e.Midi(0, 0x80, 64, 0);
    e.Midi(0, 0x80, 67, 0);
    Block(e);
    EXPECT_EQ(values.single, 0.0);
    EXPECT_EQ(values.multi, 0.0);
}

// Controller 64 is the sustain pedal. With it down, a released key loses its gate, but its
// envelope stays in decay and its trigger stays up.
TEST(NoteHandling, SustainPedalHoldsReleasedVoices)
{
    Engine e;
    PrepareVoicePatch(e, 3);
    const PolyVoice& v0 = e->Voice(0);
    const PolyVoice& v1 = e->Voice(1);
    e.Midi(0, 0xB0, 64, 127);
    e.Midi(0, 0x90, 60, 100);
    e.Midi(0, 0x90, 62, 100);
    Block(e, 10);
    e.Midi(0, 0x80, 60, 0);
    Block(e, 10);
    EXPECT_FALSE(v0.gate);
    EXPECT_EQ(v0.env.stage, VoiceEnvelope::kDecay);
    EXPECT_EQ(v0.voiceTrigger, 1.0);
    EXPECT_TRUE(v0.inUse);

    // Lifting the pedal sends only the voices whose keys are already up into release; voice 1 is
    // still held by key 62.
    e.Midi(0, 0xB0, 64, 0);
    Block(e);
    EXPECT_EQ(v0.env.stage, VoiceEnvelope::kRelease);
    EXPECT_EQ(v0.voiceTrigger, 0.0);
    EXPECT_EQ(v1.env.stage, VoiceEnvelope::kDecay); // still held by its key
    EXPECT_EQ(v1.voiceTrigger, 1.0);
}

// Controllers 120 and 123 must stop every voice at once (gate off, level zero, envelope off,
// trigger zero) and clear the editor's drone once. Controller 121 must leave the notes alone.
TEST(NoteHandling, ControllersAllNotesOffSilenceAtTheirBlock)
{
    struct Case {
        int controller;
        bool silences;
    };
    for (const Case& c : {Case{120, true}, Case{123, true}, Case{121, false}}) {
        SCOPED_TRACE(c.controller);
        FakeEditor editor;
        Engine e;
        e->SetEditorLink(&editor);
        PrepareVoicePatch(e, 3);
        SetPlain(e, kParamOutRelease, 0.5);
        for (int k : {60, 64, 67})
            e->NoteOn(k, 100);
        Block(e, 10);
        // The counter is reset after setup so that only calls caused by the controller are
        // counted.
        editor.droneCleared = 0;

        e.Midi(0, 0xB0, c.controller, 0); // acts at the next block start, in order with the notes
        EXPECT_TRUE(e->Voice(0).gate);
        Block(e);
        for (int v = 0; v < 3; ++v) {
            const PolyVoice& voice = e->Voice(v);
            EXPECT_EQ(voice.gate, !c.silences) << v;
            EXPECT_EQ(voice.env.level == 0.0, c.silences) << v;
            EXPECT_EQ(voice.env.stage == VoiceEnvelope::kOff, c.silences) << v;
            EXPECT_EQ(voice.voiceTrigger == 0.0, c.silences) << v;
        }
        EXPECT_EQ(e->Values().single == 0.0, c.silences);
        EXPECT_EQ(editor.droneCleared, c.silences ? 1 : 0);
        // One further block is needed before the silenced voices are marked unused.
        Block(e);
        EXPECT_EQ(e->Voice(0).inUse, !c.silences);
        e->SetEditorLink(nullptr);
    }
}

// Poly aftertouch values are scaled by 127. A key that is playing reaches its own voice, and a key
// that is not goes to the voice a new note would take.
TEST(NoteHandling, PolyAftertouchFindsTheKeyOrTheVoiceANoteWouldTake)
{
    Engine e;
    PrepareVoicePatch(e, 3);
    e->NoteOn(60, 100);
    e->NoteOn(62, 100);
    e.Midi(0, 0xA0, 62, 127);
    e.Midi(0, 0xA0, 70, 64); // not playing: the first idle voice
    Block(e);
    EXPECT_EQ(e->Voice(1).polyA, 1.0);
    EXPECT_DOUBLE_EQ(e->Voice(2).polyA, 64 / 127.0);
    EXPECT_EQ(e->Voice(0).polyA, 0.0);
}

// Pitches are in units of 1/128 key. With portamento at 0.1 the engine glide lasts 100 control
// ticks, and the two cases differ only in whether the first note, with no key held, glides.
TEST(NoteHandling, EngineGlideForTheMasterModules)
{
    struct Case {
        const char* name;
        int legato;
        int firstNoteTicks; // control ticks until the first note's pitch is reached
    };
    for (const Case& c : {Case{"on", 0, 100}, Case{"legato", 1, 0}}) {
        SCOPED_TRACE(c.name);
        Engine e;
        PrepareVoicePatch(e, 0);
        e->SetModuleType(1, kTypeOscillator, true, true);
        e->NoteOn(48, 100); // the engine glide starts from note 48
        e->NoteOff(48);
        Block(e);
        ASSERT_EQ(e->EnginePitch(), 48 * 128);
        SetPlain(e, kParamPortamento, 0.1);
        SetPlain(e, kParamPortaLegato, c.legato);

        e->NoteOn(60, 100);
        // With glide on, the first note is still below its pitch one tick before the end. In
        // legato mode no key is held, so it jumps, and zero ticks are run before the final block.
        Block(e, c.firstNoteTicks > 0 ? c.firstNoteTicks - 1 : 0);
        if (c.firstNoteTicks > 0) {
            EXPECT_LT(e->EnginePitch(), 60 * 128);
        }
        Block(e);
        EXPECT_EQ(e->EnginePitch(), 60 * 128);

        e->NoteOn(72, 100); // 60 is held: both modes glide
        Block(e);
        // With 60 held the glide spans 12 keys, 12 × 128 = 1536 units over 100 ticks, so one tick
        // adds 15.36 and the pitch shows 15 with the fraction dropped.
        EXPECT_EQ(e->EnginePitch(), 60 * 128 + 15); // step 1536 / 100
        Block(e, 99);
        EXPECT_EQ(e->EnginePitch(), 72 * 128);
    }
}

} // namespace
