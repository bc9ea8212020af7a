// Figures of the processors and tools beyond the per-type costs: the build of
// the Audio S/H tables (once per process, when the library is loaded), a slot
// change to Audio S/H as the audio thread runs it, and the oscilloscope's
// display update in the editor's idle step.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

#include "bench/Bench.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "core/Tarnvale.h"
#include "core/TempoClock.h"
#include "framework/IParameter.h"
#include "modules/ModuleRegistry.h"
#include "dsp/AudioSHTables.h"
#include "modules/tools/ScopeTool.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using namespace bench;

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void PrintAudioSHFigures(const BenchContext&)
{
    auto tables = std::make_unique<ash::SampleHoldTables>();
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        ash::BuildTables(*tables);
        best = std::min(best, Milliseconds(start));
    }
    std::printf("Audio S/H weight and shape tables (2 x 21 x 4096 doubles, %.1f MB)\n",
                sizeof(ash::SampleHoldTables) / 1048576.0);
    std::printf("  build, once per process at library load   %8.1f ms (best of 3)\n", best);

    // A slot change runs in the process call: 64 voice instances are created
    // and set up there. The tables are built by then, so it costs no more
    // than a slot change to a type without tables.
    for (int type : {kTypeAudioSH, kTypeBitReducer}) {
        std::unique_ptr<Tarnvale> plug = MakePlug();
        SetParam(*plug, kParamVoices, 10.0); // 64 voices
        const Clock::time_point start = Clock::now();
        plug->SetModuleType(0, type, false, false);
        std::printf("  slot change to %-14s (64 voices)  %8.3f ms\n", ModuleRegistry().Name(type), Milliseconds(start));
    }
}

// The editor's side of a scope: one display control.
constexpr int kScopeType = 45;
class OneDisplay : public SlotDisplay {
public:
    int Type() const override { return kScopeType; }
    int Count() const override { return 1; }
    void SetValue(int, double) override {}
    void SetText(int, const char*) override {}
    void SetHidden(int, bool) override {}
    void SetDirty(int) override { ++dirty; }
    long dirty = 0;
};

// A master scope on its own, its input A fed by the bench.
class ScopeHost : public ModuleHost {
public:
    ScopeHost() : clock(kRate)
    {
        DescribeScopeTool(desc);
        desc.master = 1;
        scope = std::make_unique<ScopeTool>(&desc, nullptr, this);
        scope->SetSampleRate(kRate);
        scope->SetParam(ScopeTool::kGainA, 1.0);
        scope->SetParam(ScopeTool::kGainB, 1.0);
        scope->SetParam(ScopeTool::kInputA, 1.0);
    }
    const double* ResolveSource(PolyVoice*, int position, int) override { return position == 1 ? &input : nullptr; }
    int NoteToPitch(int note) override { return note * 128; }
    IParameter* Param(int) override { return &record; }
    int ControlBlockLength() const override { return static_cast<int>(kRate) / 1000; }
    const TempoClock& Clock() const override { return clock; }
    std::string WavFolder() const override { return {}; }
    void MakeRelativeWavPath(std::string&) const override {}
    int VoiceIndex(const PolyVoice* voice) const override { return voice ? voice->index : 0; }
    bool VoiceInUse(const PolyVoice* voice) const override { return voice && voice->inUse; }
    SlotDisplay* Display(int) override { return &display; }

    ModuleDescriptor desc;
    IParameter record;
    TempoClock clock;
    OneDisplay display;
    double input = 0.0;
    std::unique_ptr<ScopeTool> scope;
};

void PrintScopeFigures(const BenchContext& c)
{
    std::printf("Oscilloscope display update (editor idle step), %s Hz, 4 s history\n", Fixed(kRate, 0).c_str());
    struct Case {
        double milliseconds;
        bool tone; // a 440 Hz tone: the trigger is found at once; silence: the whole history is searched
    };
    const Case cases[] = {{100.0, true}, {2000.0, true}, {100.0, false}, {2000.0, false}};
    for (const Case& k : cases) {
        ScopeHost h;
        h.scope->SetParam(ScopeTool::kTime, k.milliseconds);
        const long samples = static_cast<long>(kRate * 4.5);
        for (long n = 0; n < samples; ++n) {
            h.input = k.tone ? std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(n) / kRate) : 0.0;
            h.scope->ProcessSample();
        }
        const long calls = static_cast<long>(c.seconds * 50.0) + 5;
        const double seconds = TimePerCall(calls, [&] { h.scope->UpdateDisplay(); });
        std::printf("  window %6.0f ms, %-8s  %9.1f us per update\n", k.milliseconds, k.tone ? "tone" : "silence",
                    seconds * 1e6);
    }
}

TV_BENCH_SECTION(40, "audio s/h", PrintAudioSHFigures);
TV_BENCH_SECTION(41, "scope", PrintScopeFigures);

} // namespace
