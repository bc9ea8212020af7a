// The process call of a sounding patch allocates nothing, and no exception
// crosses the plug-in's C entry points (allocation failures injected).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "core/Module.h"
#include "tests/host/AllocationCounter.h"
#include "modules/ModuleRegistry.h"
#include "modules/ParamBlock.h"
#include "platform/Resources.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::Engine;

// Every designed factory program, eight notes held while the wheel, pitch
// bend and notes move.
TEST(RealTime, ProcessingASoundingPatchAllocatesNothing)
{
    Engine e(48000.0, 256);
    for (int program = 0; program < kNumPrograms; ++program) {
        if (std::strcmp(e->GetPresetName(program), "Init") == 0)
            continue;
        SCOPED_TRACE(e->GetPresetName(program));
        e->SelectProgram(program);
        for (int k = 0; k < 8; ++k)
            e.Midi(k, 0x90, 48 + 3 * k, 100);
        for (int call = 0; call < 40; ++call) // every module past its first blocks
            e.Process(256);
        std::size_t allocations = 0;
        {
            tv::test::AllocationCounter count;
            for (int call = 0; call < 100; ++call) {
                e.Midi(call % 200, 0xB0, 1, call % 128);
                e.Midi(call % 100, 0xE0, 0, (call * 5) % 128);
                if (call % 10 == 0) {
                    e.Midi(3, 0x80, 48 + 3 * (call / 10 % 8), 0);
                    e.Midi(9, 0x90, 48 + 3 * (call / 10 % 8), 90);
                }
                e.Process(256);
            }
            allocations = count.Allocations();
        }
        EXPECT_EQ(allocations, 0u);
        e->AllNotesOff();
    }
}

// A type change posted from the editor's thread has its 64 voice instances
// (and their delay lines) made there: the process call that applies it only
// swaps them in, with at most a few allocations for the slot's description.
TEST(RealTime, ASlotChangeFromTheEditorMakesNoInstanceOnTheAudioThread)
{
    Engine e(48000.0, 256);
    for (int type : {kTypeOscillator, kTypeLadder, kTypeDelayLine, kTypeReverb, kTypeStereoBbdDelay}) {
        SCOPED_TRACE(type);
        e->PostGuiRequest(kRequestChangeType, 2, type);
        std::size_t allocations;
        {
            tv::test::AllocationCounter count;
            e.Process(256);
            allocations = count.Allocations();
        }
        EXPECT_EQ(e->Descriptor(2).type, type);
        EXPECT_LT(allocations, static_cast<std::size_t>(kNumVoices));
    }
}

// The module library with every instance's making watched: made at all, and
// made while the watched plug-in object's lock is held by the making thread.
Tarnvale* gWatched = nullptr;
int gMade = 0;
int gMadeUnderLock = 0;

std::unique_ptr<Module> MakeWatched(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host)
{
    ++gMade;
    if (gWatched && gWatched->Mutex().OwnedHere())
        ++gMadeUnderLock;
    return ModuleRegistry().Create(desc, voice, host);
}

const ModuleCatalog& WatchedCatalog()
{
    static const std::array<ModuleTypeInfo, kNumModuleTypes> rows = [] {
        std::array<ModuleTypeInfo, kNumModuleTypes> r{};
        for (int t = 0; t < kNumModuleTypes; ++t) {
            r[static_cast<std::size_t>(t)] = *ModuleRegistry().Type(t);
            r[static_cast<std::size_t>(t)].create = MakeWatched;
        }
        return r;
    }();
    static const std::vector<int> lists[kNumCategories] = {
        ModuleRegistry().CategoryList(0), ModuleRegistry().CategoryList(1), ModuleRegistry().CategoryList(2),
        ModuleRegistry().CategoryList(3), ModuleRegistry().CategoryList(4), ModuleRegistry().CategoryList(5),
        ModuleRegistry().CategoryList(6), ModuleRegistry().CategoryList(7), ModuleRegistry().CategoryList(8),
    };
    static const ModuleCatalog catalog(rows, SetUpEmptyParams, lists);
    return catalog;
}

// Every way a whole program is loaded makes its module instances on the
// calling thread before taking the lock, so the audio thread waits for the
// swap alone, never for the parsing and the instances' delay lines.
TEST(RealTime, ProgramLoadsMakeTheirInstancesOutsideTheLock)
{
    auto plug = std::make_unique<Tarnvale>(nullptr, WatchedCatalog(), tv::test::TestSettingsFile());
    vst::Effect* e = plug->GetEffect();
    const auto dispatch = [e](vst::int32 op, vst::int32 idx, vst::intptr value, void* ptr = nullptr, float opt = 0.0f) {
        return e->dispatcher(e, op, idx, value, ptr, opt);
    };
    plug->FillEmptyPresets(kNumPrograms);
    plug->HostHasEffect();
    dispatch(vst::kOpen, 0, 0);
    dispatch(vst::kSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(vst::kSetBlockSize, 0, 256);
    dispatch(vst::kMainsChanged, 0, 1);

    void* data = nullptr;
    auto size = dispatch(vst::kGetChunk, 0, 0, &data);
    const std::vector<char> bank(static_cast<char*>(data), static_cast<char*>(data) + size);
    dispatch(vst::kSetProgram, 0, 2);
    size = dispatch(vst::kGetChunk, 1, 0, &data);
    const std::vector<char> program(static_cast<char*>(data), static_cast<char*>(data) + size);
    const platform::Resource factory = platform::FindResource("PROGINIT", "PROGDATA");
    ASSERT_NE(factory.data, nullptr);
    plug->CopyProgram();

    struct Case {
        const char* name;
        std::function<void()> load;
    };
    const Case cases[] = {
        {"host program change", [&] { dispatch(vst::kSetProgram, 0, 3); }},
        {"program chunk",
         [&] {
             dispatch(vst::kSetChunk, 1, static_cast<vst::intptr>(program.size()), const_cast<char*>(program.data()));
         }},
        {"bank chunk",
         [&] { dispatch(vst::kSetChunk, 0, static_cast<vst::intptr>(bank.size()), const_cast<char*>(bank.data())); }},
        {"paste", [&] { plug->PasteProgram(); }},
        {"factory bank", [&] { plug->ReadBankImage(factory.data, static_cast<int>(factory.size)); }},
    };
    gWatched = plug.get();
    for (const Case& c : cases) {
        gMade = gMadeUnderLock = 0;
        c.load();
        EXPECT_GE(gMade, kNumSlots) << c.name;
        EXPECT_EQ(gMadeUnderLock, 0) << c.name;
    }
    gWatched = nullptr;
}

// Allocation failures at many points of a bank load, a program change and
// state requests: every call answers (success or failure), nothing escapes,
// and the plug-in works on afterwards.
TEST(RealTime, AllocationFailuresNeverEscapeTheEntryPoints)
{
    Engine source;
    void* data = nullptr;
    const auto size = source.Dispatch(vst::kGetChunk, 0, 0, &data);
    const std::vector<char> bank(static_cast<char*>(data), static_cast<char*>(data) + size);

    Engine e;
    for (std::size_t after : {0u, 3u, 30u, 300u, 3000u, 30000u}) {
        SCOPED_TRACE(after);
        {
            tv::test::FailAllocations fail(after);
            e.Dispatch(vst::kSetChunk, 0, static_cast<vst::intptr>(bank.size()), const_cast<char*>(bank.data()));
        }
        {
            tv::test::FailAllocations fail(after);
            e.Dispatch(vst::kSetProgram, 0, 3);
        }
        {
            tv::test::FailAllocations fail(after);
            void* out = nullptr;
            e.Dispatch(vst::kGetChunk, 0, 0, &out);
        }
        // Working on: a bank loads and a note sounds.
        ASSERT_EQ(e.Dispatch(vst::kSetChunk, 0, static_cast<vst::intptr>(bank.size()), const_cast<char*>(bank.data())),
                  1);
        e.Dispatch(vst::kSetProgram, 0, 2); // a factory program (the fixture's program 0 is empty)
        e.Midi(0, 0x90, 60, 100);
        double peak = 0.0;
        for (int call = 0; call < 20; ++call) {
            e.Process(512);
            for (double v : e.Out(0))
                peak = std::max(peak, std::fabs(v));
        }
        EXPECT_GT(peak, 0.0);
        e->AllNotesOff();
    }
}

} // namespace
