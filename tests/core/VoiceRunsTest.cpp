// A voice processes its modules a run of samples at a time where its patch
// allows it: what it plays is what one sample at a time plays, sample for
// sample, over patches of the types with run versions wired at random
// (forward, backward, into themselves) with random settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/SignalKind.h"
#include "core/SignalSource.h"
#include "modules/faces/LFOFace.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscillatorFace.h"
#include "tests/core/EngineFixture.h"

namespace {

using tv::test::Engine;
using tv::test::PrepareVoicePatch;
using tv::test::SetPlain;

const int kTypes[] = {kTypeOscillator, kTypeOscLinFM, kTypeLFO, kTypeEnvelope, kTypeLadder, kTypeAmplifier};
constexpr int kSlotsUsed = 7;

int OutputCount(const ModuleDescriptor& d, int kind)
{
    switch (kind) {
    case kSignalAudio:
        return d.audioOutputs;
    case kSignalMod:
        return d.modOutputs;
    case kSignalGate:
        return d.gateOutputs;
    default:
        return d.syncOutputs;
    }
}

// A random output of the given slots that a selector of `kind` can read, as
// the selector's position; 0 (none) when there is none.
double OutputOf(Engine& e, const std::vector<int>& slots, int kind, std::mt19937& random)
{
    std::vector<std::int32_t> ids;
    for (int from : slots)
        for (int outKind : {kSignalAudio, kSignalMod, kSignalGate, kSignalSync})
            if (outKind == kind || (kind == kSignalAudioOrMod && (outKind == kSignalAudio || outKind == kSignalMod)))
                for (int i = 0; i < OutputCount(e->Descriptor(from), outKind); ++i)
                    ids.push_back(SignalSource::ModuleOutputId(from, outKind, i));
    if (ids.empty())
        return 0.0;
    const int position = e->VoiceSources().PositionOfId(ids[random() % ids.size()], kind);
    return position > 0 ? position : 0.0;
}

// Seeded patch: each slot a type of the list, every parameter a random
// setting, half the selectors left unconnected. The others read, by seed:
// outputs of earlier slots only; outputs of the slots before it in a shuffled
// order (later slots too, without a loop); any slot's (the module itself,
// loops) or any source at all. The first two kinds of patch run, the last
// mostly does not. The last slot goes to the outputs.
void BuildPatch(Engine& e, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    PrepareVoicePatch(e, 3); // 8 voices
    vst::Effect* fx = e->GetEffect();
    for (int slot = 0; slot < kSlotsUsed; ++slot)
        e->SetModuleType(slot, kTypes[random() % std::size(kTypes)], false, false);
    enum { kForward, kShuffled, kAnywhere } wiring = static_cast<decltype(wiring)>(seed % 3);
    int order[kSlotsUsed];
    for (int i = 0; i < kSlotsUsed; ++i)
        order[i] = i;
    if (wiring == kShuffled)
        std::shuffle(std::begin(order), std::end(order), random);
    for (int slot = 0; slot < kSlotsUsed; ++slot) {
        const ModuleDescriptor& d = e->Descriptor(slot);
        std::vector<int> sources;
        for (int i = 0; i < kSlotsUsed && order[i] != slot; ++i)
            sources.push_back(order[i]);
        if (wiring == kAnywhere)
            sources.assign(std::begin(order), std::end(order));
        for (int k = 0; k < d.paramsUsed; ++k) {
            const int index = slot * kParamsPerSlot + k;
            int kind = 0;
            for (int c : {kSignalAudio, kSignalMod, kSignalGate, kSignalSync, kSignalAudioOrMod})
                if (std::count(d.GetPortParams(c).begin(), d.GetPortParams(c).end(), k) > 0)
                    kind = c;
            if (kind != 0 && random() % 2 == 0)
                SetPlain(e, index, 0.0);
            else if (kind != 0 && (wiring != kAnywhere || random() % 2 == 0))
                SetPlain(e, index, OutputOf(e, sources, kind, random));
            else
                fx->setParameter(fx, index, unit(random));
        }
        // Not the LFO's "Random" wave nor the oscillator's noise: they draw
        // from sequences every instance shares, so two engines side by side
        // would not play alike anyway.
        if (d.type == kTypeLFO)
            SetPlain(e, slot * kParamsPerSlot + LFOFace::kWaveform, static_cast<double>(random() % 3));
        if (d.type == kTypeOscillator)
            SetPlain(e, slot * kParamsPerSlot + OscillatorFace::kWave, static_cast<double>(random() % 4));
    }
    for (int position = 0; position < kNumSlots; ++position)
        if (e->PanelOrder(position) == kSlotsUsed - 1)
            e->RouteSlotToOutputs(position);
}

// Two engines on one patch, one with runs and one without, fed the same
// notes over calls of uneven lengths (runs split at control ticks and at
// call ends); counts the calls where a voice of the first ran.
struct Pair {
    explicit Pair(std::uint32_t seed)
    {
        BuildPatch(runs, seed);
        BuildPatch(samples, seed);
        for (int v = 0; v < kNumVoices; ++v)
            samples->Voice(v).runsAllowed = false;
        // Now and then a voice between others that run plays one sample at a
        // time: the sums still take the voices in their order.
        if (seed % 3 == 0)
            runs->Voice(2).runsAllowed = false;
    }
    template <class F>
    void Both(F f)
    {
        f(runs);
        f(samples);
    }
    Engine runs{48000.0, 512};
    Engine samples{48000.0, 512};
};

TEST(VoiceRuns, RunsPlayWhatOneSampleAtATimePlays)
{
    int patchesThatRan = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        Pair p(seed);
        int ran = 0, call = 0;
        const int lengths[] = {256, 37, 1, 130, 512, 64, 200};
        const auto play = [&](int calls) {
            for (int c = 0; c < calls; ++c, ++call) {
                const int n = lengths[call % std::size(lengths)];
                p.Both([n](Engine& e) { e.Process(n); });
                for (int v = 0; v < kNumVoices; ++v)
                    ran += p.runs->Voice(v).inUse && p.runs->Voice(v).runs;
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_TRUE(
                        std::equal(p.runs.Out(ch).begin(), p.runs.Out(ch).begin() + n, p.samples.Out(ch).begin()))
                        << "call " << call << " channel " << ch;
            }
        };
        p.Both([](Engine& e) {
            for (int key : {48, 52, 55, 60, 64, 67, 71}) // voices rendered in fours, a pair and alone
                e->NoteOn(key, 80 + key % 40);
        });
        play(20);
        p.Both([seed](Engine& e) {
            // A slot's selectors rewired while the voices play: their runs
            // are planned again.
            std::mt19937 random(seed);
            const int slot = static_cast<int>(seed % kSlotsUsed);
            const std::vector<int> sources = {(slot + 1) % kSlotsUsed, (slot + 3) % kSlotsUsed};
            for (int kind : {kSignalAudio, kSignalMod, kSignalSync})
                for (int k : e->Descriptor(slot).GetPortParams(kind))
                    SetPlain(e, slot * kParamsPerSlot + k, OutputOf(e, sources, kind, random));
            e->NoteOn(62, 127);
            e->NoteOff(48);
        });
        play(20);
        p.Both([](Engine& e) {
            for (int key : {52, 55, 60, 62, 64, 67})
                e->NoteOff(key);
            e->NoteOn(50, 60);
        });
        play(20);
        patchesThatRan += ran > 0;
    }
    // Most patches without a loop ran (the comparison means something).
    EXPECT_GE(patchesThatRan, 30);
}

} // namespace
