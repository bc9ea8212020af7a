// Tempo clock: division periods, tempo rounding and the twenty gates under the
// host's transport.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Module.h"
#include "core/TempoClock.h"
#include "tests/core/EngineFixture.h"
#include "modules/ModuleRegistry.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

constexpr int kQuarter = 9; // "1/4"

// The host's time information, answered to every time request.
vst::TimeInfo gTime{};

vst::intptr TimeHost(vst::Effect*, vst::int32 opcode, vst::int32, vst::intptr, void*, float)
{
    return opcode == vst::kHostGetTime ? reinterpret_cast<vst::intptr>(&gTime) : 0;
}

// Stands in for voice 0's module of slot 0 and records what each control tick
// of the voice sees: the gates of the block and the transport sources.
class GateProbe : public Module {
public:
    struct Tick {
        double gate[kNumTempoDivisions];
        double start, stop;
    };
    GateProbe(ModuleDescriptor* desc, PolyVoice* voice, Tarnvale* plug) : Module(desc, voice, plug), mEngine(plug) {}
    void ControlTick(bool) override
    {
        Tick t{};
        for (int k = 0; k < kNumTempoDivisions; ++k)
            t.gate[k] = mEngine->Clock().Gate(k);
        t.start = mEngine->Values().start;
        t.stop = mEngine->Values().stop;
        ticks.push_back(t);
    }
    std::vector<Tick> ticks;

private:
    Tarnvale* mEngine;
};

// A plug-in object with a host that reports a song position and a transport.
class HostedEngine {
public:
    explicit HostedEngine(int hostBlock = 512)
        : mBlock(hostBlock), mPlug(&TimeHost, ModuleRegistry(), tv::test::TestSettingsFile())
    {
        gTime = vst::TimeInfo{};
        SetTransport(0.0, false);
        mPlug.HostHasEffect();
        vst::Effect* fx = mPlug.GetEffect();
        fx->dispatcher(fx, vst::kSetSampleRate, 0, 0, nullptr, 44100.0f);
        fx->dispatcher(fx, vst::kSetBlockSize, 0, hostBlock, nullptr, 0.0f);
        fx->dispatcher(fx, vst::kMainsChanged, 0, 1, nullptr, 0.0f);
        for (int s = 0; s < kNumSlots; ++s)
            mPlug.SetModuleType(s, kTypeEmpty, false, false);
        mPlug.SetModuleType(0, kTypeOscillator, false, true);
        auto owned = std::make_unique<GateProbe>(&mPlug.Descriptor(0), &mPlug.Voice(0), &mPlug);
        probe = owned.get();
        probe->ticks.reserve(20000);
        mPlug.Voice(0).SetOwnModule(0, std::move(owned));
        mPlug.Voice(0).RebuildRunList();
        mIn.assign(static_cast<std::size_t>(hostBlock), 0.0);
        mOutL.assign(mIn.size(), 0.0);
        mOutR.assign(mIn.size(), 0.0);
    }

    // Position in samples at 120 beats per minute.
    void SetTransport(double samplePos, bool playing, double tempo = 120.0)
    {
        mPos = samplePos;
        mPlaying = playing;
        mTempo = tempo;
    }

    // Host calls of one block each; the position advances while playing.
    void Run(int calls = 1)
    {
        double* ins[2] = {mIn.data(), mIn.data()};
        double* outs[2] = {mOutL.data(), mOutR.data()};
        for (int c = 0; c < calls; ++c) {
            gTime.samplePos = mPos;
            gTime.ppqPos = mPos / (60.0 / mTempo * 44100.0);
            gTime.tempo = mTempo;
            gTime.sampleRate = 44100.0;
            gTime.flags = vst::kTempoValid | vst::kPpqPosValid | (mPlaying ? vst::kTransportPlaying : 0);
            mPlug.ProcessBlock(ins, outs, mBlock);
            if (mPlaying)
                mPos += mBlock;
        }
    }

    Tarnvale& Plug() { return mPlug; }
    GateProbe* probe = nullptr;

private:
    int mBlock;
    Tarnvale mPlug;
    double mPos = 0.0;
    bool mPlaying = false;
    double mTempo = 120.0;
    std::vector<double> mIn, mOutL, mOutR;
};

int CountGates(const std::vector<GateProbe::Tick>& ticks, int division, std::size_t from = 0)
{
    int n = 0;
    for (std::size_t i = from; i < ticks.size(); ++i)
        n += ticks[i].gate[division] == 1.0;
    return n;
}

TEST(TempoClock, DivisionPeriodsAt120Bpm)
{
    TempoClock clock(44100.0);
    ITimeInfo info;
    info.tempo = 120.0;
    info.samplePos = 0.0;
    info.ppqPos = 0.0;
    clock.SetTempo(info);
    EXPECT_EQ(clock.SamplesPerBeat(), 22050.0);
    struct Case {
        int index;
        const char* name;
        double period;
        int reload;
    };
    const Case cases[] = {
        {0, "4/1", 352800.0, 352800}, {9, "1/4", 22050.0, 22050},    {11, "1/4T", 14700.0, 14700},
        {13, "1/16.", 8268.75, 8269}, {16, "1/32.", 4134.375, 4134}, {17, "1/16T", 3675.0, 3675},
        {19, "1/64", 1378.125, 1378},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(TempoClock::kDivisionNames[c.index], c.name);
        EXPECT_DOUBLE_EQ(clock.Period(c.index), c.period) << c.name;
        EXPECT_EQ(clock.Reload(c.index), c.reload) << c.name;
    }
}

// The process loop counts a chunk at once: the same counter, countdowns and
// gates as counting its samples one by one, across ticks, with a song
// position between samples and chunks of every length.
TEST(TempoClock, CountingAChunkAtOnceMatchesCountingItsSamples)
{
    struct Case {
        double tempo, ppq;
    };
    const Case cases[] = {{120.0, 0.0}, {300.0, 3.3}, {999.0, 0.123456789}, {61.5, 1e6 + 0.7}};
    const int chunks[] = {1, 44, 37, 512, 3, 1378, 48};
    for (const Case& c : cases) {
        TempoClock whole(44100.0), single(44100.0);
        ITimeInfo info;
        info.tempo = c.tempo;
        info.ppqPos = c.ppq;
        info.samplePos = 0.0;
        whole.SetTempo(info);
        single.SetTempo(info);
        for (int round = 0; round < 40; ++round)
            for (int n : chunks) {
                whole.CountSamples(n);
                for (int j = 0; j < n; ++j)
                    single.CountSample();
                whole.Tick();
                single.Tick();
                ASSERT_EQ(whole.SampleCounter(), single.SampleCounter()) << c.tempo;
                for (int k = 0; k < kNumTempoDivisions; ++k) {
                    ASSERT_EQ(whole.Countdown(k), single.Countdown(k)) << c.tempo << " division " << k;
                    ASSERT_EQ(whole.Gate(k), single.Gate(k)) << c.tempo << " division " << k;
                }
            }
    }
}

TEST(TempoClock, TempoIsRoundedToAThousandth)
{
    struct Case {
        double tempo;
        double samplesPerBeat;
    };
    const Case cases[] = {
        {120.0004, 22050.0},
        {120.0006, 60.0 / 120.001 * 44100.0},
        {90.0, 29400.0},
        {0.0004, 22050.0},
    };
    for (const Case& c : cases) {
        HostedEngine h;
        h.SetTransport(0.0, false, c.tempo);
        h.Run();
        EXPECT_NEAR(h.Plug().Clock().SamplesPerBeat(), c.samplesPerBeat, 1e-6) << c.tempo;
    }
    // Tempos the host cannot give (0 and below) count as 120.
    for (double tempo : {0.0, -5.0}) {
        TempoClock clock(44100.0);
        ITimeInfo info;
        info.tempo = tempo;
        clock.SetTempo(info);
        EXPECT_EQ(clock.SamplesPerBeat(), 22050.0) << tempo;
    }
}

TEST(TempoClock, TransportStartRaisesEveryGateInTheFirstBlock)
{
    HostedEngine h;
    h.Run(11); // stopped at 0; 11 * 512 samples end on a control-block boundary
    h.probe->ticks.clear();
    h.SetTransport(0.0, true);
    h.Run();
    const auto& ticks = h.probe->ticks;
    ASSERT_EQ(ticks.size(), 12u); // blocks starting at 0, 44, ..., 484
    for (int k = 0; k < kNumTempoDivisions; ++k) {
        EXPECT_EQ(ticks[0].gate[k], 1.0) << TempoClock::kDivisionNames[k];
        EXPECT_EQ(ticks[1].gate[k], 0.0) << TempoClock::kDivisionNames[k];
    }
    for (const auto& t : ticks) { // Start holds for the whole call
        EXPECT_EQ(t.start, 1.0);
        EXPECT_EQ(t.stop, 0.0);
    }
    h.Run();
    EXPECT_EQ(ticks.back().start, 0.0);
}

// A host already playing at the very first process call: the gates rise in
// the first block all the same.
TEST(TempoClock, PlayingFromTheFirstCallRaisesEveryGateInTheFirstBlock)
{
    HostedEngine h;
    h.probe->ticks.clear();
    h.SetTransport(0.0, true);
    h.Run();
    const auto& ticks = h.probe->ticks;
    ASSERT_FALSE(ticks.empty());
    for (int k = 0; k < kNumTempoDivisions; ++k)
        EXPECT_EQ(ticks[0].gate[k], 1.0) << TempoClock::kDivisionNames[k];
}

TEST(TempoClock, SteadyPlayingGatesOncePerDivision)
{
    // 8.5 beats at 120 bpm from the song start, in host blocks of 512 samples
    // and of 441 samples (which put every beat on a call boundary).
    struct Count {
        int division;
        int gates;
    };
    const Count counts[] = {{kQuarter, 9}, {11, 13}, {4, 3}, {0, 1}, {15, 35}, {14, 26}};
    for (int block : {512, 441}) {
        SCOPED_TRACE(block);
        HostedEngine h(block);
        h.SetTransport(0.0, true);
        h.Run(187904 / block + 1);
        const auto& ticks = h.probe->ticks;
        for (const Count& c : counts)
            EXPECT_EQ(CountGates(ticks, c.division), c.gates) << TempoClock::kDivisionNames[c.division];
        std::size_t last = 0;
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            if (ticks[i].gate[kQuarter] != 1.0)
                continue;
            if (last > 0) { // 22050 / 44 = 501.1 blocks per beat
                EXPECT_GE(i - last, 501u);
                EXPECT_LE(i - last, 502u);
            }
            last = i;
        }
    }
}

TEST(TempoClock, BackwardJumpRaisesEveryGate)
{
    // A loop from PPQ 8 back to PPQ 0, and back to a position off every division.
    for (double target : {0.0, 2.3}) {
        SCOPED_TRACE(target);
        HostedEngine h;
        h.SetTransport(0.0, true);
        h.Run(344);
        h.SetTransport(8 * 22050.0, true);
        h.Run();
        const std::size_t before = h.probe->ticks.size();
        h.SetTransport(target * 22050.0, true);
        h.Run();
        const auto& ticks = h.probe->ticks;
        ASSERT_GT(ticks.size(), before);
        for (int k = 0; k < kNumTempoDivisions; ++k)
            EXPECT_EQ(ticks[before].gate[k], 1.0) << TempoClock::kDivisionNames[k];
        EXPECT_EQ(ticks[before].start, 0.0); // the transport never stopped
    }
}

TEST(TempoClock, StoppedTransportGatesAtMostOnceMore)
{
    HostedEngine h;
    h.SetTransport(0.0, true);
    h.Run(86); // to sample 44032, just before the third beat
    const std::size_t stopAt = h.probe->ticks.size();
    h.SetTransport(44032.0, false); // the host repeats the stop position
    h.Run(400);
    const auto& ticks = h.probe->ticks;
    EXPECT_LE(CountGates(ticks, kQuarter, stopAt), 1);
    EXPECT_EQ(ticks[stopAt].stop, 1.0);
    EXPECT_EQ(ticks.back().stop, 0.0);
    for (int k = 0; k < kNumTempoDivisions; ++k) // after the stop call nothing ticks any more
        EXPECT_EQ(CountGates(ticks, k, stopAt + 24), 0) << TempoClock::kDivisionNames[k];
}

} // namespace
