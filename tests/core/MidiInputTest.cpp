// MIDI input: queue timing, channel messages, controllers, MIDI learn,
// program change and MIDI Thru.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/EditorLink.h"
#include "tests/core/EngineFixture.h"
#include "tests/host/AllocationCounter.h"
#include "tools/host/TestHost.h"
#include "modules/ModuleRegistry.h"

namespace {

using tv::test::Engine;

using tv::test::Block;
using tv::test::FakeEditor;
using tv::test::PrepareVoicePatch;
using tv::test::SetPlain;
using tv::test::VoiceHolding;

// Automation events the in-process plug-in sent to its host.
std::vector<std::pair<int, float>> gAutomations;

vst::intptr RecordingHost(vst::Effect*, vst::int32 opcode, vst::int32 index, vst::intptr, void*, float opt)
{
    if (opcode == vst::kHostAutomate)
        gAutomations.emplace_back(index, opt);
    return 0;
}

TEST(MidiInput, EventsRunAtTheNearestControlBlockStart)
{
    // 44100 Hz: blocks of 44 samples. Offsets beyond one block are queued
    // L / 2 later, so they run at the block start nearest to them.
    struct Case {
        int offset;
        int key;
        int firstSample; // -1: not within the run
    };
    const Case cases[] = {
        {100, 63, 88}, {30, 61, 0},        {60, 62, 44},        {44, 64, 0},    {45, 65, 44},
        {-5, 66, 0},   {INT32_MIN, 67, 0}, {INT32_MAX, 68, -1}, {154, 69, 132}, {155, 70, 176},
    };
    Engine e;
    PrepareVoicePatch(e, 5); // 16 voices
    for (const Case& c : cases)
        e.Midi(c.offset, 0x90, c.key, 100);
    std::vector<int> first(std::size(cases), -1);
    for (int n = 0; n < 300; ++n) {
        e.Process(1);
        for (std::size_t i = 0; i < std::size(cases); ++i)
            if (first[i] < 0 && VoiceHolding(e, cases[i].key) >= 0)
                first[i] = n;
    }
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(first[i], cases[i].firstSample) << "offset " << cases[i].offset;
}

TEST(MidiInput, EqualOffsetsRunInArrivalOrder)
{
    struct Case {
        int firstStatus, secondStatus;
        bool sounding;
    };
    for (const Case& c : {Case{0x90, 0x80, false}, Case{0x80, 0x90, true}}) {
        Engine e;
        PrepareVoicePatch(e, 0);
        e.Midi(100, c.firstStatus, 60, 100);
        e.Midi(100, c.secondStatus, 60, 100);
        e.Process(512);
        EXPECT_EQ(e->Voice(0).gate, c.sounding);
    }
}

TEST(MidiInput, VelocityZeroNoteOnReleases)
{
    Engine e;
    PrepareVoicePatch(e, 0);
    e.Midi(0, 0x90, 60, 100);
    Block(e, 10);
    e.Midi(0, 0x91, 60, 0); // any channel
    Block(e);
    EXPECT_FALSE(e->Voice(0).gate);
    EXPECT_EQ(e->Voice(0).env.stage, VoiceEnvelope::kRelease);
    EXPECT_EQ(e->Values().single, 0.0);
}

TEST(MidiInput, PitchBendAndChannelPressure)
{
    struct Case {
        int lsb, msb;
        double bend;
    };
    const Case cases[] = {{0, 0, -1.0}, {0, 64, 0.0}, {0, 96, 0.5}, {127, 127, 8191.0 / 8192.0}, {1, 64, 1.0 / 8192.0}};
    Engine e;
    for (const Case& c : cases) {
        e.Midi(0, 0xE3, c.lsb, c.msb);
        Block(e);
        EXPECT_EQ(e->Values().pBend, c.bend);
        EXPECT_EQ(e->Values().pBendPlus, (c.bend + 1.0) / 2.0);
    }
    e.Midi(0, 0xD0, 100, 0);
    Block(e);
    EXPECT_DOUBLE_EQ(e->Values().chAft, 100 / 127.0);
}

TEST(MidiInput, ControllerOneDrivesTheWheelAndTheFirstMatchingSource)
{
    Engine e;
    e->SetMidiSourceController(3, 1);
    e->SetMidiSourceController(5, 1); // a second source on the same controller stays still
    e->SetMidiSourceController(0, 7);
    e->SetMidiLearnEntry(1, kParamVolume); // never acts for controller 1
    const double volume = e->GetParam(kParamVolume)->Value();
    for (int v : {0, 64, 127}) {
        SCOPED_TRACE(v);
        e.Midi(0, 0xB0, 1, v);
        e.Midi(0, 0xB0, 7, 127 - v);
        Block(e);
        EXPECT_DOUBLE_EQ(e->Values().mwPlus, v / 127.0);
        EXPECT_DOUBLE_EQ(e->Values().mw, 2.0 * v / 127.0 - 1.0);
        EXPECT_DOUBLE_EQ(e->GetMidiSources().value[3], v / 127.0);
        EXPECT_EQ(e->GetMidiSources().value[5], 0.0);
        EXPECT_DOUBLE_EQ(e->GetMidiSources().value[0], (127 - v) / 127.0);
        EXPECT_EQ(e->GetParam(kParamVolume)->Value(), volume);
    }
}

TEST(MidiInput, LearnedControllerSetsItsParameterOncePerValue)
{
    FakeEditor editor;
    Tarnvale plug(&RecordingHost, ModuleRegistry(), tv::test::TestSettingsFile());
    plug.HostHasEffect();
    vst::Effect* fx = plug.GetEffect();
    fx->dispatcher(fx, vst::kSetSampleRate, 0, 0, nullptr, 44100.0f);
    fx->dispatcher(fx, vst::kSetBlockSize, 0, 512, nullptr, 0.0f);
    fx->dispatcher(fx, vst::kMainsChanged, 0, 1, nullptr, 0.0f);
    plug.SetEditorLink(&editor);
    plug.SetMidiLearnEntry(7, kParamOutSustain); // range 0..1
    std::vector<double> in(44, 0.0), outL(44), outR(44);
    double* ins[2] = {in.data(), in.data()};
    double* outs[2] = {outL.data(), outR.data()};
    gAutomations.clear();

    for (int v : {64, 64, 10}) {
        plug.ProcessMidiMsg(MidiMessage{0, 0xB0, 7, static_cast<std::uint8_t>(v)});
        plug.ProcessBlock(ins, outs, 44);
    }
    EXPECT_DOUBLE_EQ(plug.GetParam(kParamOutSustain)->Value(), 10 / 127.0);
    ASSERT_EQ(gAutomations.size(), 2u);
    EXPECT_EQ(gAutomations[0].first, kParamOutSustain);
    EXPECT_FLOAT_EQ(gAutomations[0].second, 64 / 127.0f);
    EXPECT_FLOAT_EQ(gAutomations[1].second, 10 / 127.0f);
    ASSERT_EQ(editor.controls.size(), 2u);
    EXPECT_EQ(editor.controls[0].first, kParamOutSustain);
    EXPECT_DOUBLE_EQ(editor.controls[0].second, 64 / 127.0);
    plug.SetEditorLink(nullptr);
}

TEST(MidiInput, LearnAndUnlearn)
{
    // Steps: a controller number moves a controller, kKnob the parameter's
    // knob to 0.3 (for "Voices", from 1 voice to 8: a change that sends every
    // parameter to the voices again).
    constexpr int kKnob = -1;
    struct Case {
        const char* name;
        bool unlearn;
        int param;
        int boundBefore; // controller bound to the parameter before arming, or -1
        std::vector<int> steps;
        int boundAfter;
        bool stillLearning;
    };
    const Case cases[] = {
        {"controller then knob", false, kParamVolume, -1, {20, kKnob}, 20, false},
        {"knob then controller", false, kParamVolume, -1, {kKnob, 20}, 20, false},
        {"controller only waits", false, kParamVolume, -1, {20}, -1, true},
        {"rebinding moves the parameter", false, kParamVolume, 20, {21, kKnob}, 21, false},
        {"unlearn by controller", true, kParamVolume, 20, {20}, -1, false},
        {"unlearn by knob", true, kParamVolume, 20, {kKnob}, -1, false},
        {"Voices knob then controller", false, kParamVoices, -1, {kKnob, 20}, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEditor editor;
        Engine e;
        PrepareVoicePatch(e, 0); // 1 voice
        e->SetEditorLink(&editor);
        if (c.boundBefore >= 0)
            e->SetMidiLearnEntry(c.boundBefore, c.param);
        const double before = e->GetParam(c.param)->GetNormalized();
        e->ArmMidiLearn(true, c.unlearn);
        for (int step : c.steps) {
            if (step == kKnob)
                e->SetParamFromEditor(c.param, 0.3);
            else
                e.Midi(0, 0xB0, step, 127);
        }
        Block(e); // a captured controller is not queued: nothing moves the parameter to its maximum
        EXPECT_DOUBLE_EQ(e->GetParam(c.param)->GetNormalized(),
                         std::find(c.steps.begin(), c.steps.end(), kKnob) != c.steps.end() ? 0.3 : before);
        EXPECT_EQ(e->IsLearning(), c.stillLearning);
        EXPECT_EQ(editor.learnButtonOff, c.stillLearning ? 0 : 1);
        for (int cc = 0; cc < kNumLearnControllers; ++cc)
            EXPECT_EQ(e->MidiLearnTarget(cc), cc == c.boundAfter ? c.param : -1) << cc;
        if (c.boundAfter >= 0) {
            e.Midi(0, 0xB0, c.boundAfter, 127);
            Block(e);
            EXPECT_EQ(e->GetParam(c.param)->GetNormalized(), 1.0);
            EXPECT_EQ(e->ActiveVoiceCount(), c.param == kParamVoices ? 64 : 1);
        }
        e->SetEditorLink(nullptr);
    }
}

// A bound controller sent before learn was armed and run after it (one sent
// while learning is captured, never queued) is neither move learn waits for:
// the parameter it sets is not captured.
TEST(MidiInput, AControllerQueuedBeforeArmingIsNoLearnMove)
{
    for (bool unlearn : {false, true}) {
        SCOPED_TRACE(unlearn ? "unlearn" : "learn");
        Engine e;
        e->SetMidiLearnEntry(7, kParamVolume);
        e.Midi(400, 0xB0, 7, 0); // runs at the block start nearest sample 400
        e->ArmMidiLearn(true, unlearn);
        if (!unlearn)
            e.Midi(0, 0xB0, 20, 127); // learn then waits for a parameter
        Block(e, 12);
        EXPECT_EQ(e->GetParam(kParamVolume)->GetNormalized(), 0.0); // the controller acted
        EXPECT_TRUE(e->IsLearning());
        EXPECT_EQ(e->MidiLearnTarget(7), kParamVolume);
        EXPECT_EQ(e->MidiLearnTarget(20), -1);
    }
}

TEST(MidiInput, ProgramChangeActsAtItsOffsetUnlessIgnored)
{
    struct Case {
        bool ignore;
        int program;
        int expected;
    };
    for (const Case& c : {Case{false, 3, 3}, Case{true, 3, 0}, Case{false, 64, 0}}) {
        SCOPED_TRACE(testing::Message() << c.ignore << " " << c.program);
        Engine e;
        ASSERT_EQ(e->GetCurrentPresetIdx(), 0);
        e->GetSettings().SetIgnoreProgramChange(c.ignore);
        e.Midi(300, 0xC5, c.program, 0);
        EXPECT_EQ(e->GetCurrentPresetIdx(), 0) << "before its time";
        e.Process(256);
        EXPECT_EQ(e->GetCurrentPresetIdx(), 0) << "before its time";
        if (c.expected != 0)
            e.ProcessUntilProgramChanged(256);
        else
            e.Process(256);
        EXPECT_EQ(e->GetCurrentPresetIdx(), c.expected);
    }
}

TEST(MidiInput, MidiThruEchoesEveryMessage)
{
    const char* path = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(path, nullptr);
    const std::vector<tv::test::MidiMessage> sent = {
        {3, {0x90, 60, 100}}, {5, {0xB0, 121, 0}}, {7, {0xF8, 0, 0}}, {9, {0xC0, 70, 0}}, {11, {0x80, 60, 0}}};
    for (bool thru : {true, false}) {
        SCOPED_TRACE(thru);
        tv::test::TempHome home;
        const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Wendmoor";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "tarnvale.ini") << "[MIDI Global]\nMIDI Thru=" << (thru ? "true" : "false") << "\n";
        tv::test::TestHost host;
        ASSERT_TRUE(host.Load(path)) << host.Error();
        host.Open();
        host.SetSampleRate(44100.0);
        host.SetBlockSize(256);
        host.Resume();
        host.SendMidi(sent);
        host.Process(256);
        const std::vector<tv::test::SentEvent> echoed = host.SentEvents();
        ASSERT_EQ(echoed.size(), thru ? sent.size() : 0u);
        for (std::size_t i = 0; i < echoed.size(); ++i) {
            EXPECT_EQ(echoed[i].type, vst::kEventMidi);
            EXPECT_EQ(echoed[i].delta, sent[i].delta);
            ASSERT_GE(echoed[i].bytes.size(), 3u);
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ(echoed[i].bytes[b], sent[i].bytes[b]) << i << ":" << b;
        }
        host.Suspend();
        host.Close();
    }
}

} // namespace

namespace {

using tv::test::Engine;
using tv::test::PrepareVoicePatch;
using tv::test::VoiceHolding;

struct TimedMessage {
    long time; // samples from the start
    int status, d1, d2;
};

// Plays messages at absolute times in calls of `block` frames, each message
// handed to the call that contains its time, as a host does; then runs on for
// a few control blocks.
void PlayInCalls(Engine& e, const std::vector<TimedMessage>& messages, int block)
{
    const long end = messages.back().time + 200 + block;
    std::size_t next = 0;
    for (long start = 0; start < end; start += block) {
        for (; next < messages.size() && messages[next].time < start + block; ++next) {
            const TimedMessage& m = messages[next];
            e.Midi(static_cast<int>(m.time - start), m.status, m.d1, m.d2);
        }
        e.Process(block);
    }
}

TEST(MidiInput, MessagesRunInTheHostsOrderAcrossCalls)
{
    for (double rate : {44100.0, 48000.0})
        for (int block : {1, 7, 64, 480, 512, 4096}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, calls of " << block);
            // Around a call boundary B: a release and a new strike of one key
            // (and the other way round) a few samples apart on either side.
            for (long boundary : {2L * block, 3L * block + (block > 8 ? block / 2 : 0)})
                for (bool endsHeld : {true, false}) {
                    Engine e(rate, block);
                    PrepareVoicePatch(e, 3);
                    const int first = endsHeld ? 0x80 : 0x90, second = endsHeld ? 0x90 : 0x80;
                    std::vector<TimedMessage> m = {{boundary - 40, 0x90, 60, 100},
                                                   {boundary - 4, first, 60, 100},
                                                   {boundary + 2, second, 60, 100}};
                    PlayInCalls(e, m, block);
                    EXPECT_EQ(VoiceHolding(e, 60) >= 0, endsHeld) << "boundary " << boundary;
                }
        }
}

TEST(MidiInput, AllNotesOffAndProgramChangesKeepTheirPlaceAmongTheNotes)
{
    Engine e;
    PrepareVoicePatch(e, 3);
    // All notes off first, a note after it in the same list: the note stays.
    e.Midi(10, 0xB0, 123, 0);
    e.Midi(20, 0x90, 64, 100);
    e.Process(512);
    EXPECT_GE(VoiceHolding(e, 64), 0);
    // A note, then all notes off later in the list: nothing hangs.
    e.Midi(10, 0x90, 67, 100);
    e.Midi(300, 0xB0, 120, 0);
    e.Process(512);
    EXPECT_LT(VoiceHolding(e, 67), 0);
    EXPECT_LT(VoiceHolding(e, 64), 0);
}

TEST(MidiInput, FarOffsetsAreClampedAndAFullQueueDropsTheNewest)
{
    Engine e(44100.0, 512);
    PrepareVoicePatch(e, 3);
    e.Midi(100000000, 0x90, 60, 100); // far beyond the call: its last sample
    e.Process(512);
    e.Process(64);
    EXPECT_GE(VoiceHolding(e, 60), 0);

    // Far more messages than the queue holds, without allocating.
    {
        tv::test::AllocationCounter count;
        for (int i = 0; i < 20000; ++i)
            e.Midi(100000000, 0xA0, 60, i & 0x7F);
        EXPECT_EQ(count.Allocations(), 0u);
    }
    e.Process(512);
    e.Process(512);
    EXPECT_GE(VoiceHolding(e, 60), 0);
}

TEST(MidiInput, ARateChangeWhileActiveKeepsTheVoiceCount)
{
    Engine e(44100.0, 512);
    PrepareVoicePatch(e, 3); // 8 voices
    e.Dispatch(vst::kSetSampleRate, 0, 0, nullptr, 48000.0f);
    e.Dispatch(vst::kSetBlockSize, 0, 256);
    EXPECT_EQ(e->ActiveVoiceCount(), 8);
    for (int k : {60, 64, 67, 71})
        e.Midi(0, 0x90, k, 100);
    e.Process(256);
    for (int k : {60, 64, 67, 71})
        EXPECT_GE(VoiceHolding(e, k), 0) << k;
}

// Virtual memory of this process in KiB (VmSize).
long VirtualKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stol(line.substr(7));
    return -1;
}

TEST(MidiInput, HugeBlockSizesKeepTheQueueBounded)
{
    for (int blockSize : {1 << 29, 300000000, 0x7FFFFFFF}) {
        SCOPED_TRACE(blockSize);
        Engine e(44100.0, 512);
        PrepareVoicePatch(e, 3);
        const long before = VirtualKiB();
        ASSERT_GT(before, 0);
        e.Dispatch(vst::kSetBlockSize, 0, blockSize);
        EXPECT_LT(VirtualKiB() - before, 256 * 1024) << "the queue's room follows the block size";
        // Events still reach the engine, a dense call of them included.
        for (int i = 0; i < 2000; ++i)
            e.Midi(i % 512, 0xA0, 60, i & 0x7F);
        e.Midi(0, 0x90, 60, 100);
        e.Process(512);
        e.Process(64);
        EXPECT_GE(VoiceHolding(e, 60), 0);
    }
}

} // namespace
