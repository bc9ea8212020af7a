// The program-change schedule with the times fed by the test: how it reads a
// host's calls (live or certainly rendering), its queue's clock and delay,
// and the wait's bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ProgramChangeSchedule.h"

namespace {

using Clock = ProgramChangeSchedule::Clock;

Clock::time_point At(double ms)
{
    return Clock::time_point{} +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

// A host's process calls: when each starts and how many frames it asks for.
class HostCalls {
public:
    explicit HostCalls(double rate = 48000.0) : mRate(rate) {}

    // Calls of `frames` on the hardware clock for `seconds`, each due one
    // period after the last; every `lateEvery`-th wakes `lateMs` late.
    HostCalls& Paced(double seconds, int frames, double lateMs = 0.0, int lateEvery = 0)
    {
        return Periods(seconds, 1, frames, lateMs, lateEvery);
    }
    // Periods of `perPeriod` calls of `frames` served back to back.
    HostCalls& Periods(double seconds, int perPeriod, int frames, double lateMs = 0.0, int lateEvery = 0)
    {
        const double period = 1000.0 * perPeriod * frames / mRate;
        const double start = mNow;
        for (int k = 0; k * period < 1000.0 * seconds; ++k) {
            const double late = lateEvery > 0 && k % lateEvery == lateEvery - 1 ? lateMs : 0.0;
            for (int c = 0; c < perPeriod; ++c)
                mCalls.push_back({start + k * period + late + 0.01 * c, frames});
            mNow = start + (k + 1) * period;
        }
        return *this;
    }
    // Calls of `frames` as fast as `speed` times real time, for `seconds`
    // of audio.
    HostCalls& Fast(double audioSeconds, int frames, double speed)
    {
        const double apart = 1000.0 * frames / mRate / speed;
        for (double audio = 0.0; audio < audioSeconds; audio += frames / mRate) {
            mCalls.push_back({mNow, frames});
            mNow += apart;
        }
        return *this;
    }
    // Late calls followed by calls in quick succession, keeping to the clock
    // on the whole (a host's graph threads taking turns): each call 0.07 to
    // 7.1 of its audio's time after the last.
    HostCalls& TakingTurns(double seconds, int frames)
    {
        const double period = 1000.0 * frames / mRate;
        const double start = mNow;
        double last = start - period;
        for (int k = 0; k * period < 1000.0 * seconds; ++k) {
            const double due = start + k * period;
            last = k % 16 == 3 ? due + 6.1 * period : std::max(due, last + 0.07 * period);
            mCalls.push_back({last, frames});
            mNow = due + period;
        }
        return *this;
    }
    HostCalls& Pause(double ms)
    {
        mNow += ms;
        return *this;
    }
    // Bursts of `audioSeconds` each as fast as `speed`, the pauses between.
    HostCalls& Bursts(double audioSeconds, int frames, double speed, const std::vector<double>& pausesMs)
    {
        Fast(audioSeconds, frames, speed);
        for (double ms : pausesMs)
            Pause(ms).Fast(audioSeconds, frames, speed);
        return *this;
    }

    void FeedTo(ProgramChangeSchedule& schedule) const
    {
        for (const Call& c : mCalls)
            schedule.OnCall(At(c.ms), c.frames, mRate);
    }

private:
    struct Call {
        double ms;
        int frames;
    };
    double mRate;
    double mNow = 0.0;
    std::vector<Call> mCalls;
};

// The shapes hosts call in, each read after its last call.
TEST(ProgramChangeSchedule, TellsARenderFromLivePlayingByThePaceOfTheCalls)
{
    struct Case {
        const char* what;
        HostCalls calls;
        bool rendering;
    };
    const Case cases[] = {
        // Live: the audio never runs far ahead of the clock.
        {"32 frames, every 7th call woken 0.53 ms late", HostCalls().Paced(2.0, 32, 0.53, 7), false},
        {"64 frames, every 5th call woken 0.53 ms late", HostCalls().Paced(2.0, 64, 0.53, 5), false},
        {"256 frames", HostCalls().Paced(2.0, 256), false},
        {"512 frames, one call 1.5 s late (a stall)", HostCalls().Paced(1.0, 512).Pause(1500).Paced(1.0, 512), false},
        {"4 x 256 frames back to back each 1024-frame period", HostCalls().Periods(2.0, 4, 256), false},
        {"8 x 128 frames back to back each 1024-frame period", HostCalls().Periods(2.0, 8, 128, 2.0, 3), false},
        {"bursts of 20 x 256 frames, then 107 ms of nothing", HostCalls().Periods(3.0, 20, 256), false},
        {"8192 frames at 44.1 kHz", HostCalls(44100.0).Paced(4.0, 8192, 20.0, 2), false},
        {"graph threads taking turns, 256 frames", HostCalls().TakingTurns(2.0, 256), false},
        {"0.3 s processed ahead at the start, then paced", HostCalls().Fast(0.3, 256, 50.0).Paced(2.0, 256), false},
        {"suspended 2 s, resumed", HostCalls().Paced(1.0, 256).Pause(2000).Paced(0.05, 256), false},
        {"an export, then 0.6 s of live playing", HostCalls().Fast(20.0, 1024, 12.0).Pause(300).Paced(0.6, 256), false},
        // Not certainly rendering: too slow for real time, as an overloaded
        // live host is.
        {"a new instance, each call 1.5 times its audio", HostCalls().Fast(2.0, 256, 0.67), false},
        {"an export, then live playing 1.5 times too slow",
         HostCalls().Fast(20.0, 1024, 12.0).Pause(300).Fast(0.6, 256, 0.67), false},
        // Rendering: the audio runs seconds ahead, or nothing is known yet.
        {"a new instance, 0.3 s paced", HostCalls().Paced(0.3, 256), true},
        {"a new instance's first call", HostCalls().Fast(0.005, 256, 1.0), true},
        {"an export at 12 times real time", HostCalls().Fast(5.0, 1024, 12.0), true},
        {"an export at 1.5 times real time", HostCalls().Fast(8.0, 512, 1.5), true},
        {"an export paused 2 s after its pre-roll", HostCalls().Fast(1.875, 1024, 12.0).Pause(2000), true},
        {"the same, its first call after the pause",
         HostCalls().Fast(1.875, 1024, 12.0).Pause(2000).Fast(0.02, 1024, 12.0), true},
        {"an export with pauses of 20, 60, 100 and 445 ms",
         HostCalls().Fast(1.875, 1024, 12.0).Bursts(0.2, 1024, 12.0, {20, 60, 100, 445}), true},
        {"playing live, then an export's 2 s pre-roll", HostCalls().Paced(2.0, 256).Fast(2.0, 1024, 12.0), true},
        {"bursts of 0.2 s at 3 times real time, 100 ms apart", HostCalls().Bursts(0.2, 256, 3.0, {100, 100, 100}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramChangeSchedule schedule;
        c.calls.FeedTo(schedule);
        EXPECT_EQ(schedule.Rendering(), c.rendering);
    }
}

// A host that says it renders renders, whatever its pace; its pace alone
// decides once it answers otherwise.
TEST(ProgramChangeSchedule, AHostSayingItRendersRenders)
{
    ProgramChangeSchedule schedule;
    HostCalls().Paced(1.0, 256).FeedTo(schedule);
    ASSERT_FALSE(schedule.Rendering());
    schedule.HostAnswered(4);
    EXPECT_TRUE(schedule.Rendering());
    EXPECT_FALSE(schedule.AsksHost()) << "asked once a call";
    for (int level : {0, 1, 2}) {
        schedule.HostAnswered(level);
        EXPECT_FALSE(schedule.Rendering()) << "answer " << level;
    }
}

// The queue's clock stands while a change waits: the messages behind it keep
// their spacing, those arriving meanwhile come behind them by the time stood,
// and that delay ends only when nothing waits and no key or pedal is down.
TEST(ProgramChangeSchedule, TheClockStandsWhileAChangeWaits)
{
    constexpr int L = 48;
    for (bool keyOrPedalDown : {false, true}) {
        SCOPED_TRACE(keyOrPedalDown ? "a key or the pedal down" : "nothing held");
        ProgramChangeSchedule schedule;
        ASSERT_TRUE(schedule.Queue({10, 0xC0, 3, 0}, L, 0, 256));
        ASSERT_TRUE(schedule.Queue({20, 0x90, 60, 100}, L, 0, 256));
        schedule.BlockStart(L);
        const MidiMessage* due = schedule.Due();
        ASSERT_NE(due, nullptr);
        ASSERT_EQ(due->StatusType(), 0xC);
        EXPECT_EQ(due->serial, schedule.LastSerial());
        schedule.Reach(due->serial, At(0));
        for (int b = 0; b < 5; ++b) { // stands five blocks
            schedule.BlockStart(L);
            EXPECT_EQ(schedule.Due(), nullptr);
        }
        // A note arriving meanwhile, 30 samples into its call.
        ASSERT_TRUE(schedule.Queue({30, 0x90, 64, 100}, L, 0, 256));
        schedule.Installed();
        schedule.Pop();
        ASSERT_NE(schedule.Due(), nullptr) << "the note after the change runs where the wait ended";
        EXPECT_EQ(schedule.Due()->data1, 60);
        schedule.Pop();
        schedule.AfterMessages(keyOrPedalDown);
        EXPECT_EQ(schedule.Delay(), 5 * L);
        // The later note keeps its distance to the first: 10 samples more
        // than the queue's 20 (5 blocks standing, both).
        int blocks = 0;
        for (; blocks < 20 && !schedule.Due(); ++blocks)
            schedule.BlockStart(L);
        EXPECT_EQ(blocks, 6) << "30 samples and 5 blocks later, rounded to a block start";
        schedule.Pop();
        schedule.AfterMessages(keyOrPedalDown);
        EXPECT_EQ(schedule.Delay(), keyOrPedalDown ? 5 * L : 0);
    }
}

// Rendering, the audio thread may wait for the patch until the bound; live
// never. Past the bound the queue stops waiting.
TEST(ProgramChangeSchedule, TheWaitEndsAtItsBound)
{
    for (auto mode : {ProgramChangeSchedule::Mode::kRendering, ProgramChangeSchedule::Mode::kLive}) {
        const bool rendering = mode == ProgramChangeSchedule::Mode::kRendering;
        SCOPED_TRACE(rendering ? "rendering" : "live");
        ProgramChangeSchedule schedule;
        schedule.SetMode(mode);
        schedule.Reach(1, At(1000));
        Clock::time_point until{};
        EXPECT_EQ(schedule.MayWait(until), rendering);
        if (rendering) {
            EXPECT_EQ(until, At(1000) + ProgramChangeSchedule::kBuildBound);
        }
        EXPECT_FALSE(schedule.GivesUp(At(1000 + 9999)));
        EXPECT_TRUE(schedule.Waiting());
        EXPECT_TRUE(schedule.GivesUp(At(1000 + 10001)));
        EXPECT_FALSE(schedule.Waiting());
        EXPECT_FALSE(schedule.MayWait(until));
    }
}

} // namespace
