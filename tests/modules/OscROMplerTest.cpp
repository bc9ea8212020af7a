// Sample Player: with a ramp sample (value = index / length) played by
// "Sample Drop" at the host rate the output is the play position, so the
// position tables of start, end, reverse, both loops and the gated release
// are read straight off the output. Then the pitch ratios, loading (a failed
// load, the WAV folder, paths stored elsewhere), the pool reference the slot
// holds, the display, and the sample found again through a program's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "core/EngineView.h"
#include "core/ModuleDescriptor.h"
#include "tests/core/StateTestUtil.h"
#include "tests/host/AllocationCounter.h"
#include "tests/modules/ModuleTestHost.h"
#include "dsp/SamplePool.h"
#include "tests/dsp/WavBuilder.h"
#include "modules/oscillators/OscROMpler.h"
#include "tests/platform/OpenWatch.h"
#include "platform/RealTimeThread.h"
#include "tuning/Pitch.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

namespace fs = std::filesystem;
using tv::test::ModuleTestHost;
using R = OscROMpler;

constexpr double kRate = 48000.0;
constexpr int kFrames = 1000; // positions 0..999 (n = 999)

OscROMpler& Player(ModuleTestHost& m)
{
    return static_cast<OscROMpler&>(m.Get());
}

void WriteFile(const fs::path& path, const wavtest::Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A mono ramp at `rate`: frame i holds i / frames (the right channel of a
// stereo ramp holds -i / frames).
void WriteRamp(const fs::path& path, int frames = kFrames, double rate = kRate, int channels = 1)
{
    std::vector<double> v;
    for (int i = 0; i < frames; ++i) {
        v.push_back(static_cast<double>(i) / frames);
        if (channels == 2)
            v.push_back(-static_cast<double>(i) / frames);
    }
    WriteFile(path, wavtest::SimpleWav(3, channels, static_cast<std::uint32_t>(rate), 64, wavtest::DoubleSamples(v)));
}

// What the panel's file control does: path and load-pending flag, then extra 0.
void Choose(ModuleTestHost& m, const std::string& path)
{
    m.Descriptor().fileData.path = path;
    m.Descriptor().fileData.loadPending = true;
    m.SetExtraParam(R::kLoadSample, 0.0);
}

// A player of the ramp by "Sample Drop", its trigger connected.
struct RampPlayer {
    tv::test::TempFolder dir;
    ModuleTestHost m{kTypeOscROMpler, kRate};
    double* trigger = nullptr;

    RampPlayer()
    {
        WriteRamp(dir.Path() / "ramp.wav");
        Choose(m, (dir.Path() / "ramp.wav").string());
        m.SetExtraParam(R::kPlayback, R::kSampleDrop);
        trigger = &m.Connect(R::kTriggerPort);
    }
    // Sample indices heard from the left output (published one sample late).
    std::vector<long> Play(long samples, const std::function<void(long)>& before = nullptr)
    {
        std::vector<long> at;
        for (double x : m.Run(samples, kSignalAudio, 0, before))
            at.push_back(std::lround(x * kFrames));
        return at;
    }
};

// a, a+1, ..., b (or downwards when b < a).
std::vector<long> Span(long a, long b)
{
    std::vector<long> v;
    for (long i = a;; i += (b >= a ? 1 : -1)) {
        v.push_back(i);
        if (i == b)
            break;
    }
    return v;
}

std::vector<long> Join(std::initializer_list<std::vector<long>> parts)
{
    std::vector<long> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

std::vector<long> Repeat(const std::vector<long>& part, std::size_t length)
{
    std::vector<long> v;
    while (v.size() < length)
        v.insert(v.end(), part.begin(), part.end());
    v.resize(length);
    return v;
}

TEST(OscROMpler, DescriptionAndParameterBlock)
{
    ModuleTestHost m(kTypeOscROMpler, kRate);
    const ModuleDescriptor& d = m.Descriptor();
    EXPECT_EQ(d.category, 1);
    EXPECT_TRUE(d.audioClass);
    EXPECT_EQ(d.audioOutputs, 2);
    EXPECT_STREQ(d.audioLetters, "LR");
    ASSERT_EQ(d.audioOutputNames.size(), 2u);
    EXPECT_STREQ(d.audioOutputNames[0], "Left");
    EXPECT_STREQ(d.audioOutputNames[1], "Right");
    EXPECT_EQ(d.paramsUsed, 16);
    EXPECT_EQ(d.extraParamsUsed, 3);
    EXPECT_EQ(d.GetPortParams(kSignalMod), (std::vector<int>{6, 13, 15}));
    EXPECT_EQ(d.GetPortParams(kSignalGate), (std::vector<int>{-14}));
    EXPECT_STREQ(d.typeName, "Sample Player");

    const std::pair<int, const char*> texts[] = {
        {R::kPitchMode, "keyed"}, {R::kLoop, "Off"}, {R::kGateMode, "infinite"}};
    char text[IParameter::kDisplayBufferLength];
    for (const auto& [index, shown] : texts) {
        m.Record(index).ParamDisplayText(m.Record(index).GetDefault(), false, text, true);
        EXPECT_STREQ(text, shown) << index;
    }
    m.Record(R::kLoop).ParamDisplayText(2.0, false, text, true);
    EXPECT_STREQ(text, "Alt");
    m.Record(R::kTune).ParamDisplayText(64.0, false, text, true);
    EXPECT_STREQ(text, "50");
    EXPECT_EQ(m.Record(R::kRootKey).GetDefault(), 60.0);
    EXPECT_EQ(m.Record(R::kEnd).GetDefault(), 1.0);
    EXPECT_EQ(m.Record(R::kLoopEnd).GetDefault(), 1.0);
    EXPECT_EQ(m.Record(R::kTranspose).GetMin(), -48.0);
    IParameter* playback = m.Param(ExtraParamIndex(ModuleTestHost::kSlot, R::kPlayback));
    playback->ParamDisplayText(1.0, false, text, true);
    EXPECT_STREQ(text, "Sample Drop");
}

TEST(OscROMpler, PositionTables)
{
    // n = 999; a point x of the sample is floor(999 x). The output shows the
    // index rendered one sample earlier; a player stops on the step that
    // reaches its end, before that step's value is published.
    struct Case {
        const char* name;
        double start, end, loopStart, loopEnd;
        R::LoopMode loop;
        std::vector<long> heard; // from the second sample on
    };
    const long kLong = 2500;
    const std::vector<long> zeros(kLong, 0);
    auto then = [&](std::vector<long> v) {
        v.resize(static_cast<std::size_t>(kLong), 0);
        return v;
    };
    const Case cases[] = {
        {"forward", 0.0, 1.0, 0.0, 1.0, R::kLoopOff, then(Span(0, 997))},
        {"part", 0.25, 0.75, 0.0, 1.0, R::kLoopOff, then(Span(249, 747))},
        {"reverse", 0.75, 0.25, 0.0, 1.0, R::kLoopOff, then(Span(749, 251))},
        // "On": to the loop end (499) and back to exactly the loop start (249).
        {"loop on", 0.0, 1.0, 0.25, 0.5, R::kLoopOn, Join({Span(0, 498), Repeat(Span(249, 498), kLong - 499)})},
        // "Alt": turns at the loop end and at the loop start.
        {"loop alt", 0.0, 1.0, 0.25, 0.5, R::kLoopAlt,
         Join({Span(0, 498), Repeat(Join({Span(499, 250), Span(249, 498)}), kLong - 499)})},
        // A loop whose start lies after its end runs downwards from 499 to 250.
        {"loop reverse", 0.0, 1.0, 0.5, 0.25, R::kLoopOn, Join({Span(0, 498), Repeat(Span(499, 250), kLong - 499)})},
        // Playing backwards into a loop that lies before the start.
        {"reverse into loop", 0.9, 0.0, 0.5, 0.25, R::kLoopOn,
         Join({Span(899, 500), Repeat(Span(499, 250), kLong - 400)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RampPlayer p;
        p.m.SetParam(R::kStart, c.start);
        p.m.SetParam(R::kEnd, c.end);
        p.m.SetParam(R::kLoopStart, c.loopStart);
        p.m.SetParam(R::kLoopEnd, c.loopEnd);
        p.m.SetParam(R::kLoop, c.loop);
        *p.trigger = 1.0;
        const std::vector<long> heard = p.Play(kLong + 1);
        EXPECT_EQ(heard[0], 0);
        const std::vector<long> tail(heard.begin() + 1, heard.end());
        EXPECT_EQ(tail, c.heard);
    }
}

TEST(OscROMpler, GatedReleasePlaysOutAndInfiniteKeepsLooping)
{
    for (bool gated : {true, false}) {
        SCOPED_TRACE(gated ? "gated" : "infinite");
        RampPlayer p;
        p.m.SetParam(R::kLoop, R::kLoopOn);
        p.m.SetParam(R::kLoopStart, 0.25);
        p.m.SetParam(R::kLoopEnd, 0.5);
        p.m.SetParam(R::kGateMode, gated ? 1.0 : 0.0);
        const long release = 20 * p.m.BlockLength(); // 960: at a control tick
        const std::vector<long> loop = Join({Span(0, 498), Repeat(Span(249, 498), 3000)});
        *p.trigger = 1.0;
        const std::vector<long> heard = p.Play(2000, [&](long n) {
            if (n == release)
                *p.trigger = 0.0;
        });
        // Rendered at sample k: loop[k]; from the release on, onwards to 998.
        std::vector<long> expected(loop.begin(), loop.begin() + release);
        if (gated) {
            const std::vector<long> out = Span(loop[release], 997);
            expected.insert(expected.end(), out.begin(), out.end());
            expected.resize(1999, 0);
        } else {
            expected.assign(loop.begin(), loop.begin() + 1999);
        }
        EXPECT_EQ(std::vector<long>(heard.begin() + 1, heard.end()), expected);
        if (gated) {
            EXPECT_EQ(Player(p.m).State(), R::kStopped);
        }
    }
}

TEST(OscROMpler, TriggerRisesRestartAndAHeldTriggerDoesNot)
{
    RampPlayer p;
    const long L = p.m.BlockLength();
    *p.trigger = 1.0;
    p.Play(10 * L);
    EXPECT_EQ(Player(p.m).Position() >> 16, 10 * L);
    p.Play(5 * L); // still 1: plays on
    EXPECT_EQ(Player(p.m).Position() >> 16, 15 * L);
    *p.trigger = 2.0; // a rise from 1 to 2
    p.Play(L);
    EXPECT_EQ(Player(p.m).Position() >> 16, L);
    *p.trigger = std::numeric_limits<double>::quiet_NaN(); // reads as 0, a release
    p.Play(L);
    *p.trigger = 0.5; // so this is a rise again
    p.Play(2);
    EXPECT_EQ(Player(p.m).Position() >> 16, 2);
    p.m.Disconnect(R::kTriggerPort);
    p.Play(L);
    EXPECT_EQ(Player(p.m).State(), R::kStopped);
}

TEST(OscROMpler, KeyedAndFixedPitchRatios)
{
    struct Case {
        const char* name;
        bool fixed;
        int rootKey, transpose, tune;
        int notePitch;          // the voice's pitch at the trigger
        int ratioFrom, ratioTo; // ratio = f(ratioTo) / f(ratioFrom), FinePitch
    };
    const Case cases[] = {
        {"keyed 60 at 60", false, 60, 0, 0, 60 * 128, 60 * 128, 60 * 128},
        {"keyed 60 at 72", false, 60, 0, 0, 72 * 128, 60 * 128, 72 * 128},
        {"keyed 48 at 45 tuned", false, 48, 0, 64, 45 * 128, 48 * 128, 45 * 128 + 64},
        {"fixed transposed 12", true, 60, 12, 0, 30 * 128, 48 * 128, 60 * 128},
        {"fixed transposed -7", true, 60, -7, -128, 90 * 128, 67 * 128, 59 * 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RampPlayer p;
        p.m.SetParam(R::kPitchMode, c.fixed ? 1.0 : 0.0);
        p.m.SetParam(R::kRootKey, c.rootKey);
        p.m.SetParam(R::kTranspose, c.transpose);
        p.m.SetParam(R::kTune, c.tune);
        p.m.SetPitch(c.notePitch);
        *p.trigger = 1.0;
        const std::vector<long> heard = p.Play(200);
        const double ratio = PitchToFrequency(c.ratioTo) / PitchToFrequency(c.ratioFrom);
        const auto step = static_cast<std::int64_t>(std::floor(ratio * 65536.0));
        EXPECT_EQ(Player(p.m).Step(), step);
        EXPECT_NEAR(Player(p.m).PreFilterCutoff(), ratio > 1.0 ? 16000.0 / ratio : 16000.0, 1e-9);
        for (long n = 1; n < 200; ++n)
            ASSERT_EQ(heard[static_cast<std::size_t>(n)], ((n - 1) * step) >> 16) << n;

        // Keyed: the pitch is taken at the trigger, later notes do not move it.
        p.m.SetPitch(c.notePitch + 1536);
        p.Play(100);
        EXPECT_EQ(Player(p.m).Step(), step);
    }

    // The pitch modulations reach a playing sample at every tick.
    RampPlayer p;
    double& mod = p.m.Connect(R::kPitchMod1);
    p.m.SetParam(R::kPitchMod1Depth, 1536.0);
    *p.trigger = 1.0;
    p.Play(100);
    EXPECT_EQ(Player(p.m).Step(), 65536);
    mod = 1.0;
    p.Play(100);
    EXPECT_EQ(Player(p.m).Step(),
              static_cast<std::int64_t>(std::floor(PitchToFrequency(72 * 128) / PitchToFrequency(60 * 128) * 65536.0)));
}

TEST(OscROMpler, ResampleFiltersWhatWouldFoldOver)
{
    // A 14.4 kHz tone stored at 48 kHz, played an octave up: 28.8 kHz, which
    // "Sample Drop" folds to 19.2 kHz at full level. "Resample" filters every
    // stored sample the position passes over at about 8 kHz first.
    tv::test::TempFolder dir;
    std::vector<double> v;
    for (int i = 0; i < 48000; ++i)
        v.push_back(std::sin(2.0 * std::numbers::pi * 14400.0 * i / 48000.0));
    WriteFile(dir.Path() / "tone.wav", wavtest::SimpleWav(3, 1, 48000, 64, wavtest::DoubleSamples(v)));
    double rms[2] = {};
    for (int playback : {R::kResample, R::kSampleDrop}) {
        ModuleTestHost m(kTypeOscROMpler, kRate);
        Choose(m, (dir.Path() / "tone.wav").string());
        m.SetExtraParam(R::kPlayback, playback);
        m.SetPitch(72 * 128);
        m.Connect(R::kTriggerPort) = 1.0;
        const std::vector<double> out = m.Run(12000, kSignalAudio, 1);
        EXPECT_EQ(m.Output(kSignalAudio, 0), m.Output(kSignalAudio, 1)); // a mono sample on both
        double sum = 0.0;
        for (std::size_t n = 4000; n < out.size(); ++n)
            sum += out[n] * out[n];
        rms[playback] = std::sqrt(sum / static_cast<double>(out.size() - 4000));
    }
    EXPECT_NEAR(rms[R::kSampleDrop], std::sqrt(0.5), 0.05);
    EXPECT_LT(rms[R::kResample], 0.1 * rms[R::kSampleDrop]);
}

class OscROMplerFiles : public ::testing::Test {
protected:
    tv::test::TempFolder dir;
};

TEST_F(OscROMplerFiles, AFailedLoadKeepsTheOldSample)
{
    WriteRamp(dir.Path() / "a.wav");
    ModuleTestHost m(kTypeOscROMpler, kRate);
    Choose(m, (dir.Path() / "a.wav").string());
    const SampleData* a = Player(m).Sample();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Player(m).LastPosition(), (kFrames - 1) << 16);

    for (const std::string name : {"missing.wav", "a.txt", "folder.wav/x"}) {
        SCOPED_TRACE(name);
        Choose(m, (dir.Path() / name).string());
        EXPECT_EQ(Player(m).Sample(), a);
        EXPECT_TRUE(m.Descriptor().fileData.loadPending);
    }
    // The next load tries the pending path again.
    Choose(m, (dir.Path() / "b.wav").string());
    EXPECT_EQ(Player(m).Sample(), a);
    WriteRamp(dir.Path() / "b.wav", 500);
    m.SetExtraParam(R::kLoadSample, 0.0);
    ASSERT_NE(Player(m).Sample(), a);
    EXPECT_EQ(Player(m).Sample()->length, 500u);
    EXPECT_FALSE(m.Descriptor().fileData.loadPending);
}

TEST_F(OscROMplerFiles, PathsRelativeToTheWavFolderInEitherSeparator)
{
    WriteRamp(dir.Path() / "Drums" / "ramp.wav", 300);
    const std::string folder = dir.Path().string();
    struct Case {
        std::string stored; // the slot's path as a state leaves it (no load pending)
        std::string kept;   // the slot's path after the load
        bool found;
    };
    const Case cases[] = {
        {"Drums/ramp.wav", "Drums/ramp.wav", true},           {"Drums\\ramp.wav", "Drums\\ramp.wav", true},
        {folder + "/Drums/ramp.wav", "Drums/ramp.wav", true}, {"Drums/RAMP.wav", "Drums/RAMP.wav", false},
        {"Other/ramp.wav", "Other/ramp.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ModuleTestHost m(kTypeOscROMpler, kRate);
        m.SetWavFolder(folder);
        m.Descriptor().fileData.path = c.stored;
        m.SetExtraParam(R::kLoadSample, 0.0);
        EXPECT_EQ(m.Descriptor().fileData.path, c.kept);
        ASSERT_EQ(Player(m).Sample() != nullptr, c.found);
        if (c.found) {
            EXPECT_EQ(Player(m).Sample()->path, folder + "/Drums/ramp.wav");
        }
        EXPECT_EQ(m.Descriptor().fileData.loadPending, !c.found);
    }

    // A path of any length: beyond a thousand characters of folders.
    fs::path deep = dir.Path();
    for (int i = 0; i < 12; ++i)
        deep /= std::string(120, static_cast<char>('a' + i));
    WriteRamp(deep / "long.wav", 200);
    const std::string relative = fs::relative(deep / "long.wav", dir.Path()).string();
    ASSERT_GT(relative.size(), 1400u);
    ModuleTestHost m(kTypeOscROMpler, kRate);
    m.SetWavFolder(folder);
    m.Descriptor().fileData.path = relative;
    m.SetExtraParam(R::kLoadSample, 0.0);
    ASSERT_NE(Player(m).Sample(), nullptr);
    EXPECT_EQ(Player(m).Sample()->length, 200u);
}

TEST_F(OscROMplerFiles, TheSlotHoldsOnePoolReference)
{
    WriteRamp(dir.Path() / "shared.wav");
    const std::string key = (dir.Path() / "shared.wav").string();
    SamplePool& pool = SamplePool::Shared();
    {
        ModuleTestHost m(kTypeOscROMpler, kRate);
        Choose(m, key);
        EXPECT_EQ(pool.ReferenceCount(key, kRate), 1);
        // More instances of the slot (other voices) share the slot's reference.
        auto second = std::make_unique<OscROMpler>(&m.Descriptor(), nullptr, &m);
        second->SetSampleRate(kRate);
        second->SetExtraInput(R::kLoadSample, 0.0);
        EXPECT_EQ(second->Sample(), Player(m).Sample());
        EXPECT_EQ(pool.ReferenceCount(key, kRate), 1);

        // Loading the same file again takes a new reference and gives back
        // the old one once the last instance has let it go.
        Choose(m, key);
        EXPECT_EQ(pool.ReferenceCount(key, kRate), 2);
        second->SetExtraInput(R::kLoadSample, 0.0);
        EXPECT_EQ(pool.ReferenceCount(key, kRate), 1);

        // The slot's data dropped (another type): the reference returns when
        // the last instance goes.
        m.Descriptor().ClearFileData();
        second.reset();
        EXPECT_EQ(pool.ReferenceCount(key, kRate), 1); // the test host's instance still plays it
    }
    EXPECT_EQ(pool.ReferenceCount(key, kRate), 0);
}

// A player plays its sample converted for its own rate: a new rate takes the
// slot's sample converted for it, and the old record goes back to the pool.
// On the audio thread nothing is read, and a sample for another rate is not
// played.
TEST_F(OscROMplerFiles, ANewRateTakesTheSampleConvertedForIt)
{
    WriteRamp(dir.Path() / "r.wav", kFrames, 24000.0);
    const std::string key = (dir.Path() / "r.wav").string();
    SamplePool& pool = SamplePool::Shared();
    ModuleTestHost m(kTypeOscROMpler, kRate);
    Choose(m, key);
    ASSERT_NE(Player(m).Sample(), nullptr);
    EXPECT_EQ(Player(m).Sample()->length, 2000u);

    struct Case {
        double rate;
        std::uint32_t length; // floor(1000 x rate / 24000)
    };
    double previous = kRate;
    for (const Case c : {Case{96000.0, 4000}, Case{44100.0, 1837}, Case{kRate, 2000}}) {
        SCOPED_TRACE(c.rate);
        m.Get().SetSampleRate(c.rate);
        const SampleData* s = Player(m).Sample();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->rate, c.rate);
        EXPECT_EQ(s->length, c.length);
        EXPECT_EQ(Player(m).LastPosition(), std::int64_t{c.length - 1} << 16);
        EXPECT_EQ(m.Descriptor().fileData.loadedSample.get(), s);
        EXPECT_EQ(pool.ReferenceCount(key, c.rate), 1);
        EXPECT_EQ(pool.ReferenceCount(key, previous), 0);
        previous = c.rate;
    }

    testutil::OpenWatch watch(key);
    {
        const platform::RealTimeScope audio;
        m.Get().SetSampleRate(96000.0);
    }
    EXPECT_EQ(Player(m).Sample(), nullptr);
    EXPECT_EQ(watch.Opens(), 0);
}

// The host tells the player how much sample memory the patch's other slots
// leave; a sample that needs more is not loaded.
TEST_F(OscROMplerFiles, ASampleLargerThanTheRoomLeftIsNotLoaded)
{
    WriteRamp(dir.Path() / "r.wav"); // 1000 frames: 4000 bytes as floats
    ModuleTestHost m(kTypeOscROMpler, kRate);
    m.SetSampleRoom(3999);
    Choose(m, (dir.Path() / "r.wav").string());
    EXPECT_EQ(Player(m).Sample(), nullptr);
    EXPECT_TRUE(m.Descriptor().fileData.loadPending);
    m.SetSampleRoom(4000);
    m.SetExtraParam(R::kLoadSample, 0.0);
    ASSERT_NE(Player(m).Sample(), nullptr);
    EXPECT_FALSE(m.Descriptor().fileData.loadPending);
}

// One patch's samples share one bound: the room left for a slot is the bound
// less the samples the other slots hold, each record counted once.
TEST_F(OscROMplerFiles, APatchsSamplesShareOneBound)
{
    WriteRamp(dir.Path() / "a.wav", 1000); // 4000 bytes
    WriteRamp(dir.Path() / "b.wav", 3000); // 12000 bytes
    tv::test::Engine e(kRate);
    const std::string files[] = {"a.wav", "a.wav", "b.wav"};
    for (int slot = 0; slot < 3; ++slot) {
        e->SetModuleType(slot, kTypeOscROMpler, false, true);
        SlotFileData& f = e->Descriptor(slot).fileData;
        f.path = (dir.Path() / files[slot]).string();
        f.loadPending = true;
        tv::test::SetPlain(e, ExtraParamIndex(slot, R::kLoadSample), 0.0);
        ASSERT_NE(f.loadedSample, nullptr) << slot;
    }
    const std::uint64_t bound = SamplePool::kMaxInstanceBytes;
    EXPECT_EQ(e->SampleRoom(3), bound - 16000);
    EXPECT_EQ(e->SampleRoom(0), bound - 16000) << "slot 1 holds the same record";
    EXPECT_EQ(e->SampleRoom(2), bound - 4000);
}

TEST_F(OscROMplerFiles, DisplayFollowsModeStateAndChannels)
{
    WriteRamp(dir.Path() / "st.wav", kFrames, kRate, 2);
    ModuleTestHost m(kTypeOscROMpler, kRate);
    tv::test::RecordingDisplay& d = m.ShowPanel(R::kDisplayCount);
    Choose(m, (dir.Path() / "st.wav").string());
    EXPECT_GE(d.dirty[R::kLoopEditor], 1); // the loop editor redraws for new points
    m.SetExtraParam(R::kPlayback, R::kSampleDrop);
    double& trigger = m.Connect(R::kTriggerPort);

    m.Get().UpdateDisplay();
    EXPECT_FALSE(d.hidden[R::kStereoLabel]);
    EXPECT_FALSE(d.hidden[R::kRootKeySelector]);
    EXPECT_TRUE(d.hidden[R::kTransposeKnob]);
    EXPECT_TRUE(d.hidden[R::kPlayMeter]);

    trigger = 1.0;
    m.Run(333);
    m.SetParam(R::kPitchMode, 1.0);
    m.Get().UpdateDisplay();
    EXPECT_TRUE(d.hidden[R::kRootKeySelector]);
    EXPECT_FALSE(d.hidden[R::kTransposeKnob]);
    EXPECT_FALSE(d.hidden[R::kPlayMeter]);
    EXPECT_DOUBLE_EQ(d.values[R::kPlayMeter], 333.0 / 999.0);
    EXPECT_EQ(m.Output(kSignalAudio, 1), -m.Output(kSignalAudio, 0));

    const int dirtyBefore = d.dirty[R::kLoopEditor];
    m.SetParam(R::kLoopEnd, 0.5);
    EXPECT_EQ(d.dirty[R::kLoopEditor], dirtyBefore + 1);

    // A panel of another length is left alone.
    tv::test::RecordingDisplay& other = m.ShowPanel(4);
    m.Get().UpdateDisplay();
    for (bool h : other.hidden)
        EXPECT_FALSE(h);
}

TEST_F(OscROMplerFiles, HostileInputsWhilePlaying)
{
    WriteRamp(dir.Path() / "h.wav", 5000, 44100.0, 2);
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e6,
                             -1e6,
                             1.0};
    for (double rate : {32000.0, 192000.0}) {
        for (int playback : {R::kResample, R::kSampleDrop}) {
            ModuleTestHost m(kTypeOscROMpler, rate);
            Choose(m, (dir.Path() / "h.wav").string());
            m.SetExtraParam(R::kPlayback, playback);
            m.SetParam(R::kLoop, R::kLoopAlt);
            m.SetParam(R::kStartModDepth, 1.0);
            m.SetParam(R::kPitchMod1Depth, 6145.0);
            std::vector<double*> feeds = m.ConnectAll();
            tv::test::AllocationCounter count;
            for (double v : values) {
                for (double* f : feeds)
                    *f = v;
                *feeds.back() = 1.0; // keep playing
                bool finite = true;
                for (int n = 0; n < 20 * m.BlockLength(); ++n) {
                    m.Step();
                    finite =
                        finite && std::isfinite(m.Output(kSignalAudio, 0)) && std::isfinite(m.Output(kSignalAudio, 1));
                    ASSERT_GE(Player(m).Position(), 0);
                    ASSERT_LE(Player(m).Position(), Player(m).LastPosition());
                }
                EXPECT_TRUE(finite) << v;
            }
            EXPECT_EQ(count.Allocations(), 0u);
        }
    }
}

// On the audio thread the player takes only what its slot holds: a pending
// path is neither opened nor given up, and the next load elsewhere takes it.
TEST_F(OscROMplerFiles, TheAudioThreadOpensNoFile)
{
    const fs::path ramp = dir.Path() / "ramp.wav";
    WriteRamp(ramp);
    ModuleTestHost m(kTypeOscROMpler, kRate);
    testutil::OpenWatch watch(ramp.string());
    {
        const platform::RealTimeScope audio;
        Choose(m, ramp.string());
    }
    EXPECT_EQ(Player(m).Sample(), nullptr);
    EXPECT_TRUE(m.Descriptor().fileData.loadPending);
    EXPECT_EQ(watch.Opens(), 0);
    m.SetExtraParam(R::kLoadSample, 0.0);
    ASSERT_NE(Player(m).Sample(), nullptr);
    EXPECT_EQ(watch.Opens(), 1);
}

// The editor's file choice: the file is read before the slot takes it, a
// failed file chosen again is tried again, and the voices never retry it.
TEST_F(OscROMplerFiles, AFileChosenInTheEditorIsReadOnceAndRetriedWhenChosenAgain)
{
    const fs::path bad = dir.Path() / "twelve.wav", good = dir.Path() / "good.wav";
    const wavtest::Bytes twelveBit = wavtest::SimpleWav(1, 1, 48000, 12, wavtest::Bytes(3000, 0));
    std::ofstream(bad, std::ios::binary)
        .write(reinterpret_cast<const char*>(twelveBit.data()), static_cast<std::streamsize>(twelveBit.size()));
    WriteRamp(good);

    tv::test::Engine e(kRate);
    tv::test::PrepareVoicePatch(e, 3); // 8 voices
    e->SetModuleType(1, kTypeOscROMpler, false, true);
    EngineView view(e.Plug());
    const int load = ExtraParamIndex(1, R::kLoadSample);
    testutil::OpenWatch watch(bad.string());
    view.SetSlotFile(1, bad.string(), load, 0.0);
    EXPECT_EQ(watch.Opens(), 1);
    EXPECT_TRUE(e->Descriptor(1).fileData.loadPending);
    EXPECT_EQ(e->Descriptor(1).fileData.loadedSample, nullptr);
    tv::test::SetPlain(e, kParamVoices, 4); // every parameter applied again to 12 voices
    EXPECT_EQ(watch.Opens(), 0);
    view.SetSlotFile(1, bad.string(), load, 0.0);
    EXPECT_EQ(watch.Opens(), 1) << "the user's new choice of the same file is tried";

    view.SetSlotFile(1, good.string(), load, 0.0);
    const SlotFileData& f = e->Descriptor(1).fileData;
    ASSERT_NE(f.loadedSample, nullptr);
    EXPECT_FALSE(f.loadPending);
    for (int v = 0; v < e->ActiveVoiceCount(); ++v)
        EXPECT_EQ(static_cast<const OscROMpler*>(e->Voice(v).OwnModule(1))->Sample(), f.loadedSample.get()) << v;
}

// A MIDI program change arrives on the audio thread, which reads no file: the
// program's patch is built, its sample read, by the program-change worker, so
// a sample nothing has read before plays once the change is installed.
TEST_F(OscROMplerFiles, AMidiProgramChangeHasItsSampleReadOffTheAudioThread)
{
    WriteRamp(dir.Path() / "changed.wav", 700, 44100.0);
    tv::test::StateFields fields;
    fields.types[0] = kTypeOscROMpler;
    fields.filePath = "changed.wav";
    tv::test::Engine e(kRate, 256);
    e->GetSettings().SetWavFolder(dir.Path().string());
    PresetSlot* program = e->GetPreset(1);
    program->initialized = true;
    program->chunk = std::make_shared<const StateChunk>(tv::test::WriteState(fields));
    e.Process(256);

    e.Midi(0, 0xC0, 1, 0);
    e.ProcessUntilProgramChanged(256); // calls a moment apart: the worker gets its turn on a busy machine
    ASSERT_EQ(e->GetCurrentPresetIdx(), 1);
    const SlotFileData& f = e->Descriptor(0).fileData;
    ASSERT_NE(f.loadedSample, nullptr);
    EXPECT_EQ(f.loadedSample->path, (dir.Path() / "changed.wav").string());
    EXPECT_EQ(static_cast<const OscROMpler*>(e->Voice(0).OwnModule(0))->Sample(), f.loadedSample.get());
}

TEST_F(OscROMplerFiles, AStateFindsItsSampleUnderTheWavFolder)
{
    const fs::path first = dir.Path() / "first", second = dir.Path() / "second";
    WriteRamp(first / "Loops" / "ramp.wav", 700, 44100.0);
    WriteRamp(second / "Loops" / "ramp.wav", 700, 44100.0);

    tv::test::Engine a;
    a->GetSettings().SetWavFolder(first.string());
    a->SetModuleType(0, kTypeOscROMpler, false, true);
    SlotFileData& f = a->Descriptor(0).fileData;
    f.path = (first / "Loops" / "ramp.wav").string();
    f.loadPending = true;
    tv::test::SetPlain(a, ExtraParamIndex(0, R::kLoadSample), 0.0);
    EXPECT_EQ(f.path, "Loops/ramp.wav");
    ASSERT_NE(f.loadedSample, nullptr);
    const StateChunk saved = tv::test::StateOf(a.Plug());

    // Another machine: the same sample under another WAV folder.
    tv::test::Engine b;
    b->GetSettings().SetWavFolder(second.string());
    ASSERT_EQ(b->UnserializeState(saved, 0), saved.Size());
    const SlotFileData& g = b->Descriptor(0).fileData;
    EXPECT_EQ(g.path, "Loops/ramp.wav");
    ASSERT_NE(g.loadedSample, nullptr);
    EXPECT_EQ(g.loadedSample->path, (second / "Loops" / "ramp.wav").string());
    const auto* player = static_cast<const OscROMpler*>(b->Voice(0).OwnModule(0));
    EXPECT_EQ(player->Sample(), g.loadedSample.get());
    EXPECT_EQ(tv::test::Bytes(tv::test::StateOf(b.Plug())), tv::test::Bytes(saved));

    // A state made on a system that separates folders with "\".
    tv::test::StateFields fields;
    fields.types[0] = kTypeOscROMpler;
    fields.filePath = "Loops\\ramp.wav";
    tv::test::Engine c;
    c->GetSettings().SetWavFolder(second.string());
    ASSERT_GT(c->UnserializeState(tv::test::WriteState(fields), 0), 0);
    ASSERT_NE(c->Descriptor(0).fileData.loadedSample, nullptr);
    EXPECT_EQ(c->Descriptor(0).fileData.loadedSample->path, (second / "Loops" / "ramp.wav").string());
}

} // namespace
