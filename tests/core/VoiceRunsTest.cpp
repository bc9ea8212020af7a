// A voice processes its modules a run of samples at a time where its patch
// allows it: what it plays is what one sample at a time plays, sample for
// sample, over patches of the types with run versions (as the registry's
// types answer it) wired at random (forward, backward, into themselves) with
// random settings, and while a setting the runs depend on changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>
#include <vector>

#include "core/Module.h"
#include "core/SignalKind.h"
#include "core/SignalSource.h"
#include "modules/ModuleRegistry.h"
#include "modules/faces/ModuleTypeIds.h"
#include "tests/core/EngineFixture.h"
#include "tests/modules/ModuleTestHost.h"

namespace {

using tv::test::Engine;
using tv::test::PrepareVoicePatch;
using tv::test::SetPlain;

const std::vector<int>& RunTypes()
{
    static const std::vector<int> types = tv::test::TypesWhose([](Module& m) { return m.HasRunVersion(); });
    return types;
}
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
        e->SetModuleType(slot, RunTypes()[random() % RunTypes().size()], false, false);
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
        // Settings the runs depend on where the module runs: the others
        // (the LFO's "Random" wave, the oscillator's noise) draw from
        // sequences every instance shares, so two engines side by side would
        // not play alike anyway.
        Module& m = *e->Voice(0).OwnModule(slot);
        for (int k = 0; k < d.paramsUsed; ++k)
            for (int tries = 0; m.RunsDependOn(static_cast<unsigned>(k)) && !tv::test::BindsAlone(m) && tries < 64;
                 ++tries)
                fx->setParameter(fx, slot * kParamsPerSlot + k, unit(random));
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

// A setting that decides whether a module runs (or that RunsDependOn names),
// changed while voices play:
// each playing voice plans its runs again (not at all while the slot's
// module cannot run, as before once it can), and what it plays stays what one
// sample at a time plays. The changed module is heard by nothing: in the
// settings where it cannot run it draws from a sequence both engines share.
TEST(VoiceRuns, SettingsTheRunsDependOnPlanThemAgain)
{
    constexpr int kSlot = kSlotsUsed; // read by no other slot
    struct Case {
        int type, param;
        double runs, stops; // normalized values: one where the module runs alone, one where it does not
    };
    std::vector<Case> cases;
    for (int type : RunTypes()) {
        Engine probe;
        probe->SetModuleType(0, type, false, false);
        Module& m = *probe->Voice(0).OwnModule(0);
        const std::vector<int>& selectors = probe->Descriptor(0).allPortParams;
        for (int k = 0; k < probe->Descriptor(0).paramsUsed; ++k) {
            if (std::count(selectors.begin(), selectors.end(), k) > 0)
                continue;
            vst::Effect* fx = probe->GetEffect();
            const float setting = fx->getParameter(fx, k);
            Case c = {type, k, -1.0, -1.0};
            for (int step = 0; step <= 64; ++step) {
                const double v = step / 64.0;
                fx->setParameter(fx, k, static_cast<float>(v));
                fx->getParameter(fx, k); // a host's change is taken by the lock's next holder
                (tv::test::BindsAlone(m) ? c.runs : c.stops) = v;
            }
            fx->setParameter(fx, k, setting);
            fx->getParameter(fx, k);
            if (c.stops < 0.0 && !m.RunsDependOn(static_cast<unsigned>(k)))
                continue;
            std::cout << ModuleRegistry().Name(type) << " parameter " << k << " decides its runs\n";
            ASSERT_GE(c.runs, 0.0) << ModuleRegistry().Name(type);
            cases.push_back(c);
        }
    }
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases)
        for (std::uint32_t seed : {1u, 4u, 7u}) { // patches wired forward, which run
            SCOPED_TRACE(testing::Message() << ModuleRegistry().Name(c.type) << " seed " << seed);
            Pair p(seed);
            const int index = kSlot * kParamsPerSlot + c.param;
            p.Both([&](Engine& e) {
                e->SetModuleType(kSlot, c.type, false, false);
                e->GetEffect()->setParameter(e->GetEffect(), index, static_cast<float>(c.runs));
                for (int key : {48, 52, 55, 60, 64})
                    e->NoteOn(key, 100);
            });
            int call = 0;
            const auto play = [&](int calls) {
                for (int i = 0; i < calls; ++i, ++call) {
                    const int n = 100 + 37 * (call % 5);
                    p.Both([n](Engine& e) { e.Process(n); });
                    for (int ch = 0; ch < 2; ++ch)
                        ASSERT_TRUE(
                            std::equal(p.runs.Out(ch).begin(), p.runs.Out(ch).begin() + n, p.samples.Out(ch).begin()))
                            << "call " << call << " channel " << ch;
                }
            };
            play(8);
            bool planned[kNumVoices];
            int ran = 0;
            for (int v = 0; v < kNumVoices; ++v)
                ran += planned[v] = p.runs->Voice(v).inUse && p.runs->Voice(v).runs;
            EXPECT_GT(ran, 0);
            for (double value : {c.stops, c.runs}) {
                if (value < 0.0)
                    continue;
                p.Both(
                    [&](Engine& e) { e->GetEffect()->setParameter(e->GetEffect(), index, static_cast<float>(value)); });
                play(8);
                for (int v = 0; v < kNumVoices; ++v)
                    EXPECT_TRUE(!p.runs->Voice(v).inUse || p.runs->Voice(v).runs == (value == c.runs && planned[v]))
                        << "voice " << v << " at " << value;
            }
        }
}

} // namespace
