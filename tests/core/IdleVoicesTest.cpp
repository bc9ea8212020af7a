// Voices that do not sound hold their modules' idle ticks back and give them
// at once when they wake: what they play next is what they would have played
// had every idle tick run.
#include <gtest/gtest.h>

#include <functional>

#include "core/SignalSource.h"
#include "modules/faces/AmplifierFace.h"
#include "modules/faces/EnvelopeFace.h"
#include "modules/faces/LFOFace.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscillatorFace.h"
#include "modules/modulators/LFO.h"
#include "tests/core/EngineFixture.h"

namespace {

using tv::test::Block;
using tv::test::Engine;
using tv::test::PrepareVoicePatch;
using tv::test::SetPlain;

enum { kLfo, kEnv, kOsc, kAmp, kAwake = 8, kSpare = 9 };

void Select(Engine& e, int slot, unsigned selector, std::int32_t id, int kind)
{
    const int position = e->VoiceSources().PositionOfId(id, kind);
    ASSERT_GT(position, 0);
    SetPlain(e, static_cast<int>(e->Descriptor(slot).PortParamIndex(static_cast<int>(selector))), position);
}

void SetSlotParam(Engine& e, int slot, unsigned index, double value)
{
    SetPlain(e, slot * kParamsPerSlot + static_cast<int>(index), value);
}

// An LFO on a pulse's width, an envelope on the Voice trigger into an
// amplifier; with keepAwake, an envelope on the Single trigger that feeds
// nothing keeps every idle tick running.
void BuildPatch(Engine& e, bool keepAwake)
{
    PrepareVoicePatch(e, 2); // 4 voices
    const auto out = [](int slot, int kind) { return SignalSource::ModuleOutputId(slot, kind, 0); };
    const std::int32_t voiceTrigger = SignalSource::FixedId(kGroupTriggers, kSignalGate, 2);
    e->SetModuleType(0, kTypeEmpty, false, false);
    e->SetModuleType(kLfo, kTypeLFO, false, false);
    SetSlotParam(e, kLfo, LFOFace::kRate, 3.7);
    SetSlotParam(e, kLfo, LFOFace::kPhaseOffset, 0.3); // the gate output changes mid-cycle
    e->SetModuleType(kEnv, kTypeEnvelope, false, false);
    Select(e, kEnv, EnvelopeFace::kGateA, voiceTrigger, kSignalGate);
    SetSlotParam(e, kEnv, EnvelopeFace::kDecay, 0.4);
    SetSlotParam(e, kEnv, EnvelopeFace::kSustain, 0.6);
    SetSlotParam(e, kEnv, EnvelopeFace::kRelease, 0.6); // outlasts the voice's own release
    e->SetModuleType(kOsc, kTypeOscillator, false, false);
    SetSlotParam(e, kOsc, OscillatorFace::kWave, 2);
    SetSlotParam(e, kOsc, OscillatorFace::kWidthModDepth, 0.4);
    Select(e, kOsc, OscillatorFace::kWidthMod, out(kLfo, kSignalMod), kSignalMod);
    e->SetModuleType(kAmp, kTypeAmplifier, false, false);
    Select(e, kAmp, AmplifierFace::kInputA, out(kOsc, kSignalAudio), kSignalAudio);
    SetSlotParam(e, kAmp, AmplifierFace::kLevelDepthA, 1.0);
    Select(e, kAmp, AmplifierFace::kLevelModA, out(kEnv, kSignalMod), kSignalMod);
    for (int position = 0; position < kNumSlots; ++position)
        if (e->PanelOrder(position) == kAmp)
            e->RouteSlotToOutputs(position);
    if (keepAwake) {
        e->SetModuleType(kAwake, kTypeEnvelope, false, false);
        Select(e, kAwake, EnvelopeFace::kGateA, SignalSource::FixedId(kGroupTriggers, kSignalGate, 0), kSignalGate);
    }
    SetPlain(e, kParamOutRelease, 0.2);
    SetPlain(e, kParamOutSustain, 0.7);
}

struct IdleCase {
    const char* name;
    std::function<void(Engine&)> idle; // what happens halfway through the silence
};

std::vector<double> Play(const IdleCase& c, bool keepAwake, bool* slept)
{
    Engine e;
    BuildPatch(e, keepAwake);
    std::vector<double> out;
    const auto run = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            e.Process(44);
            out.insert(out.end(), e.Out(0).begin(), e.Out(0).begin() + 44);
        }
    };
    e->NoteOn(60, 100);
    e->NoteOn(67, 90);
    run(300);
    e->NoteOff(60);
    e->NoteOff(67);
    run(1500);
    *slept = e->Voice(0).asleep && e->Voice(1).asleep && e->Voice(3).asleep;
    c.idle(e);
    run(1500);
    e->NoteOn(64, 110); // a voice woken after the silence, and one that stayed asleep throughout
    e->NoteOn(69, 100);
    e->NoteOn(60, 80);
    run(400);
    return out;
}

TEST(IdleVoices, VoicesWokenAfterASilencePlayAsIfEveryIdleTickHadRun)
{
    const IdleCase cases[] = {
        {"nothing", [](Engine&) {}},
        {"the LFO's rate changes", [](Engine& e) { SetSlotParam(e, kLfo, LFOFace::kRate, 0.9); }},
        {"the LFO's phase offset changes", [](Engine& e) { SetSlotParam(e, kLfo, LFOFace::kPhaseOffset, 0.8); }},
        {"another slot gets a module", [](Engine& e) { e->SetModuleType(kSpare, kTypeLFO, false, false); }},
        {"the envelope's gate is rewired",
         [](Engine& e) {
             Select(e, kEnv, EnvelopeFace::kGateB, SignalSource::FixedId(kGroupTriggers, kSignalGate, 2), kSignalGate);
         }},
        {"all notes off", [](Engine& e) { e->AllNotesOff(); }},
        {"a reset",
         [](Engine& e) {
             e.Dispatch(vst::kMainsChanged, 0, 0);
             e.Dispatch(vst::kMainsChanged, 0, 1);
         }},
    };
    for (const IdleCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool awakeSlept = true, slept = false;
        const std::vector<double> reference = Play(c, true, &awakeSlept);
        const std::vector<double> played = Play(c, false, &slept);
        ASSERT_FALSE(awakeSlept);
        ASSERT_TRUE(slept);
        ASSERT_EQ(played.size(), reference.size());
        std::size_t first = played.size();
        for (std::size_t i = 0; i < played.size() && first == played.size(); ++i)
            if (played[i] != reference[i])
                first = i;
        EXPECT_EQ(first, played.size()) << "first differing sample " << first;
    }
}

// As many single block steps of a free-running cycle, at once.
TEST(IdleVoices, LfoSkipsManyBlocksAsOneAtATime)
{
    struct Row {
        std::int64_t counter, period;
        int blockLength;
    };
    const Row rows[] = {
        {0, 1000, 44}, {999, 1000, 44}, {43, 1000, 44}, {44, 1000, 44}, {1000, 1000, 44}, // wraps and the restart value
        {5, 7, 44},    {3, 44, 44},     {10, 1, 48},    {500, 0, 48},   {7, 12000, 0},    // cycles shorter than a block
    };
    for (const Row& r : rows) {
        std::int64_t stepped = r.counter;
        for (std::int64_t n = 0; n <= 600; ++n) {
            ASSERT_EQ(LFO::SkipBlocks(r.counter, r.period, r.blockLength, n), stepped)
                << r.counter << " " << r.period << " " << r.blockLength << " after " << n;
            stepped = LFO::SkipBlock(stepped, r.period, r.blockLength, false);
        }
    }
}

} // namespace
