// tarnvale-rt-bench waits: what a host's rate and block-size calls make others
// wait for. Rate changes 48 <-> 88.2 kHz with a Sample Player holding a 30 s
// stereo sample (and without one): the change's time, another host thread's
// longest wait for the lock meanwhile, and with the paced audio thread the
// flood bench's figures; the audio thread beside rate changes that hold the
// lock for milliseconds; its next use of the lock after a silent call; and
// a block-size call with 17 slots of one type on 64 voices.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchPlug.h"
#include "tools/host/NoiseSample.h"
#include "bench/FloodBench.h"
#include "bench/PacedThread.h"
#include "core/Tarnvale.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscROMplerFace.h"

int RunWaitsBench(double seconds);

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr float kHighRate = 88200.0f;
constexpr int kFrames = 256;
constexpr double kSampleSeconds = 30.0;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void SetPlain(Tarnvale& plug, int idx, double plain)
{
    plug.SetParamFromEditor(idx, plug.GetParamEx(idx)->ParamNormalized(plain));
}

// An empty program with a Sample Player voice slot playing `path` (when
// given) on each voice's trigger into both outputs, 8 voices.
void SamplePlayerProgram(Tarnvale& plug, const std::string& path)
{
    plug.InitProgram();
    plug.SetModuleType(0, kTypeOscROMpler, false, true);
    const SourceList& voice = plug.VoiceSources();
    SetPlain(plug, ExtraParamIndex(0, OscROMplerFace::kTrigger),
             voice.PositionOfId(SignalSource::FixedId(kGroupTriggers, kSignalGate, 2), kSignalGate));
    SetPlain(plug, kParamVoicesSumLeft,
             voice.PositionOfId(SignalSource::ModuleOutputId(0, kSignalAudio, 0), kSignalAudio));
    SetPlain(plug, kParamVoicesSumRight,
             voice.PositionOfId(SignalSource::ModuleOutputId(0, kSignalAudio, 1), kSignalAudio));
    SetPlain(plug, kParamVoices, 3);
    if (path.empty())
        return;
    {
        IMutexLock lock(plug.Mutex());
        plug.Descriptor(0).fileData.path = path;
        plug.Descriptor(0).fileData.loadPending = true;
    }
    SetPlain(plug, ExtraParamIndex(0, OscROMplerFace::kLoadSample), 0.0);
}

// Another host thread: takes the lock (getParameter) every millisecond until
// stopped; its longest call.
class LockWaiter {
public:
    explicit LockWaiter(vst::Effect* e)
        : mThread([this, e] {
              while (!mStop) {
                  const auto start = Clock::now();
                  e->getParameter(e, kParamVolume);
                  const double ms = MsSince(start);
                  if (ms > mWorst)
                      mWorst = ms;
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~LockWaiter() { Stop(); }
    LockWaiter(const LockWaiter&) = delete;
    LockWaiter& operator=(const LockWaiter&) = delete;
    double Stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        return mWorst;
    }

private:
    std::atomic<bool> mStop{false};
    std::atomic<double> mWorst{0.0};
    std::thread mThread;
};

struct Spread {
    double median = 0.0, worst = 0.0;
};

Spread SpreadOf(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

// The host's rate changes, 48 -> 88.2 kHz and back, each timed.
class RateChanges {
public:
    explicit RateChanges(vst::Effect* e) : mEffect(e) {}
    void Change(long k)
    {
        const auto start = Clock::now();
        mEffect->dispatcher(mEffect, vst::kSetSampleRate, 0, 0, nullptr, k % 2 ? static_cast<float>(kRate) : kHighRate);
        if (k % 2 == 0) // the figures are of the changes up
            mUp.push_back(MsSince(start));
    }
    Spread Up() const { return SpreadOf(mUp); }

private:
    vst::Effect* mEffect;
    std::vector<double> mUp;
};

void PrintRateFigures(double seconds)
{
    const tv::test::NoiseSample sample(kRate, kSampleSeconds);
    std::printf("Rate changes 48 -> 88.2 kHz and back, 256 frames, a Sample Player on 8 voices (times in ms)\n"
                "  %-44s %9s %9s %14s\n",
                "case", "median", "worst", "other's wait");
    for (const bool withSample : {false, true}) {
        std::unique_ptr<Tarnvale> plug = bench::MakePlug(kRate, kFrames);
        SamplePlayerProgram(*plug, withSample ? sample.Path() : std::string());
        vst::Effect* e = plug->GetEffect();
        const char* what = withSample ? "a 30 s stereo sample" : "no sample";
        RateChanges suspended(e);
        {
            LockWaiter other(e);
            for (long k = 0; k < 12; ++k)
                suspended.Change(k);
            const Spread up = suspended.Up();
            std::printf("  %-44s %9.1f %9.1f %14.1f\n", (std::string("no process calls, ") + what).c_str(), up.median,
                        up.worst, other.Stop());
        }
        RateChanges live(e);
        std::atomic<double> otherWait{0.0};
        const bench::FloodFigures f = bench::Flood(*plug, seconds, 1, [&](int, long k) {
            LockWaiter other(e);
            live.Change(k);
            otherWait = std::max(otherWait.load(), other.Stop());
        });
        const Spread up = live.Up();
        std::printf("  %-44s %9.1f %9.1f %14.1f\n", (std::string("audio running, ") + what).c_str(), up.median,
                    up.worst, otherWait.load());
        std::printf("  the audio thread meanwhile:\n");
        bench::PrintFloodHeader();
        bench::PrintFloodRow(what, f);
        e->dispatcher(e, vst::kSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    }
    std::printf("median, worst: of the changes up to 88.2 kHz; other's wait: the longest getParameter call of "
                "another host thread meanwhile\n");
}

// The audio thread's getParameter after a process call it could not have
// the lock for (another thread held it for 10 ms).
void PrintAfterSilentCall()
{
    std::unique_ptr<Tarnvale> plug = bench::MakePlug(kRate, kFrames);
    vst::Effect* e = plug->GetEffect();
    std::vector<double> times;
    std::thread audio([&] {
        bench::MakeRealTime(70);
        std::vector<float> in(kFrames, 0.0f), outL(kFrames), outR(kFrames);
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {outL.data(), outR.data()};
        for (int trial = 0; trial < 20; ++trial) {
            std::atomic<bool> holding{false};
            std::thread holder([&] {
                IMutexLock lock(plug->Mutex());
                holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            });
            while (!holding)
                std::this_thread::yield();
            const long misses = plug->Mutex().AudioMisses();
            e->processReplacing(e, ins, outs, kFrames);
            holder.join();
            if (plug->Mutex().AudioMisses() == misses)
                continue;
            const auto start = Clock::now();
            e->getParameter(e, kParamVolume);
            times.push_back(MsSince(start));
            e->processReplacing(e, ins, outs, kFrames);
        }
    });
    audio.join();
    const Spread s = SpreadOf(times);
    std::printf("The audio thread's getParameter after a silent call, %zu trials: median %.3f ms, worst %.3f ms\n",
                times.size(), s.median, s.worst);
}

// A plug-in object whose 17 voice slots hold one type, on 64 voices.
std::unique_ptr<Tarnvale> SeventeenSlots(int type)
{
    std::unique_ptr<Tarnvale> plug = bench::MakePlug(kRate, kFrames);
    for (int slot = 0; slot < 17; ++slot)
        plug->SetModuleType(slot, type, false, false);
    SetPlain(*plug, kParamVoices, 10);
    return plug;
}

// effSetBlockSize at the size the host set last, and at another size, with
// 17 slots of one type on 64 voices.
void PrintBlockSizeFigures()
{
    std::printf("effSetBlockSize, 17 voice slots of one type, 64 voices (ms)\n  %-20s %12s %12s %14s\n", "type",
                "same median", "same worst", "another size");
    const std::pair<int, const char*> types[] = {{kTypeReverb, "Reverb"},
                                                 {kTypeDelayLine, "Dual Delay Line"},
                                                 {kTypeStereoBbdDelay, "St.BBD Delay"},
                                                 {kTypeBbdDelay, "BBD Delay"}};
    for (const auto& [type, name] : types) {
        std::unique_ptr<Tarnvale> plug = SeventeenSlots(type);
        vst::Effect* e = plug->GetEffect();
        const auto blockSize = [e](int frames) {
            const auto start = Clock::now();
            e->dispatcher(e, vst::kSetBlockSize, 0, frames, nullptr, 0.0f);
            return MsSince(start);
        };
        std::vector<double> same;
        for (int k = 0; k < 7; ++k)
            same.push_back(blockSize(kFrames));
        const Spread s = SpreadOf(same);
        std::printf("  %-20s %12.3f %12.3f %14.3f\n", name, s.median, s.worst, blockSize(2 * kFrames));
    }
}

// The audio thread beside rate changes that hold the lock for milliseconds
// (every module given the rate again), 48 <-> 88.2 kHz.
void PrintLongHoldFigures(double seconds)
{
    std::unique_ptr<Tarnvale> plug = SeventeenSlots(kTypeBbdDelay);
    RateChanges changes(plug->GetEffect());
    const bench::FloodFigures f = bench::Flood(*plug, seconds, 1, [&](int, long k) { changes.Change(k); });
    const Spread up = changes.Up();
    std::printf("Rate changes with 17 BBD Delay voice slots on 64 voices: %.1f ms (median), %.1f ms (worst); the "
                "audio thread meanwhile:\n",
                up.median, up.worst);
    bench::PrintFloodHeader();
    bench::PrintFloodRow("rate changes, 17 BBD Delay slots", f);
}

} // namespace

int RunWaitsBench(double seconds)
{
    PrintRateFigures(seconds);
    PrintLongHoldFigures(seconds);
    PrintAfterSilentCall();
    PrintBlockSizeFigures();
    bench::PrintFloodLegend();
    return 0;
}
