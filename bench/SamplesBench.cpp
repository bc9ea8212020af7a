// Wave tables and samples: the Wavetable Osc. with its position moved every
// control block (one inverse FFT per voice and block), and the Sample Player
// at ratios 1, 2 and 8 in both playback modes.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/Bench.h"
#include "tools/host/NoiseSample.h"
#include "core/Module.h"
#include "core/PolyVoice.h"
#include "core/Tarnvale.h"
#include "dsp/RealFft.h"
#include "modules/oscillators/OscROMpler.h"
#include "modules/oscillators/OscWavetable.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using namespace bench;

constexpr int kSlot = 0;
constexpr int kFeederSlot = 17;
constexpr int kAllVoices = 10; // the Voices entry for 64

// Slot 17 as a plain module in every voice with one output of each kind,
// whose values the bench writes; nothing runs it.
std::vector<Module*> AddFeeder(Tarnvale& plug)
{
    ModuleDescriptor& d = plug.Descriptor(kFeederSlot);
    d.ResetDescription();
    d.type = kTypeVoltageProc;
    d.category = 0;
    d.master = 0;
    d.audioOutputs = d.modOutputs = d.gateOutputs = d.syncOutputs = 1;
    d.BuildNames();
    std::vector<Module*> feeders;
    for (int v = 0; v < kNumVoices; ++v) {
        PolyVoice& voice = plug.Voice(v);
        auto m = std::make_unique<Module>(&d, &voice, &plug);
        m->mGateOut[0] = 1.0;
        feeders.push_back(m.get());
        voice.SetOwnModule(kFeederSlot, std::move(m));
    }
    return feeders;
}

// Points a selector of slot 0 at the feeder's output of its kind.
void SelectFeeder(Tarnvale& plug, int selector, int kind)
{
    const int position = plug.VoiceSources().PositionOfId(SignalSource::ModuleOutputId(kFeederSlot, kind, 0), kind);
    SetParam(plug, plug.Descriptor(kSlot).PortParamIndex(selector), position);
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Eight tables of 1024 harmonics each, every table with its own slope and phases.
std::vector<double> BenchTables()
{
    constexpr int kTables = 8;
    std::vector<double> words(static_cast<std::size_t>(kTables) * RealFft::kSize, 0.0);
    for (int t = 0; t < kTables; ++t) {
        double* w = words.data() + static_cast<std::size_t>(t) * RealFft::kSize;
        for (int k = 1; k < RealFft::kSize / 2; ++k) {
            const double amplitude = 0.125 / std::pow(k, 0.6 + 0.15 * t);
            w[2 * k] = amplitude * std::cos(0.3 * k * t);
            w[2 * k + 1] = amplitude * std::sin(0.3 * k * t);
        }
    }
    return words;
}

// Share of one core that `voices` Wavetable Osc. instances take at 48 kHz
// while a modulation moves their position at every control block: a slow
// sweep (the position stays between the same two tables for many blocks), or
// jumps to other tables at every block (one inverse FFT per voice and block).
double WavetableShare(int voices, double seconds, bool jumping)
{
    std::unique_ptr<Tarnvale> plug = MakePlug();
    Tarnvale& p = *plug;
    std::vector<Module*> feeders = AddFeeder(p);
    p.SetModuleType(kSlot, kTypeOscWavetable, false, false);
    SetParam(p, kParamVoices, kAllVoices);
    SlotFileData& f = p.Descriptor(kSlot).fileData;
    f.words = BenchTables();
    f.wordCount = static_cast<int>(f.words.size());
    SetParam(p, kSlot * kParamsPerSlot + OscWavetable::kLoad, 0.0);
    SetParam(p, kSlot * kParamsPerSlot + OscWavetable::kPositionModDepth, 1.0);
    SelectFeeder(p, OscWavetable::kPositionMod, kSignalMod);

    std::vector<Module*> modules;
    for (int v = 0; v < voices; ++v) {
        PolyVoice& voice = p.Voice(v);
        voice.pitch = (36 + v) * 128;
        modules.push_back(voice.OwnModule(kSlot));
    }
    const int L = p.ControlBlockLength();
    long block = 0;
    const auto run = [&](long count) {
        for (long b = 0; b < count; ++b, ++block) {
            for (int v = 0; v < voices; ++v) // different in each voice
                feeders[static_cast<std::size_t>(v)]->mModOut[0] =
                    jumping ? ((block + v) % 2 ? 0.1 : 0.9) + 0.0001 * (block % 97)
                            : 0.5 + 0.49 * std::sin(0.002 * block + v);
            for (Module* m : modules)
                m->ControlTick(true);
            for (Module* m : modules)
                for (int k = 0; k < L; ++k)
                    m->ProcessSample();
        }
    };
    const long blocks = static_cast<long>(seconds * kRate) / L;
    run(blocks / 10 + 1);
    const Clock::time_point start = Clock::now();
    run(blocks);
    return Seconds(start) / (static_cast<double>(blocks) * L / kRate) * 100.0;
}

void PrintWavetableFigures(const BenchContext& c)
{
    std::vector<double> spectrum = BenchTables();
    spectrum.resize(RealFft::kSize);
    std::vector<double> work(RealFft::kSize);
    RealFft::Prepare();
    const double inverse = TimePerCall(static_cast<long>(c.seconds * 5000.0) + 1, [&] {
        work = spectrum;
        RealFft::Inverse(work.data());
    });
    std::printf("Wavetable Osc. at %s Hz, position moved every control block\n", Fixed(kRate, 0).c_str());
    std::printf("  inverse FFT                %s us per transform\n", Fixed(inverse * 1e6, 2).c_str());
    for (bool jumping : {true, false})
        for (int voices : {16, 64}) {
            const double share = WavetableShare(voices, c.seconds, jumping);
            std::printf("  %-14s %2d voices %s %% of one core (%s us per voice and block)\n",
                        jumping ? "jumping tables" : "slow sweep", voices, Pad(Fixed(share, 1), 6, true).c_str(),
                        Fixed(share * 10.0 / voices, 2).c_str());
        }
    std::printf("  goal: 16 voices under 10 %% of one core\n");
}
TV_BENCH_SECTION(40, "wavetable", PrintWavetableFigures);

// Nanoseconds per instance and sample of 64 Sample Players looping the whole
// sample at a playback ratio of 2^(transpose / 12).
double SamplePlayerCost(const std::string& path, int transpose, int playback, double seconds)
{
    std::unique_ptr<Tarnvale> plug = MakePlug();
    Tarnvale& p = *plug;
    AddFeeder(p);
    p.SetModuleType(kSlot, kTypeOscROMpler, false, false);
    SetParam(p, kParamVoices, kAllVoices);
    SlotFileData& f = p.Descriptor(kSlot).fileData;
    f.path = path;
    f.loadPending = true;
    SetParam(p, ExtraParamIndex(kSlot, OscROMpler::kLoadSample), 0.0);
    SetParam(p, ExtraParamIndex(kSlot, OscROMpler::kPlayback), playback);
    SetParam(p, kSlot * kParamsPerSlot + OscROMpler::kPitchMode, 1.0); // fixed
    SetParam(p, kSlot * kParamsPerSlot + OscROMpler::kTranspose, transpose);
    SetParam(p, kSlot * kParamsPerSlot + OscROMpler::kLoop, OscROMpler::kLoopOn);
    SelectFeeder(p, OscROMpler::kTriggerPort, kSignalGate);

    std::vector<Module*> modules;
    for (int v = 0; v < kNumVoices; ++v)
        modules.push_back(p.Voice(v).OwnModule(kSlot));
    const int L = p.ControlBlockLength();
    const auto run = [&](long count) {
        for (long b = 0; b < count; ++b) {
            for (Module* m : modules)
                m->ControlTick(true);
            for (Module* m : modules)
                for (int k = 0; k < L; ++k)
                    m->ProcessSample();
        }
    };
    const long blocks = static_cast<long>(seconds * kRate) / L / 8 + 1;
    run(blocks / 10 + 1);
    const Clock::time_point start = Clock::now();
    run(blocks);
    return Seconds(start) * 1e9 / (static_cast<double>(blocks) * L * kNumVoices);
}

void PrintSamplePlayerFigures(const BenchContext& c)
{
    const tv::test::NoiseSample sample(kRate, 10.0);
    std::printf("Sample Player at %s Hz, 64 voices looping a stereo sample\n", Fixed(kRate, 0).c_str());
    std::printf("  ratio   Resample (ns/sample)   Sample Drop (ns/sample)\n");
    for (int transpose : {0, 12, 36}) {
        const double resample = SamplePlayerCost(sample.Path(), transpose, OscROMpler::kResample, c.seconds);
        const double drop = SamplePlayerCost(sample.Path(), transpose, OscROMpler::kSampleDrop, c.seconds);
        std::printf("  %5d   %20s   %23s\n", 1 << (transpose / 12), Fixed(resample, 2).c_str(), Fixed(drop, 2).c_str());
    }
}
TV_BENCH_SECTION(41, "sample player", PrintSamplePlayerFigures);

} // namespace
