// Voices: output envelope, retrigger, glide, legato, pitch bend and the voice count.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/core/EngineFixture.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::Engine;

using tv::test::Block;
using tv::test::PrepareVoicePatch;
using tv::test::SetPlain;

// Voices entry: 0 = 1 voice, 2 = 4, 3 = 8, 10 = 64.
void SetVoicesEntry(Engine& e, int entry)
{
    SetPlain(e, kParamVoices, entry);
}

TEST(Voice, AttackTimeFollowsOutAttack)
{
    // Full attack reaches 1 when (1 - c)^n <= 0.1, c = 10^(2.3 - 4.5 a) ln 10 / 44100.
    struct Case {
        double attack;
        int samples;
    };
    // At attack 0, c = 10^2.3 × ln 10 / 44100 ≈ 0.01042, and ln 0.1 / ln(1 − c) ≈ 219.9, so the
    // level first reaches 1 on sample 220; attack 0.5 works the same way to 39304.
    for (const Case& c : {Case{0.0, 220}, Case{0.5, 39304}}) {
        SCOPED_TRACE(c.attack);
        Engine e;
        PrepareVoicePatch(e);
        SetPlain(e, kParamOutAttack, c.attack);
        e->NoteOn(60, 127);
        const VoiceEnvelope& env = e->Voice(0).env;
        // One sample short of the expected count the envelope must still be attacking below 1. The
        // single sample after it must switch it to decay at exactly 1, which pins the count to one
        // sample either way.
        for (int n = 1; n < c.samples; ++n)
            e.Process(1);
        EXPECT_EQ(env.stage, VoiceEnvelope::kAttack);
        EXPECT_LT(env.level, 1.0);
        e.Process(1);
        EXPECT_EQ(env.stage, VoiceEnvelope::kDecay);
        EXPECT_EQ(env.level, 1.0);
    }
}

TEST(Voice, OutReleaseOneHoldsFullLevelUntilAllNotesOff)
{
    Engine e;
    PrepareVoicePatch(e);
    SetPlain(e, kParamOutSustain, 0.0);
    SetPlain(e, kParamOutRelease, 1.0);
    e->NoteOn(60, 100);
    e.Process(2048);
    e->NoteOff(60);
    // A full second after the key is released, the level is still 1 in the release stage. Only
    // AllNotesOff drops it to 0 at once, and the voice is freed by the next block.
    e.Process(44100);
    const PolyVoice& v = e->Voice(0);
    EXPECT_EQ(v.env.level, 1.0);
    EXPECT_EQ(v.env.stage, VoiceEnvelope::kRelease);
    EXPECT_TRUE(v.inUse);
    e->AllNotesOff();
    EXPECT_EQ(v.env.level, 0.0);
    Block(e);
    EXPECT_FALSE(v.inUse);
}

TEST(Voice, OutTriggerSingleKeepsTheEnvelopeWhileTheKeyIsHeld)
{
    struct Case {
        const char* name;
        int trigger;       // 0 Single, 1 Multiple
        bool releaseFirst; // the first key is released before the second
        int expectedStage;
    };
    const Case cases[] = {
        {"single, held", 0, false, VoiceEnvelope::kDecay},
        {"multiple, held", 1, false, VoiceEnvelope::kAttack},
        {"single, released", 0, true, VoiceEnvelope::kAttack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        PrepareVoicePatch(e);
        SetPlain(e, kParamOutTrigger, c.trigger);
        SetPlain(e, kParamOutSustain, 0.5);
        SetPlain(e, kParamOutRelease, 0.5);
        e->NoteOn(60, 100);
        // The second key lands on the same voice as its second note. Only Single with the first
        // key still held keeps the envelope's stage. The other two cases restart it at kAttack.
        e.Process(4410);
        if (c.releaseFirst)
            e->NoteOff(60);
        const PolyVoice& v = e->Voice(0);
        const double before = v.env.level;
        e->NoteOn(64, 100);
        EXPECT_EQ(v.key, 64);
        EXPECT_EQ(v.noteOnNumber, 2);
        EXPECT_EQ(v.env.stage, c.expectedStage);
        EXPECT_EQ(v.env.level, before); // a restart continues from the current level
    }
}

TEST(Voice, PortamentoGlidesOverWholeControlTicks)
{
    struct Case {
        double seconds;
        int ticks;
    };
    // Glide time counts whole control ticks with the fraction dropped: 0.1 s gives 100 ticks,
    // 0.0015 s gives 1 and 0.0004 s none, which jumps straight to the new key.
    for (const Case& c : {Case{0.1, 100}, Case{0.0004, 0}, Case{0.0015, 1}}) {
        SCOPED_TRACE(c.seconds);
        Engine e;
        PrepareVoicePatch(e);
        e->NoteOn(48, 100); // glide value at 48 * 128
        e->NoteOff(48);
        // The block frees the first voice so that the glide starts from 48 × 128 rather than from
        // a voice still sounding.
        Block(e);
        SetPlain(e, kParamPortamento, c.seconds);
        e->NoteOn(60, 100);
        const PolyVoice& v = e->Voice(0);
        EXPECT_EQ(v.glide.ticksLeft, c.ticks);
        int last = 48 * 128;
        for (int t = 1; t < c.ticks; ++t) {
            Block(e);
            EXPECT_GT(v.pitch, last);
            EXPECT_LT(v.pitch, 60 * 128);
            last = v.pitch;
            // Halfway through 100 ticks the pitch has covered half of 12 semitones × 128 = 1536,
            // so the glide moves evenly in pitch units.
            if (t == 50) {
                EXPECT_NEAR(v.pitch, 48 * 128 + 768, 1);
            }
        }
        Block(e);
        EXPECT_EQ(v.pitch, 60 * 128);
        EXPECT_EQ(v.glide.value, 60 * 128.0);
    }
}

TEST(Voice, LegatoGlidesOnlyWhileTheVoiceIsHeld)
{
    Engine e;
    PrepareVoicePatch(e);
    SetPlain(e, kParamPortamento, 0.1);
    SetPlain(e, kParamPortaLegato, 1);
    const PolyVoice& v = e->Voice(0);

    e->NoteOn(60, 100); // nothing held: no glide
    EXPECT_EQ(v.glide.ticksLeft, 0);
    Block(e);
    EXPECT_EQ(v.pitch, 60 * 128);

    e->NoteOn(72, 100); // 60 still held: glides
    EXPECT_EQ(v.glide.ticksLeft, 100);
    e->NoteOff(72);
    e->NoteOff(60);
    // Two hundred blocks let the 100-tick glide finish and both keys release before the unheld
    // note is tested.
    Block(e, 200);

    e->NoteOn(64, 100); // all keys released: no glide
    EXPECT_EQ(v.glide.ticksLeft, 0);
    e->NoteOff(64);

    e->SustainPedal(127); // a voice held by the pedal counts as held
    e->NoteOn(62, 100);
    e->NoteOff(62);
    Block(e);
    e->NoteOn(67, 100);
    EXPECT_EQ(v.glide.ticksLeft, 100);
}

TEST(Voice, PitchBendScalesWithPBRange)
{
    struct Case {
        int range;
        int lsb, msb;
        int key;
        int offset; // added to the key's pitch
    };
    const Case cases[] = {
        {2, 0, 96, 60, 128},     // 12288: PBend 0.5
        {12, 0, 0, 60, -1536},   // PBend -1, an octave down
        {2, 0, 0, 60, -256},     // full bend down
        {2, 0, 64, 60, 0},       // centre
        {2, 127, 127, 60, 255},  // 8191/8192 * 256 rounded down
        {2, 127, 63, 0, -1},     // -1/8192 * 256 rounds down, not towards 0
        {-24, 0, 96, 60, -1536}, // a negative range bends the other way
    };
    // The offset is (bend − 8192) / 8192 × range × 128, floored. For example, range 12 at bend 0
    // gives −1 × 12 × 128 = −1536, and range 2 at 12288 gives 0.5 × 2 × 128 = 128.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " bend " << (c.msb * 128 + c.lsb));
        Engine e;
        PrepareVoicePatch(e);
        e->SetModuleType(1, kTypeOscillator, true, true); // a master slot: the engine pitch runs too
        SetPlain(e, kParamPBRange, c.range);
        e->NoteOn(c.key, 100);
        // Status 0xE0 is a pitch bend on the first MIDI channel, with the low seven bits sent
        // before the high seven.
        e.Midi(0, 0xE0, c.lsb, c.msb);
        Block(e);
        EXPECT_EQ(e->Voice(0).pitch, c.key * 128 + c.offset);
        EXPECT_EQ(e->EnginePitch(), c.key * 128 + c.offset);
    }
}

TEST(Voice, WithoutVoiceSlotsTheVoicesSumStaysSilent)
{
    Engine e;
    PrepareVoicePatch(e);
    e->SetModuleType(0, kTypeEmpty, false, true);
    ASSERT_FALSE(e->VoiceSlotsExist());
    e->NoteOn(60, 127);
    e.Process(512);
    for (int ch = 0; ch < 2; ++ch)
        for (double x : e.Out(ch))
            ASSERT_EQ(x, 0.0);
    EXPECT_EQ(e->Voice(0).env.level, 0.0); // never rendered, so the envelope never moved
}

TEST(Voice, VoicesChangeStopsNotesAndResendsToTheActiveVoicesOnly)
{
    Engine e;
    PrepareVoicePatch(e);
    // Attack 0.7 is set while all 64 voices are active, then 0.3 while only four are. Voices 4 and
    // up keep 0.7 until the change to eight voices resends every parameter to voices 0..7 alone.
    SetVoicesEntry(e, 10); // 64 voices
    SetPlain(e, kParamOutAttack, 0.7);
    SetVoicesEntry(e, 2); // 4 voices
    SetPlain(e, kParamOutAttack, 0.3);
    e->NoteOn(60, 100);
    e->NoteOn(64, 100);
    Block(e);

    SetVoicesEntry(e, 2); // the same entry: nothing stops
    EXPECT_TRUE(e->Voice(1).gate);

    // Changing the entry stops the two held notes at once: their gates close and their envelopes
    // drop to off at level 0 without a release.
    SetVoicesEntry(e, 3); // 8 voices: notes stop, every parameter reaches voices 0..7
    ASSERT_EQ(e->ActiveVoiceCount(), 8);
    for (int v = 0; v < 2; ++v) {
        EXPECT_FALSE(e->Voice(v).gate);
        EXPECT_EQ(e->Voice(v).env.stage, VoiceEnvelope::kOff);
        EXPECT_EQ(e->Voice(v).env.level, 0.0);
    }
    for (int v = 0; v < 8; ++v)
        EXPECT_DOUBLE_EQ(e->Voice(v).env.attack, 0.3) << v;
    for (int v = 8; v < kNumVoices; ++v)
        EXPECT_DOUBLE_EQ(e->Voice(v).env.attack, 0.7) << v;
}

} // namespace
