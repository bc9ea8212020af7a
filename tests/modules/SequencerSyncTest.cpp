// The sequencer family under the host's tempo and transport: a Beat Seq. and
// a Sequencer clocked by the "1/16" tempo gate and reset by "Start" play their
// patterns on the expected samples over several bars at 120 beats per
// minute, and start again with the transport. Driven in-process through the
// plug-in's process call with a host that reports its time information.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/EngineFixture.h"
#include "core/Module.h"
#include "core/Tarnvale.h"
#include "modules/ModuleRegistry.h"
#include "modules/sequencers/BeatSeq.h"
#include "modules/sequencers/Sequencer.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kHostBlock = 512;
constexpr int kL = 44;                     // control block at 44.1 kHz
constexpr double kSixteenth = 22050.0 / 4; // samples at 120 beats per minute
constexpr int kBeatSlot = 0, kSeqSlot = 1, kProbeSlot = 17;
constexpr unsigned kMasks[4] = {0x1111, 0x4444, 0x2A2A, 0x8001};

vst::TimeInfo gTime{};

vst::intptr TimeHost(vst::Effect*, vst::int32 opcode, vst::int32, vst::intptr, void*, float)
{
    return opcode == vst::kHostGetTime ? reinterpret_cast<vst::intptr>(&gTime) : 0;
}

// Voice 0's module of the last slot: after the sequencers in the voice's run
// list, it records what they publish for each control block.
class Probe : public Module {
public:
    struct Block {
        long long tick;
        double lines[4];
        double seqValue;
    };
    Probe(ModuleDescriptor* d, PolyVoice* v, Tarnvale* plug) : Module(d, v, plug), mPlug(plug)
    {
        blocks.reserve(30000);
    }
    void ControlTick(bool) override
    {
        Block b{};
        b.tick = mPlug->ControlTickCount();
        Module* beat = Voice()->OwnModule(kBeatSlot);
        for (int l = 0; l < 4; ++l)
            b.lines[l] = *beat->PublishedValue(kSignalGate, BeatSeq::kGateLineA + l);
        b.seqValue = *Voice()->OwnModule(kSeqSlot)->PublishedValue(kSignalMod, 0);
        blocks.push_back(b);
    }
    std::vector<Block> blocks;

private:
    Tarnvale* mPlug;
};

class Hosted {
public:
    Hosted() : mPlug(&TimeHost, ModuleRegistry(), tv::test::TestSettingsFile())
    {
        gTime = vst::TimeInfo{};
        mPlug.HostHasEffect();
        vst::Effect* fx = mPlug.GetEffect();
        fx->dispatcher(fx, vst::kSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        fx->dispatcher(fx, vst::kSetBlockSize, 0, kHostBlock, nullptr, 0.0f);
        fx->dispatcher(fx, vst::kMainsChanged, 0, 1, nullptr, 0.0f);
        for (int s = 0; s < kNumSlots; ++s)
            mPlug.SetModuleType(s, kTypeEmpty, false, false);
        mPlug.SetModuleType(kBeatSlot, kTypeBeatSeq, false, false);
        mPlug.SetModuleType(kSeqSlot, kTypeSequencer, false, false);
        mPlug.SetModuleType(kProbeSlot, kTypeGateTools, false, true);
        Select(kBeatSlot, BeatSeq::kClock, "1/16");
        Select(kBeatSlot, BeatSeq::kReset, "Start");
        Select(kSeqSlot, Sequencer::kClock, "1/16");
        Select(kSeqSlot, Sequencer::kReset, "Start");
        for (int l = 0; l < 4; ++l)
            Set(kBeatSlot * kParamsPerSlot + BeatSeq::kPatternA + l, kMasks[l]);
        for (int i = 0; i < 8; ++i) // step i + 1 plays i semitones
            Set(kSeqSlot * kParamsPerSlot + Sequencer::kValue1 + i, i / 12.0);
        auto owned = std::make_unique<Probe>(&mPlug.Descriptor(kProbeSlot), &mPlug.Voice(0), &mPlug);
        probe = owned.get();
        mPlug.Voice(0).SetOwnModule(kProbeSlot, std::move(owned));
        mPlug.Voice(0).RebuildRunList();
        mIn.assign(kHostBlock, 0.0);
        mOut[0].assign(kHostBlock, 0.0);
        mOut[1].assign(kHostBlock, 0.0);
    }

    // Host calls of one block each at 120 beats per minute; the song position
    // (in samples) advances while playing.
    void Run(int calls, bool playing)
    {
        double* ins[2] = {mIn.data(), mIn.data()};
        double* outs[2] = {mOut[0].data(), mOut[1].data()};
        for (int c = 0; c < calls; ++c) {
            gTime.samplePos = position;
            gTime.ppqPos = position / 22050.0;
            gTime.tempo = 120.0;
            gTime.sampleRate = kRate;
            gTime.flags = vst::kTempoValid | vst::kPpqPosValid | (playing ? vst::kTransportPlaying : 0);
            mPlug.ProcessBlock(ins, outs, kHostBlock);
            if (playing)
                position += kHostBlock;
        }
    }

    Probe* probe = nullptr;
    double position = 0.0;

private:
    void Set(int index, double plain)
    {
        mPlug.GetParamEx(index)->Set(plain);
        mPlug.OnParamChange(index);
    }
    void Select(int slot, int selector, const char* shortName)
    {
        const SourceList& list = mPlug.VoiceSources();
        for (int pos = 0; pos < list.CountOfKind(kSignalGate); ++pos)
            if (std::strcmp(list.FindByPosition(pos, kSignalGate)->shortName, shortName) == 0)
                Set(slot * kParamsPerSlot + selector, pos);
    }

    Tarnvale mPlug;
    std::vector<double> mIn, mOut[2];
};

// The control block, counted from the song start, during which the
// sequencers publish sixteenth m: its tempo tick passes in the sample s with
// s < m x 5512.5 <= s + 1, the "1/16" gate is 1 in the next block, and the
// sequencers' pulses and values one block later still. The transport start
// (m = 0) raises every gate and "Start" in the first block.
long PublishBlock(long m)
{
    if (m == 0)
        return 1;
    const long s = static_cast<long>(std::ceil(static_cast<double>(m) * kSixteenth)) - 1;
    return s / kL + 2;
}

// Checks the recorded blocks [from, from + count) against sixteenths 0.. of
// a song that started with block `from`.
void CheckPlay(const std::vector<Probe::Block>& blocks, std::size_t from, long count)
{
    ASSERT_GE(blocks.size(), from + static_cast<std::size_t>(count));
    // Expected per block: the lines pulsing and the Sequencer's value.
    std::vector<unsigned> lines(static_cast<std::size_t>(count), 0u);
    std::vector<double> value(static_cast<std::size_t>(count), 0.0);
    for (long m = 0;; ++m) {
        const long b = PublishBlock(m);
        if (b >= count)
            break;
        const int step = static_cast<int>(m % 16);
        for (int l = 0; l < 4; ++l)
            if ((kMasks[l] >> step) & 1u)
                lines[static_cast<std::size_t>(b)] |= 1u << l;
        const long next = PublishBlock(m + 1);
        for (long k = b; k < next && k < count; ++k)
            value[static_cast<std::size_t>(k)] = (m % 8) / 12.0;
    }
    int pulses = 0;
    for (long k = 0; k < count; ++k) {
        const Probe::Block& seen = blocks[from + static_cast<std::size_t>(k)];
        ASSERT_EQ(seen.tick, blocks[from].tick + k) << "blocks are contiguous";
        for (int l = 0; l < 4; ++l) {
            const bool expected = (lines[static_cast<std::size_t>(k)] >> l) & 1u;
            EXPECT_EQ(seen.lines[l], expected ? 1.0 : 0.0)
                << "line " << static_cast<char>('A' + l) << ", block starting at song sample " << k * kL;
            pulses += expected;
        }
        if (k >= 1) { // before the first step the Sequencer still shows where it stood
            EXPECT_DOUBLE_EQ(seen.seqValue, value[static_cast<std::size_t>(k)]) << "song sample " << k * kL;
        }
    }
    EXPECT_GT(pulses, 0);
}

} // namespace

TEST(SequencerSync, SixteenStepsAt120BpmLandOnTheirSamplesAndRestartWithTheTransport)
{
    Hosted h;
    // Every phase lasts a multiple of 11 host blocks (5632 samples, 128 control
    // blocks), so the song starts on a control-block boundary.
    h.Run(11, false);
    std::size_t start = h.probe->blocks.size();
    h.Run(693, true); // four bars (352800 samples) and a little more
    CheckPlay(h.probe->blocks, start, 352800 / kL);

    // Stopped for a while, then from the top again: the pattern restarts.
    h.Run(33, false);
    h.position = 0.0;
    start = h.probe->blocks.size();
    h.Run(352, true); // two bars
    CheckPlay(h.probe->blocks, start, 176400 / kL);
}
