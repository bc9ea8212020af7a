// Several plug-in objects created and run on parallel threads, and one object
// processing on one thread while another thread sets parameters, changes
// programs, sets chunks and changes the rate (run under ThreadSanitizer by
// the test command).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

#include "tests/core/EngineFixture.h"
#include "tests/dsp/WavBuilder.h"
#include "tests/platform/OpenWatch.h"
#include "tools/host/TestHost.h"
#include "modules/faces/LFOFace.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

// The built plug-in loaded and resumed at 48 kHz, 256 frames.
void Start(tv::test::TestHost& host)
{
    const char* path = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(host.Load(path)) << host.Error();
    host.Open();
    host.SetSampleRate(48000.0);
    host.SetBlockSize(256);
    host.Resume();
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A host's audio thread: processes 256-frame blocks until destroyed, counts
// the non-finite samples it read and times its calls. Paced, it makes one
// call a period at 48 kHz, at real-time priority where that is permitted, as
// an audio interface drives it; else the calls come back to back.
class AudioThread {
public:
    explicit AudioThread(vst::Effect* e, bool paced = false)
        : mThread([this, e, paced] {
              if (paced) {
                  sched_param param{};
                  param.sched_priority = 70;
                  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
              }
              std::vector<float> in(256, 0.0f), outL(256), outR(256);
              float* ins[2] = {in.data(), in.data()};
              float* outs[2] = {outL.data(), outR.data()};
              auto next = Clock::now();
              while (!mStop.load()) {
                  const auto start = Clock::now();
                  e->processReplacing(e, ins, outs, 256);
                  mLongest = std::max(mLongest.load(), MsSince(start));
                  for (float v : outL)
                      if (!std::isfinite(v))
                          ++mNonFinite;
                  if (paced)
                      std::this_thread::sleep_until(next =
                                                        std::max(next + std::chrono::microseconds(5333), Clock::now()));
              }
          })
    {
    }
    // The longest call since the last time asked, in ms.
    double TakeLongest() { return mLongest.exchange(0.0); }
    ~AudioThread() { Join(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;
    // Stops the thread; the count of non-finite samples it read.
    int Join()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        return mNonFinite.load();
    }

private:
    std::atomic<bool> mStop{false};
    std::atomic<int> mNonFinite{0};
    std::atomic<double> mLongest{0.0};
    std::thread mThread;
};

TEST(Concurrency, FourInstancesOnParallelThreads)
{
    const char* path = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(path, nullptr);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            tv::test::TestHost host;
            if (!host.Load(path)) {
                ++failures;
                return;
            }
            host.Open();
            host.SetSampleRate(t % 2 ? 48000.0 : 44100.0);
            host.SetBlockSize(256);
            host.Resume();
            for (int call = 0; call < 50; ++call) {
                if (call % 5 == 0)
                    host.SendMidi({{call % 200, {0x90, static_cast<std::uint8_t>(48 + t + call % 24), 100}}});
                host.SetParameter(291, 0.1f * static_cast<float>(call % 10));
                host.Process(256);
                for (float v : host.Output(0))
                    if (!std::isfinite(v))
                        ++failures;
            }
            host.Close();
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}

// One instance, as a host drives it: the audio thread processes while the
// host's main thread automates parameters, changes programs and loads
// program and bank chunks.
TEST(Concurrency, OneInstanceProcessesWhileAnotherThreadLoads)
{
    tv::test::TempHome home;
    tv::test::TestHost host;
    ASSERT_NO_FATAL_FAILURE(Start(host));
    const std::vector<std::uint8_t> bank = host.GetChunk(false);
    host.SetProgram(2);
    const std::vector<std::uint8_t> program = host.GetChunk(true);

    vst::Effect* e = host.GetEffect();
    AudioThread audio(e);
    for (int k = 0; k < 60; ++k) {
        e->setParameter(e, k % 300, 0.01f * static_cast<float>(k % 100));
        switch (k % 3) {
        case 0:
            e->dispatcher(e, vst::kSetProgram, 0, k % 8, nullptr, 0.0f);
            break;
        case 1:
            e->dispatcher(e, vst::kSetChunk, 1, static_cast<vst::intptr>(program.size()),
                          const_cast<std::uint8_t*>(program.data()), 0.0f);
            break;
        default:
            e->dispatcher(e, vst::kSetChunk, 0, static_cast<vst::intptr>(bank.size()),
                          const_cast<std::uint8_t*>(bank.data()), 0.0f);
            break;
        }
    }
    EXPECT_EQ(audio.Join(), 0);
    EXPECT_FALSE(host.GetChunk(true).empty());
}

// Program chunks set on one host thread while another reads them and the
// audio thread processes: every chunk read holds one whole state of those
// set, never a mix of the two.
TEST(Concurrency, ChunksReadWhileOthersAreSetAreWholeStates)
{
    tv::test::TempHome home;
    tv::test::TestHost host;
    ASSERT_NO_FATAL_FAILURE(Start(host));
    // Two programs under names of one length: a chunk is the header, the
    // state and the name, so the state is what lies between.
    std::vector<std::uint8_t> chunks[2];
    for (int k = 0; k < 2; ++k) {
        host.SetProgram(k == 0 ? 2 : 21);
        host.Dispatch(vst::kSetProgramName, 0, 0, const_cast<char*>(k == 0 ? "Prog A" : "Prog B"));
        chunks[k] = host.GetChunk(true);
    }
    const std::size_t nameBytes = 4 + 6;
    const auto state = [&](const std::vector<std::uint8_t>& c) {
        return std::vector<std::uint8_t>(c.begin() + 8, c.end() - static_cast<long>(nameBytes));
    };
    ASSERT_NE(state(chunks[0]), state(chunks[1]));

    vst::Effect* e = host.GetEffect();
    AudioThread audio(e);
    std::thread setter([&] {
        for (int k = 0; k < 40; ++k)
            e->dispatcher(e, vst::kSetChunk, 1, static_cast<vst::intptr>(chunks[k % 2].size()), chunks[k % 2].data(),
                          0.0f);
    });
    int whole = 0, mixed = 0;
    for (int k = 0; k < 200; ++k) {
        void* data = nullptr;
        const auto size = e->dispatcher(e, vst::kGetChunk, 1, 0, &data, 0.0f);
        const std::vector<std::uint8_t> got(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        if (got.size() < 8 + nameBytes)
            continue;
        const std::vector<std::uint8_t> s = state(got);
        if (s == state(chunks[0]) || s == state(chunks[1]))
            ++whole;
        else
            ++mixed;
    }
    setter.join();
    audio.Join();
    EXPECT_EQ(mixed, 0);
    EXPECT_GT(whole, 0);
}

// Instances made ahead of a slot change (a comb, which asks the tuning for its
// reference pitch) and whole programs built off the lock read copies, not the
// tuning the host's thread switches meanwhile (a race ThreadSanitizer finds).
TEST(Concurrency, InstancesMadeOffTheLockReadNoLiveTuning)
{
    tv::test::Engine e(48000.0, 256);
    vst::Effect* fx = e->GetEffect();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<double> in(256, 0.0), outL(256), outR(256);
        double* ins[2] = {in.data(), in.data()};
        double* outs[2] = {outL.data(), outR.data()};
        while (!stop.load())
            fx->processDoubleReplacing(fx, ins, outs, 256);
    });
    std::thread tuning([&] {
        for (int k = 0; !stop.load(); ++k)
            fx->setParameter(fx, kParamCustomTuning, static_cast<float>(k % 2));
    });
    for (int k = 0; k < 6; ++k) {
        e->PostGuiRequest(kRequestChangeType, 2, k % 2 ? kTypeComb : kTypeOscillator);
        fx->dispatcher(fx, vst::kSetProgram, 0, 35 + k % 2, nullptr, 0.0f); // a program without a comb, one with
    }
    stop = true;
    tuning.join();
    audio.join();
    EXPECT_EQ(e->GetCurrentPresetIdx(), 36);
}

// A program whose LFO's rate follows the mod wheel, built from its chunk on
// the host's thread while the audio thread moves the wheel: the build reads
// no engine value the audio thread writes (a race ThreadSanitizer finds).
TEST(Concurrency, ProgramsBuiltOffTheLockReadNoLiveModulation)
{
    std::vector<std::uint8_t> program;
    {
        tv::test::Engine maker(48000.0, 256);
        tv::test::PrepareVoicePatch(maker, 2);
        maker->SetModuleType(1, kTypeLFO, false, false);
        const int wheel =
            maker->VoiceSources().PositionOfId(SignalSource::FixedId(kGroupControls, kSignalMod, 3), kSignalMod);
        ASSERT_GT(wheel, 0);
        tv::test::SetPlain(maker, kParamsPerSlot + LFOFace::kRateModDepth, 0.5);
        tv::test::SetPlain(maker, kParamsPerSlot + LFOFace::kRateMod, wheel);
        void* data = nullptr;
        const vst::intptr size = maker.Dispatch(vst::kGetChunk, 1, 0, &data);
        ASSERT_GT(size, 0);
        program.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    }
    tv::test::Engine e(48000.0, 256);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        for (int k = 0; !stop.load(); ++k) {
            e.Midi(0, 0xB0, 1, k % 128);
            e.Process(256);
        }
    });
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(e.Dispatch(vst::kSetChunk, 1, static_cast<vst::intptr>(program.size()), program.data()), 1);
    stop = true;
    audio.join();
}

// A rate change with a minute of stereo sample in a Sample Player, while the
// audio thread processes and another host thread reads a parameter: the
// sample is read once for the new rate, before the lock is taken, so
// neither waits for the read (they waited for half the change when it was
// read again under the lock).
TEST(Concurrency, ARateChangeReadsItsSampleOnceOutsideTheLock)
{
    tv::test::TempHome home;
    const std::string path = (home.Path() / "minute.wav").string();
    {
        constexpr std::uint32_t kFrames = 60 * 48000;
        wavtest::Bytes data;
        data.reserve(std::size_t{4} * kFrames);
        for (std::uint32_t i = 0; i < 2 * kFrames; ++i)
            wavtest::PutLe(data, (i * 2654435761u) >> 18, 2);
        const wavtest::Bytes file = wavtest::SimpleWav(1, 2, 48000, 16, data);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    tv::test::TestHost host;
    ASSERT_NO_FATAL_FAILURE(Start(host));
    ASSERT_EQ(host.SetChunk(tv::test::SamplePlayerChunk(path), true), 1);
    testutil::OpenWatch watch(path);
    ASSERT_TRUE(watch.Watching());

    vst::Effect* e = host.GetEffect();
    AudioThread audio(e, true);
    std::atomic<bool> stop{false};
    std::atomic<double> otherWait{0.0};
    std::thread other([&] {
        while (!stop) {
            const auto start = Clock::now();
            e->getParameter(e, kParamVolume);
            otherWait = std::max(otherWait.load(), MsSince(start));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    // The longest waits as shares of the changes up, which convert the
    // sample; the less of the two (a loaded machine stalls a thread now and
    // then).
    double otherShare = 1.0, audioShare = 1.0;
    for (const float rate : {88200.0f, 48000.0f, 88200.0f}) {
        SCOPED_TRACE(rate);
        audio.TakeLongest();
        otherWait = 0.0;
        const auto start = Clock::now();
        e->dispatcher(e, vst::kSetSampleRate, 0, 0, nullptr, rate);
        const double change = MsSince(start);
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a call held up returns
        EXPECT_EQ(watch.Opens(), 1);
        if (rate == 88200.0f) {
            otherShare = std::min(otherShare, otherWait / change);
            audioShare = std::min(audioShare, audio.TakeLongest() / change);
        }
    }
    stop = true;
    other.join();
    EXPECT_EQ(audio.Join(), 0);
    EXPECT_LT(otherShare, 0.125);
    EXPECT_LT(audioShare, 0.125);
}

// After a process call the audio thread could not have the lock for, its own
// next use of the lock outside a process call (a host's getParameter or
// dispatcher call on its audio thread) takes it at once: the lock steps back
// for the audio thread, never for itself (it waited the whole step back).
TEST(Concurrency, AfterASilentCallTheAudioThreadTakesTheLockAtOnce)
{
    tv::test::TempHome home;
    tv::test::TestHost host;
    ASSERT_NO_FATAL_FAILURE(Start(host));
    vst::Effect* e = host.GetEffect();
    float in = 0.0f, outL = 0.0f, outR = 0.0f;
    float* ins[2] = {&in, &in};
    float* outs[2] = {&outL, &outR};
    struct Use {
        const char* what;
        std::function<void()> call;
    };
    const Use uses[] = {
        {"getParameter", [e] { e->getParameter(e, kParamVolume); }},
        {"effGetParamDisplay",
         [e] {
             char text[256];
             e->dispatcher(e, vst::kGetParamDisplay, kParamVolume, 0, text, 0.0f);
         }},
    };
    for (const Use& use : uses) {
        SCOPED_TRACE(use.what);
        std::vector<double> waits;
        for (int trial = 0; trial < 5; ++trial) {
            // Block-size changes on another thread, each holding the lock for
            // its reset, and meanwhile calls of one frame (whose bound is
            // microseconds) until one is silent: the engine did not run, so it
            // did not ask the time.
            bool silent = false;
            for (int change = 0; change < 1000 && !silent; ++change) {
                std::atomic<bool> done{false};
                std::thread holder([&] {
                    e->dispatcher(e, vst::kSetBlockSize, 0, change % 2 ? 256 : 512, nullptr, 0.0f);
                    done = true;
                });
                while (!done && !silent) {
                    const int asked = host.CallCount(vst::kHostGetTime);
                    e->processReplacing(e, ins, outs, 1);
                    silent = host.CallCount(vst::kHostGetTime) == asked;
                }
                holder.join();
            }
            ASSERT_TRUE(silent);
            const auto start = Clock::now();
            use.call();
            waits.push_back(MsSince(start));
        }
        std::sort(waits.begin(), waits.end());
        EXPECT_LT(waits[waits.size() / 2], PluginMutex::kStarvedWait.count() / 2.0);
    }
}

} // namespace
