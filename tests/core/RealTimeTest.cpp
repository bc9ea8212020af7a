// The process call of a sounding patch allocates nothing, and no exception
// crosses the plug-in's C entry points (allocation failures injected).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "core/Module.h"
#include "tests/host/AllocationCounter.h"
#include "tests/host/FutexCounter.h"
#include "core/ProgramState.h"
#include "dsp/SharedRateTables.h"
#include "modules/ModuleRegistry.h"
#include "modules/ParamBlock.h"
#include "platform/Resources.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using tv::test::Engine;
using tv::test::VoiceHolding;

// Slot types and modes: of a program's stored state, and of the live engine.
using Slots = std::vector<std::pair<int, bool>>;

Slots StoredSlots(Tarnvale& plug, int program)
{
    ProgramState s;
    EXPECT_GT(ReadProgramState(plug.GetPreset(program)->State(), 0, plug.Modules(), s), 0);
    Slots slots;
    for (const ProgramState::Slot& slot : s.slots)
        slots.emplace_back(slot.type, slot.master);
    return slots;
}

Slots LiveSlots(Tarnvale& plug)
{
    IMutexLock lock(plug.Mutex());
    Slots slots;
    for (int s = 0; s < kNumSlots; ++s)
        slots.emplace_back(plug.Descriptor(s).type, plug.Descriptor(s).master != 0);
    return slots;
}

// Another thread holds the plug-in lock from construction until Release.
class HeldElsewhere {
public:
    explicit HeldElsewhere(PluginMutex& mutex)
        : mThread([this, &mutex] {
              IMutexLock lock(mutex);
              mHolding = true;
              while (!mRelease)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
          })
    {
        while (!mHolding)
            std::this_thread::yield();
    }
    ~HeldElsewhere() { Release(); }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;
    void Release()
    {
        mRelease = true;
        if (mThread.joinable())
            mThread.join();
    }

private:
    std::atomic<bool> mHolding{false};
    std::atomic<bool> mRelease{false};
    std::thread mThread;
};

// Process calls back to back (no pause for the worker) until `count` more
// MIDI program changes have been installed, at most `limit` calls.
void ProcessUntilChanged(Engine& e, long count, int limit = 200000)
{
    const long target = e->ProgramChangesDone() + count;
    for (int call = 0; call < limit && e->ProgramChangesDone() < target; ++call)
        e.Process(256);
}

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

// Every factory program reached by a MIDI program change, a note struck
// after it in the same event list and the calls coming back to back, live
// and offline (where the audio thread waits for the build): the audio thread
// allocates nothing and never waits for the lock (the worker builds without
// it), and the program arrives whole, the note sounding in it.
TEST(RealTime, AMidiProgramChangeNeitherAllocatesNorWaitsOnTheAudioThread)
{
    Engine e(48000.0, 256);
    e.Dispatch(vst::kSetProgram, 0, 2);
    e.Process(256); // the fixture's buffers are made
    for (int k = 0; k < 2 * kNumPrograms; ++k) {
        const bool offline = k >= kNumPrograms;
        const int program = k % kNumPrograms;
        e->SetRenderMode(offline ? ProgramChangeSchedule::Mode::kRendering : ProgramChangeSchedule::Mode::kLive);
        SCOPED_TRACE(testing::Message() << program << " " << e->GetPresetName(program) << (offline ? " offline" : ""));
        const long waits = e->Mutex().AudioWaits();
        std::size_t allocations;
        {
            tv::test::AllocationCounter count;
            e.Midi(0, 0xC0, program, 0);
            e.Midi(0, 0x90, 60, 100);
            ProcessUntilChanged(e, 1);
            for (int call = 0; call < 20; ++call) // the new patch plays
                e.Process(256);
            allocations = count.Allocations();
        }
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(e->Mutex().AudioWaits(), waits);
        EXPECT_EQ(e->GetCurrentPresetIdx(), program);
        EXPECT_EQ(LiveSlots(e.Plug()), StoredSlots(e.Plug(), program));
        EXPECT_GE(VoiceHolding(e, 60), 0) << "the note came before the change";
        e->AllNotesOff();
    }
}

// Nor does the audio thread wake the worker or wait for any thread (no futex
// call from the change to the new program playing): waking a thread is a
// system call that can last as long as the work it starts.
TEST(RealTime, AMidiProgramChangeWakesNoThread)
{
    Engine e(48000.0, 256);
    e->SetRenderMode(ProgramChangeSchedule::Mode::kLive); // offline, the audio thread waits for the build
    e.Dispatch(vst::kSetProgram, 0, 2);
    e.Process(256);
    const std::size_t calls = tv::test::CountFutexCalls([&] {
        for (int program : {7, 30, 2}) {
            e.Midi(0, 0xC0, program, 0);
            e.Midi(0, 0x90, 60, 100);
            ProcessUntilChanged(e, 1);
            for (int call = 0; call < 20; ++call) // the replaced patch is given back
                e.Process(256);
        }
    });
    if (calls == tv::test::kFutexCountUnavailable)
        GTEST_SKIP() << "futex calls cannot be counted here";
    EXPECT_EQ(calls, 0u);
    EXPECT_EQ(e->GetCurrentPresetIdx(), 2);
}

// Messages after a program change wait for it and run in their order on the
// new program: notes after it sound (the change's all-notes-off came first),
// and a controller after it drives the MIDI source the new program assigns.
// Of two changes due at once with a note between them, each acts in its
// place, live and offline: the note plays on the first, then the second ends
// it.
TEST(RealTime, MessagesAfterAProgramChangeActOnTheNewProgramInOrder)
{
    Engine e(48000.0, 256);
    // Program 5 assigns MIDI source 1 to controller 20; program 6 none.
    e->SelectProgram(5);
    e->SetMidiSourceController(0, 20);
    e->ModifyCurrentPreset();
    e->SelectProgram(6);
    e->SetMidiSourceController(0, -1);
    e->ModifyCurrentPreset();

    struct Message {
        int status, d1, d2;
    };
    enum class Way { kOffline, kHeld };
    struct Case {
        const char* what;
        std::vector<Message> list;
        Way way;
        long changes;
        int program;
        std::vector<int> keysHeld, keysReleased;
        double source; // MIDI source 1 afterwards
    };
    const std::vector<Message> changeThenPlay = {{0x90, 60, 100}, {0xC0, 5, 0}, {0xB0, 20, 127}, {0x90, 64, 100}};
    const std::vector<Message> twoChanges = {
        {0xC0, 5, 0}, {0x90, 60, 100}, {0xC0, 6, 0}, {0xB0, 20, 127}, {0x90, 64, 100}};
    const Case cases[] = {
        {"note, change, controller, note", changeThenPlay, Way::kHeld, 1, 5, {64}, {60}, 1.0},
        {"the same offline", changeThenPlay, Way::kOffline, 1, 5, {64}, {60}, 1.0},
        {"controller before the change",
         {{0xB0, 20, 127}, {0xC0, 5, 0}, {0x90, 64, 100}},
         Way::kHeld,
         1,
         5,
         {64},
         {},
         0.0},
        {"two changes offline", twoChanges, Way::kOffline, 2, 6, {64}, {60}, 0.0},
        {"two changes live", twoChanges, Way::kHeld, 2, 6, {64}, {60}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e->SetRenderMode(c.way == Way::kOffline ? ProgramChangeSchedule::Mode::kRendering
                                                : ProgramChangeSchedule::Mode::kLive);
        e->SelectProgram(6);
        e->GetMidiSources().value[0] = 0.0;
        for (const Message& m : c.list)
            e.Midi(0, m.status, m.d1, m.d2);
        ProcessUntilChanged(e, c.changes);
        e.Process(256);
        EXPECT_EQ(e->GetCurrentPresetIdx(), c.program);
        for (int key : c.keysHeld)
            EXPECT_GE(VoiceHolding(e, key), 0) << key;
        for (int key : c.keysReleased)
            EXPECT_LT(VoiceHolding(e, key), 0) << key;
        EXPECT_EQ(e->GetMidiSources().value[0], c.source);
        e->AllNotesOff();
    }
}

// The audio thread never waits out another thread's hold of the plug-in lock:
// the process call gives up after its bound and leaves the engine as it was,
// and MIDI events arriving meanwhile run, in order, at the next call.
TEST(RealTime, AProcessCallDoesNotWaitOutAnotherThreadsHold)
{
    Engine e(48000.0, 256);
    tv::test::PrepareVoicePatch(e, 3);
    HeldElsewhere holder(e->Mutex());
    const long misses = e->Mutex().AudioMisses();
    const long long ticks = e->ControlTickCount();
    vst::MidiEvent on[2]{};
    for (int k = 0; k < 2; ++k) {
        on[k].type = vst::kEventMidi;
        on[k].byteSize = sizeof(vst::MidiEvent);
        on[k].midiData[0] = static_cast<char>(k == 0 ? 0x90 : 0x80);
        on[k].midiData[1] = 60;
        on[k].midiData[2] = 100;
    }
    // Note on, then off; and again on alone: the inbox keeps their order.
    vst::Events both{2, 0, {reinterpret_cast<vst::Event*>(&on[0]), reinterpret_cast<vst::Event*>(&on[1])}};
    vst::Events again{1, 0, {reinterpret_cast<vst::Event*>(&on[0]), nullptr}};
    e.Dispatch(vst::kProcessEvents, 0, 0, &both);
    e.Dispatch(vst::kProcessEvents, 0, 0, &again);
    e.Process(256); // comes back while the lock is still held
    holder.Release();
    EXPECT_EQ(e->Mutex().AudioMisses(), misses + 3);
    EXPECT_EQ(e->ControlTickCount(), ticks) << "the engine ran without the lock";
    e.Process(256);
    EXPECT_GE(VoiceHolding(e, 60), 0);
}

// The host's parameter changes need no lock: setParameter returns while
// another thread holds the plug-in lock (a host automating in a tight loop
// never holds the lock the audio thread waits for). The next holder hears
// them: getParameter, the engine at its next process call, and a program
// change after them, which keeps them in the program it leaves and then plays
// its own values. It hears each parameter's newest value in the order the
// host gave them, which is neither the parameters' order nor its reverse
// here: MIDI learn binds the last.
TEST(RealTime, HostParameterChangesWaitForNoLockAndKeepTheirOrder)
{
    Engine e(48000.0, 256);
    vst::Effect* fx = e->GetEffect();
    const auto volume = [&] {
        IMutexLock lock(e->Mutex());
        return e->Volume();
    };
    e->ArmMidiLearn(true, false);
    HeldElsewhere holder(e->Mutex());
    std::atomic<bool> posted{false};
    std::thread host([&] {
        fx->setParameter(fx, kParamVolume, 0.125f); // 0.25 of the range 0..2
        fx->setParameter(fx, kParamVoices, 0.3f);   // 8 voices
        fx->setParameter(fx, kParamOutSustain, 0.5f);
        fx->setParameter(fx, kParamVolume, 0.375f); // the newest value counts, and comes last
        posted = true;
    });
    // A generous limit, only so that a call that waits for the lock fails
    // the test rather than hanging it.
    for (int ms = 0; ms < 10000 && !posted; ++ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(posted) << "setParameter waited for the plug-in lock";
    holder.Release();
    host.join();

    EXPECT_FLOAT_EQ(fx->getParameter(fx, kParamVolume), 0.375f);
    e.Midi(0, 0xB0, 20, 0);
    EXPECT_EQ(e->MidiLearnTarget(20), kParamVolume);
    e.Process(256);
    EXPECT_DOUBLE_EQ(volume(), 0.75);
    EXPECT_EQ(e->ActiveVoiceCount(), 8);

    // Posted before a program change: stored in the program left, then
    // replaced by the new program's own value.
    Engine other(48000.0, 256);
    other.Dispatch(vst::kSetProgram, 0, 5);
    const float fifth = other->GetEffect()->getParameter(other->GetEffect(), kParamVolume);
    ASSERT_NE(fifth, 0.625f);
    fx->setParameter(fx, kParamVolume, 0.625f);
    e.Dispatch(vst::kSetProgram, 0, 5);
    EXPECT_FLOAT_EQ(fx->getParameter(fx, kParamVolume), fifth);
    e.Dispatch(vst::kSetProgram, 0, 0);
    EXPECT_FLOAT_EQ(fx->getParameter(fx, kParamVolume), 0.625f);
}

// A table built with every rate's tables: the newest rate it was built for.
struct RateProbe {
    explicit RateProbe(double rate) : sampleRate(rate) { sBuiltFor = rate; }
    double sampleRate;
    static inline std::atomic<double> sBuiltFor{0.0};
};
TV_RATE_TABLE(RateProbe);

// A host's rate change builds the new rate's tables before it takes the
// plug-in lock: the audio thread never waits for them.
TEST(RealTime, ARateChangeBuildsItsTablesOutsideTheLock)
{
    Engine e(48000.0, 256);
    constexpr float kNewRate = 50401.0f; // a rate nothing else here uses: its tables are built now
    std::atomic<bool> returned{false};
    std::thread host;
    {
        IMutexLock hold(e->Mutex());
        host = std::thread([&] {
            e.Dispatch(vst::kSetSampleRate, 0, 0, nullptr, kNewRate);
            returned = true;
        });
        // A generous limit, only so that a build under the lock fails the test.
        for (int ms = 0; ms < 10000 && RateProbe::sBuiltFor != kNewRate; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(RateProbe::sBuiltFor, kNewRate) << "the tables wait for the lock";
        EXPECT_FALSE(returned);
    }
    host.join();
    EXPECT_EQ(e->GetSampleRate(), kNewRate);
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
