// The process call of a sounding patch allocates nothing, and no exception
// crosses the plug-in's C entry points (allocation failures injected).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/EngineFixture.h"
#include "host/AllocationCounter.h"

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
    for (int type : {1, 3, 34, 35, 51}) {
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
