// Slots, descriptors, instance numbering, source lists and editor requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <string>
#include <thread>
#include <vector>

#include "core/Module.h"
#include "modules/ModuleRegistry.h"
#include "tests/core/EngineFixture.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::Engine;

// Collects the short names in list order, so that whole source lists can be compared with one
// equality check.
std::vector<std::string> ShortNames(const SourceList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.Size(); ++i)
        names.push_back(list.Get(i)->shortName);
    return names;
}

// Builds the expected fixed sources that follow the module sources. Only a voice list has PolyA
// and Voice, and the list ends with twenty note-length entries from 4/1 down to 1/64.
std::vector<std::string> FixedTail(bool voice)
{
    std::vector<std::string> v = {"On", "PBend", "PBnd+", "MW", "MW+"};
    if (voice)
        v.push_back("PolyA");
    for (const char* s : {"ChAft", "Note", "Note+", "Velo"})
        v.push_back(s);
    for (int i = 1; i <= 16; ++i)
        v.push_back("MID" + std::to_string(i));
    for (const char* s : {"Single", "Multi"})
        v.push_back(s);
    if (voice)
        v.push_back("Voice");
    for (const char* s : {"Start", "Stop"})
        v.push_back(s);
    for (const char* s : {"4/1",  "2/1.", "2/1", "1/1.",  "1/1",  "1/2.", "1/2",   "1/4.",  "1/2T", "1/4",
                          "1/8.", "1/4T", "1/8", "1/16.", "1/8T", "1/16", "1/32.", "1/16T", "1/32", "1/64"})
        v.push_back(s);
    return v;
}

// Turns a list position into the normalized value the parameter itself maps it to, then applies
// that value as the editor would.
void SetPosition(Engine& e, int param, int position)
{
    e->SetParamFromEditor(param, e->GetParamEx(param)->ParamNormalized(position));
}

// Every type id must round-trip through Type, and ids outside 0 to kNumModuleTypes-1 give null.
// Every id in a category list must belong to that category, and the list sizes must add up to the
// number of types. Category 1 is checked in its menu order.
TEST(Catalogue, NamesCategoriesAndMenuOrder)
{
    struct Case {
        int id;
        const char* name;
        const char* shortName;
        int category;
    };
    const Case cases[] = {{kTypeEmpty, "Empty", "Empty", 0},
                          {kTypeOscillator, "Oscillator", "Osc-", 1},
                          {kTypeLadder, "Filter (Ladder)", "Flt-", 2},
                          {kTypeOscWavetable, "Wavetable Osc.", "Osc-", 1},
                          {kTypeEnvelope, "Envelope", "Env", 5},
                          {kTypeScopeTool, "Oscilloscope", "Scp", 8},
                          {kTypeOscROMpler, "Sample Player", "Spl-", 1},
                          {kTypeKeySignal, "Keyed Signal", "Key", 8}};
    const ModuleCatalog& modules = ModuleRegistry();
    for (const Case& c : cases) {
        EXPECT_STREQ(modules.Name(c.id), c.name);
        EXPECT_STREQ(modules.ShortName(c.id), c.shortName);
        EXPECT_EQ(modules.Category(c.id), c.category);
    }
    EXPECT_EQ(modules.Type(kNumModuleTypes), nullptr);
    EXPECT_EQ(modules.Type(-1), nullptr);
    for (int id = 0; id < kNumModuleTypes; ++id)
        EXPECT_EQ(modules.Type(id)->id, id);
    int total = 0;
    for (int c = 0; c < kNumCategories; ++c) {
        for (int id : modules.CategoryList(c))
            EXPECT_EQ(modules.Category(id), c) << id;
        total += static_cast<int>(modules.CategoryList(c).size());
    }
    EXPECT_EQ(total, kNumModuleTypes);
    EXPECT_EQ(modules.CategoryList(1),
              (std::vector<int>{kTypeOscillator, kTypeOscillator2, kTypeOscLinFM, kTypeOscFormant, kTypeOscWavetable,
                                kTypeOscROMpler, kTypeNoise}));
}

// Wavetable Osc. and Oscillator share the short name Osc-, so they share one count in panel order
// (1, 2, 3), while the ladder filter under Flt- starts its own count at 1.
TEST(Descriptors, InstancesAreNumberedByPanelOrderAndShortName)
{
    Engine e;
    e->SetModuleType(1, kTypeOscWavetable, false, true); // Wavetable Osc. at position 1
    e->SetModuleType(3, kTypeOscillator, false, true);   // Oscillator at position 3
    e->SetModuleType(7, kTypeOscillator, false, true);   // Oscillator at position 7
    e->SetModuleType(9, kTypeLadder, true, true);        // a filter counts apart
    EXPECT_STREQ(e->Descriptor(1).longName, "Wavetable Osc. 1");
    EXPECT_STREQ(e->Descriptor(1).shortName, "Osc-1");
    EXPECT_STREQ(e->Descriptor(3).longName, "Oscillator 2");
    EXPECT_STREQ(e->Descriptor(7).longName, "Oscillator 3");
    EXPECT_STREQ(e->Descriptor(7).shortName, "Osc-3");
    EXPECT_STREQ(e->Descriptor(9).longName, "Filter (Ladder) 1");
    EXPECT_STREQ(e->Descriptor(9).shortName, "Flt-1");
    // An Empty slot has instance number 0 and no number in its names.
    EXPECT_EQ(e->Descriptor(0).instanceNumber, 0);
    EXPECT_STREQ(e->Descriptor(0).longName, "Empty");
    EXPECT_STREQ(e->Descriptor(0).shortName, "Empty");

    // Numbering follows the panel order from the next instantiation on.
    e->MoveSlot(7, 0);
    // The move alone keeps the old names. Slot 7 is renumbered only when setting slot 12's type
    // rebuilds the descriptors, and by then it is first in panel order.
    EXPECT_STREQ(e->Descriptor(7).longName, "Oscillator 3");
    e->SetModuleType(12, kTypeMixer, false, true);
    EXPECT_STREQ(e->Descriptor(7).longName, "Oscillator 1");
    EXPECT_STREQ(e->Descriptor(1).longName, "Wavetable Osc. 2");
}

// ResetDescription must zero the port and parameter counts and restore both letter strings to A to
// H, while the slot index it belongs to is left as set.
TEST(Descriptors, ResetDescriptionClearsCountsAndLetters)
{
    Engine e;
    ModuleDescriptor& d = e->Descriptor(4);
    d.audioOutputs = 3;
    d.modInputs = 2;
    std::strcpy(d.gateLetters, "XY");
    d.ResetDescription();
    EXPECT_EQ(d.audioOutputs + d.modInputs + d.paramsUsed, 0);
    EXPECT_STREQ(d.audioLetters, "ABCDEFGH");
    EXPECT_STREQ(d.gateLetters, "ABCDEFGH");
    EXPECT_EQ(d.slot, 4);
}

// With every slot empty there are no module sources. The voice list is off followed by the fixed
// tail, and the master list puts the voice sums and the external inputs before that tail.
TEST(Sources, AllEmptyVoiceAndMasterLists)
{
    Engine e;
    std::vector<std::string> voice = {"off"};
    for (const auto& s : FixedTail(true))
        voice.push_back(s);
    EXPECT_EQ(ShortNames(e->VoiceSources()), voice);
    EXPECT_EQ(e->VoiceSources().CountOfKind(kSignalMod), 27);
    EXPECT_EQ(e->VoiceSources().CountOfKind(kSignalGate), 26);
    EXPECT_EQ(e->VoiceSources().CountOfKind(kSignalAudio), 1);

    std::vector<std::string> master = {"off", "VoiceL", "VoiceR", "Ext.L", "Ext.R"};
    for (const auto& s : FixedTail(false))
        master.push_back(s);
    EXPECT_EQ(ShortNames(e->MasterSources()), master);
    EXPECT_STREQ(e->MasterSources().FindByPosition(1, kSignalAudio)->shortName, "VoiceL");
    EXPECT_STREQ(e->MasterSources().LongNameOf("Ext.R"), "External Input Right");
    // The all-sources list is checked only for its counts of control and trigger entries.
    EXPECT_EQ(e->AllSources().ControlCount(), 10);
    EXPECT_EQ(e->AllSources().TriggerCount(), 5);
    // Master Out Left and Right start on the voice sums.
    EXPECT_EQ(e->GetParamEx(kParamMasterOutLeft)->Int(), 1);
    // Positions 1 and 2 are VoiceL and VoiceR in the master list above.
    EXPECT_EQ(e->GetParamEx(kParamMasterOutRight)->Int(), 2);
    char text[64];
    e->GetParamEx(kParamMasterOutLeft)->ParamDisplayText(1, false, text, true);
    EXPECT_STREQ(text, "VoiceL");
}

// Each fixed source has an id set by its group, whatever position it holds in a list. A position
// with no source of that kind gives null.
TEST(Sources, FixedSourceIdsFollowTheirGroup)
{
    Engine e;
    const SourceList& all = e->AllSources();
    EXPECT_EQ(all.Get(0)->id, -1024);
    EXPECT_EQ(e->MasterSources().FindByPosition(3, kSignalAudio)->id, -6179);
    EXPECT_EQ(e->VoiceSources().FindByPosition(1, kSignalMod)->id, -5184);
    EXPECT_EQ(e->VoiceSources().FindByPosition(11, kSignalMod)->id, -4160);
    EXPECT_EQ(e->VoiceSources().FindByPosition(1, kSignalGate)->id, -3168);
    EXPECT_EQ(e->VoiceSources().FindByPosition(6, kSignalGate)->id, -2144);
    EXPECT_EQ(e->VoiceSources().FindByPosition(26, kSignalGate), nullptr);
}

// A source choice follows the module output it picked. Inserting an oscillator ahead of slot 5
// moves that output from position 1 to 2, the parameter moves with it, and the shown text is still
// slot 5's short name.
TEST(Sources, ChoicesSurviveInsertionAndMoves)
{
    Engine e;
    e->SetModuleType(5, kTypeOscillator, false, true);
    ASSERT_EQ(e->Descriptor(5).audioOutputs, 1);
    const int pos = e->VoiceSources().FindAudioSource(5, 0);
    SetPosition(e, kParamVoicesSumLeft, pos);
    ASSERT_EQ(e->GetParamEx(kParamVoicesSumLeft)->Int(), 1);
    e->SetModuleType(0, kTypeOscillator, false, true); // a new oscillator before it
    EXPECT_EQ(e->GetParamEx(kParamVoicesSumLeft)->Int(), 2);
    char text[64];
    e->GetParamEx(kParamVoicesSumLeft)->ParamDisplayText(2, false, text, true);
    EXPECT_STREQ(text, e->Descriptor(5).shortName);
    e->MoveSlot(5, 0);
    e->SetModuleType(9, kTypeMixer, false, true); // any rebuild
    // The move followed by a rebuild leaves the stored position at 2.
    EXPECT_EQ(e->GetParamEx(kParamVoicesSumLeft)->Int(), 2);
    // Its slot changes type: the choice falls back to "off".
    e->SetModuleType(5, kTypeEmpty, false, true);
    EXPECT_EQ(e->GetParamEx(kParamVoicesSumLeft)->Int(), 0);
}

TEST(SlotOperations, KeepValuesRule)
{
    Engine e;
    // Slot 2's parameters start at 2 × kParamsPerSlot. fill puts each one at 37% of its range, so
    // kept values can be told apart from defaults.
    const int p0 = 2 * kParamsPerSlot;
    auto fill = [&] {
        for (int i = 0; i < kParamsPerSlot; ++i) {
            IParameter* p = e->GetParamEx(p0 + i);
            p->Set(p->GetMin() + 0.37 * (p->GetMax() - p->GetMin()));
        }
    };
    // Records past the type's parameter count keep their old values.
    auto values = [&] {
        std::vector<double> v;
        for (int i = 0; i < e->Descriptor(2).paramsUsed; ++i)
            v.push_back(e->GetParamEx(p0 + i)->Value());
        return v;
    };
    auto defaults = [&] {
        std::vector<double> v;
        for (int i = 0; i < e->Descriptor(2).paramsUsed; ++i)
            v.push_back(e->GetParamEx(p0 + i)->GetDefault());
        return v;
    };

    e->SetModuleType(2, kTypeLadder, false, true); // Filter (Ladder)
    fill();
    const auto ladder = values();
    // Ladder and K35 count as one family here, so values are kept, clamped into the new ranges.
    // Choosing the current type again restores defaults, and a mixer also gets defaults.
    e->SetModuleType(2, kTypeK35, false, true); // Filter (K35): same family, all values kept (clamped)
    for (int i = 0; i < static_cast<int>(ladder.size()); ++i) {
        IParameter* p = e->GetParamEx(p0 + i);
        EXPECT_DOUBLE_EQ(p->Value(), std::clamp(ladder[i], p->GetMin(), p->GetMax())) << i;
    }
    e->SetModuleType(2, kTypeK35, false, true); // the same type again resets
    EXPECT_EQ(values(), defaults());
    fill();
    e->SetModuleType(2, kTypeMixer, false, true); // Mixer: defaults
    EXPECT_EQ(values(), defaults());

    // A mode change keeps the knobs but not the selectors.
    e->SetModuleType(2, kTypeOscillator, false, true);
    fill();
    const auto osc = values();
    // Switching the same type from voice to master keeps every parameter not listed in
    // allPortParams, clamped, and sets master to 1. The port selectors are skipped by the check.
    e->SetModuleType(2, kTypeOscillator, true, true);
    const auto& ports = e->Descriptor(2).allPortParams;
    for (int i = 0; i < static_cast<int>(osc.size()); ++i) {
        if (std::find(ports.begin(), ports.end(), i) != ports.end())
            continue;
        IParameter* p = e->GetParamEx(p0 + i);
        EXPECT_DOUBLE_EQ(p->Value(), std::clamp(osc[i], p->GetMin(), p->GetMax())) << i;
    }
    EXPECT_EQ(e->Descriptor(2).master, 1);
}

TEST(SlotOperations, MovesAndRemoval)
{
    Engine e;
    for (int s = 0; s < 8; ++s)
        e->SetModuleType(s, kTypeMixer, false, false);
    auto order = [&] {
        std::vector<int> v;
        for (int i = 0; i < kNumSlots; ++i)
            v.push_back(e->PanelOrder(i));
        return v;
    };
    // Moving 2 to 5 shifts 3, 4 and 5 down one place and puts 2 at position 5.
    e->MoveSlot(2, 5);
    EXPECT_EQ(order()[2], 3);
    EXPECT_EQ(order()[3], 4);
    EXPECT_EQ(order()[4], 5);
    EXPECT_EQ(order()[5], 2);
    e->MoveSlot(5, 2); // back again: removal and insertion
    EXPECT_EQ(order()[2], 2);
    EXPECT_EQ(order()[5], 5);
    e->MoveSlot(1, 2); // to the next position: a swap
    EXPECT_EQ(order()[1], 2);
    EXPECT_EQ(order()[2], 1);
    e->MoveSlot(0, 12); // onto an Empty slot: a swap
    EXPECT_EQ(order()[0], 12);
    EXPECT_EQ(order()[12], 0);
    const auto before = order();
    // A move onto itself, from -1, or to 18 must change nothing.
    e->MoveSlot(3, 3);
    e->MoveSlot(-1, 3);
    e->MoveSlot(3, 18);
    EXPECT_EQ(order(), before);

    // Remove Block on an Empty master slot at position 13: to the end, as a voice slot.
    const int slot = e->PanelOrder(13);
    e->SetModuleType(slot, kTypeEmpty, true, false);
    e->PostGuiRequest(kRequestRemoveEmpty, 13, -1);
    e.Process(16);
    EXPECT_EQ(e->PanelOrder(17), slot);
    EXPECT_EQ(e->Descriptor(slot).master, 0);
    // ... but not on a slot that is not Empty.
    const int used = e->PanelOrder(4);
    e->PostGuiRequest(kRequestRemoveEmpty, 4, -1);
    e.Process(16);
    EXPECT_EQ(e->PanelOrder(4), used);
}

TEST(SlotOperations, ARequestFindingAnotherProgramLiveIsDropped)
{
    // A request carries the live program stamp it was posted for. If the host switches program
    // before the next Process call, the request is dropped and the editor is told once through
    // requestsNotApplied.
    Engine e;
    tv::test::FakeEditor editor;
    e->SetEditorLink(&editor);
    e.Dispatch(vst::kSetProgram, 0, 3);
    const int typeIn3 = e->Descriptor(2).type;
    e.Dispatch(vst::kSetProgram, 0, 0);
    const int typeIn0 = e->Descriptor(2).type;
    // The new type is chosen to differ from slot 2's type in both programs, so a change that ran
    // would show.
    const int type = typeIn0 != kTypeNoise && typeIn3 != kTypeNoise ? kTypeNoise : kTypeOscillator;
    const auto live = [&] {
        // The live program is read under the engine mutex.
        IMutexLock lock(e->Mutex());
        return e->LiveProgram();
    };
    // Posted about program 0; the host selects program 3 before it runs.
    ProgramStamp asked = live();
    e->PostGuiRequest(kRequestChangeType, 2, type, &asked);
    e.Dispatch(vst::kSetProgram, 0, 3);
    e.Process(16);
    EXPECT_EQ(e->Descriptor(2).type, typeIn3);
    EXPECT_EQ(editor.requestsNotApplied, 1);
    e.Dispatch(vst::kSetProgram, 0, 0);
    // Back on program 0, slot 2 still has its original type, so the dropped request changed
    // neither program.
    EXPECT_EQ(e->Descriptor(2).type, typeIn0);
    // On the program it was about it runs.
    asked = live();
    e->PostGuiRequest(kRequestChangeType, 2, type, &asked);
    e.Process(16);
    EXPECT_EQ(e->Descriptor(2).type, type);
    EXPECT_EQ(editor.requestsNotApplied, 1);
    e->SetEditorLink(nullptr);
}

// The route-outputs request points both voice-sum selectors at a voice slot's first audio output,
// or both Master Out selectors at a master slot's output. That output lies after off, the voice
// sums and the external inputs, which hold positions 0 to 4.
TEST(SlotOperations, RouteOutputsToTheVoiceSumsOrMasterOutputs)
{
    Engine e;
    e->SetModuleType(6, kTypeOscillator, false, true);
    ASSERT_EQ(e->Descriptor(6).audioOutputs, 1);
    e->PostGuiRequest(kRequestRouteOutputs, 6, -1);
    e.Process(16);
    const int pos = e->VoiceSources().FindAudioSource(6, 0);
    EXPECT_EQ(e->GetParamEx(kParamVoicesSumLeft)->Int(), pos);
    EXPECT_EQ(e->GetParamEx(kParamVoicesSumRight)->Int(), pos);
    e->SetModuleType(6, kTypeOscillator, true, true);
    e->PostGuiRequest(kRequestRouteOutputs, 6, -1);
    e.Process(16);
    const int mpos = e->MasterSources().FindAudioSource(6, 0);
    EXPECT_GT(mpos, 4);
    EXPECT_EQ(e->GetParamEx(kParamMasterOutLeft)->Int(), mpos);
    EXPECT_EQ(e->GetParamEx(kParamMasterOutRight)->Int(), mpos);
    // A type without the audio class ignores the request.
    e->SetModuleType(6, kTypeEnvelope, true, true);
    // An envelope has no audio output, so the Master Out choice set to 1 by hand must survive the
    // request.
    e->GetParamEx(kParamMasterOutLeft)->Set(1);
    e->PostGuiRequest(kRequestRouteOutputs, 6, -1);
    e.Process(16);
    EXPECT_EQ(e->GetParamEx(kParamMasterOutLeft)->Int(), 1);
}

// A slot switched to master leaves every voice's run: the voices' own
// instances of it are no longer kept up to date (their inputs may point into
// instances that were replaced).
TEST(SlotOperations, ASlotThatBecomesMasterLeavesTheVoicesRun)
{
    constexpr int kRing = 30;
    // Counts, over all voices, how often each voice's own instance of the slot appears in that
    // voice's run list.
    const auto runs = [](Engine& e, int slot) {
        int n = 0;
        for (int v = 0; v < kNumVoices; ++v) {
            const auto& list = e->Voice(v).runList;
            n += static_cast<int>(std::count(list.begin(), list.end(), e->Voice(v).OwnModule(slot)));
        }
        return n;
    };
    // Both the direct type call and the set-master request must take slot 17 out of every voice's
    // run list, while slot 3 of the same type stays in all of them.
    for (bool viaRequest : {false, true}) {
        SCOPED_TRACE(viaRequest);
        Engine e;
        e->SetModuleType(3, kRing, false, true);
        e->SetModuleType(17, kRing, false, true);
        ASSERT_EQ(runs(e, 17), kNumVoices);
        if (viaRequest) {
            e->PostGuiRequest(kRequestSetMaster, 17, 1);
            e.Process(16);
        } else {
            e->SetModuleType(17, kRing, true, true);
        }
        ASSERT_EQ(e->Descriptor(17).master, 1);
        EXPECT_EQ(runs(e, 17), 0);
        EXPECT_EQ(runs(e, 3), kNumVoices);
    }
}

TEST(GuiRequests, NewestWinsAndBadRequestsAreIgnored)
{
    Engine e;
    // Two requests are posted before one Process call and only the second is applied, since a
    // newer request replaces a waiting one. A panel rebuild is then pending.
    e->PostGuiRequest(kRequestChangeType, 3, kTypeMixer);
    e->PostGuiRequest(kRequestChangeType, 4, kTypeAmplifier);
    e.Process(1);
    EXPECT_EQ(e->Descriptor(3).type, kTypeEmpty);
    EXPECT_EQ(e->Descriptor(4).type, kTypeAmplifier);
    EXPECT_TRUE(e->PanelRebuildPending());

    // Each entry is request, slot or position, value. Out-of-range slots, types and positions and
    // the unknown request 9 must all be ignored without touching types or panel order.
    for (auto r : {std::vector<int>{kRequestChangeType, 18, kTypeAmplifier},
                   {kRequestChangeType, -1, kTypeAmplifier},
                   {kRequestChangeType, 2, kNumModuleTypes},
                   {kRequestChangeType, 2, -3},
                   {kRequestSetMaster, 40, 1},
                   {kRequestMoveSlot, 0, 99},
                   {kRequestRouteOutputs, -7, -1},
                   {kRequestRemoveEmpty, 18, -1},
                   {9, 0, 0}}) {
        e->PostGuiRequest(r[0], r[1], r[2]);
        e.Process(1);
    }
    for (int s = 0; s < kNumSlots; ++s) {
        EXPECT_EQ(e->Descriptor(s).type, s == 4 ? kTypeAmplifier : kTypeEmpty) << s;
        EXPECT_EQ(e->PanelOrder(s), s);
    }
    // With only slot 4 not Empty, making it master leaves no voice slot, so Empty slots count as
    // neither.
    e->PostGuiRequest(kRequestSetMaster, 4, 1);
    e.Process(1);
    EXPECT_EQ(e->Descriptor(4).master, 1);
    EXPECT_TRUE(e->MasterSlotsExist());
    EXPECT_FALSE(e->VoiceSlotsExist());
}

// The editor thread posts requests as fast as it can while the audio side runs 300 calls.
// Afterwards a last request must still be applied on the very next call.
TEST(GuiRequests, PostedFromAnotherThreadRunBeforeTheNextCall)
{
    Engine e(48000.0, 64);
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        int n = 0;
        while (!stop.load()) {
            e->PostGuiRequest(kRequestChangeType, n % kNumSlots, (n % 3 == 0) ? kTypeMixer : kTypeEmpty);
            ++n;
            std::this_thread::yield();
        }
    });
    for (int call = 0; call < 300; ++call)
        e.Process(64);
    stop = true;
    editor.join();
    e->PostGuiRequest(kRequestChangeType, 11, kTypeAmplifier);
    e.Process(64);
    EXPECT_EQ(e->Descriptor(11).type, kTypeAmplifier);
}

TEST(Parameters, VoicesChangeStopsNotesAndReachesTheFirstVoicesOnly)
{
    Engine e;
    e->SetModuleType(0, kTypeOscillator, false, true);
    // The Voices selector is driven with entry/10 as its normalized value; entry 3 gives 8 voices
    // and entry 2 gives 4.
    auto setVoices = [&](int entry) { e->SetParamFromEditor(kParamVoices, entry / 10.0); };
    setVoices(3); // 8 voices
    ASSERT_EQ(e->ActiveVoiceCount(), 8);
    for (int k = 0; k < 6; ++k)
        e.Midi(0, 0x90, 60 + k, 100);
    e.Process(64);
    EXPECT_TRUE(e->Voice(5).gate);
    // Sending the current entry again must not count as a change.
    setVoices(3); // the same entry again: nothing stops
    EXPECT_TRUE(e->Voice(5).gate);
    // This attack is set before the change. It stays on voice 4 after the count drops to 4, while
    // the later 0.25 reaches voice 3 but not voice 4.
    e->SetParamFromEditor(kParamOutAttack, 0.5);
    setVoices(2); // 4 voices
    EXPECT_EQ(e->ActiveVoiceCount(), 4);
    // Changing the count stops all eight voices, leaving no gate and the envelope off.
    for (int v = 0; v < 8; ++v) {
        EXPECT_FALSE(e->Voice(v).gate) << v;
        EXPECT_EQ(e->Voice(v).env.stage, VoiceEnvelope::kOff) << v;
    }
    e->SetParamFromEditor(kParamOutAttack, 0.25);
    EXPECT_DOUBLE_EQ(e->Voice(3).env.attack, 0.25);
    EXPECT_DOUBLE_EQ(e->Voice(4).env.attack, 0.5);
}

TEST(Parameters, ExtraAndOwnIndexesAndTheSpare)
{
    Engine e;
    // Negative indexes address the extra parameters, from -288 for ExtraParamIndex(0, 0) up to -1
    // for ExtraParamIndex(17, 15), 288 entries in all. 300, 999 and -289 all resolve to the same
    // spare parameter, and GetParam gives null for index 301.
    EXPECT_EQ(e->GetParamEx(-288), e->GetParamEx(ExtraParamIndex(0, 0)));
    EXPECT_EQ(e->GetParamEx(ExtraParamIndex(17, 15)), e->GetParamEx(-1));
    EXPECT_EQ(e->GetParamEx(300), e->GetParamEx(999));
    EXPECT_EQ(e->GetParamEx(300), e->GetParamEx(-289));
    EXPECT_STREQ(e->GetParamEx(kParamPortaLegato)->GetName(), "Porta Legato");
    EXPECT_STREQ(e->GetParamEx(kParamMasterOutRight)->GetName(), "Master Out Right");
    // The own parameters never reach the host.
    EXPECT_EQ(e->GetParam(301), nullptr);
}

} // namespace
