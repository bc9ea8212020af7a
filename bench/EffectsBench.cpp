// The effects' costly settings: the stereo BBD at its shortest time (eight
// clocks per sample), the stereo reverb, and the phaser swept by its LFO so
// that its coefficients change at nearly every sample; each in a master slot
// (one instance, the natural place for an effect on the voices' sum) and in a
// voice slot (64 instances). Then what a slot change to them costs where the
// lines are allocated, and the phaser's angle table for a new rate.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/Bench.h"
#include "core/Constants.h"
#include "core/ModuleDescriptor.h"
#include "core/SignalSource.h"
#include "core/Tarnvale.h"
#include "modules/ModuleRegistry.h"
#include "dsp/PitchAngleTable.h"
#include "modules/effects/BbdDelay.h"
#include "modules/effects/Phaser.h"
#include "modules/effects/Reverb.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using namespace bench;

// A master instance reads the voices' sum, as an effect on the whole sound
// does (the per-type figures leave a master's inputs unconnected, which the
// reverb answers with silence at no cost).
void ReadVoicesSum(Tarnvale& plug, int slot, int left, int right)
{
    if (!plug.Descriptor(slot).master)
        return;
    for (int i = 0; i < 2; ++i) {
        const int position = plug.MasterSources().PositionOfId(
            SignalSource::FixedId(kGroupEngineAudio, kSignalAudio, 1 + i), kSignalAudio);
        SetParam(plug, slot * kParamsPerSlot + (i == 0 ? left : right), position);
    }
}

void DefaultBbd(Tarnvale& plug, int slot)
{
    ReadVoicesSum(plug, slot, BbdDelay::kInput1, BbdDelay::kInput2);
}

void ShortestTime(Tarnvale& plug, int slot)
{
    DefaultBbd(plug, slot);
    SetParam(plug, slot * kParamsPerSlot + BbdDelay::kTime, 0.0);
    SetParam(plug, slot * kParamsPerSlot + BbdDelay::kFeedback, 0.6);
}

void MonoReverb(Tarnvale& plug, int slot)
{
    ReadVoicesSum(plug, slot, Reverb::kInputL, Reverb::kInputR);
}

void StereoReverb(Tarnvale& plug, int slot)
{
    MonoReverb(plug, slot);
    SetParam(plug, slot * kParamsPerSlot + Reverb::kMode, 1.0);
    SetParam(plug, slot * kParamsPerSlot + Reverb::kPreDelay, 20.0);
}

// One octave at 5 Hz: the pitch index moves by about one step per sample.
void DefaultPhaser(Tarnvale& plug, int slot)
{
    ReadVoicesSum(plug, slot, Phaser::kInputL, Phaser::kInputR);
}

void SweptPhaser(Tarnvale& plug, int slot)
{
    DefaultPhaser(plug, slot);
    SetParam(plug, slot * kParamsPerSlot + Phaser::kLfoRate, 5.0);
    SetParam(plug, slot * kParamsPerSlot + Phaser::kLfoDepth, 1536.0);
    SetParam(plug, slot * kParamsPerSlot + Phaser::kFeedback, 0.5);
}

void SweptStereoPhaser(Tarnvale& plug, int slot)
{
    SweptPhaser(plug, slot);
    SetParam(plug, slot * kParamsPerSlot + Phaser::kMode, 1.0);
}

struct Setting {
    int type;
    const char* what;
    void (*setUp)(Tarnvale&, int);
};

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void PrintEffectsFigures(const BenchContext& c)
{
    const Setting settings[] = {
        {kTypeStereoBbdDelay, "St.BBD Delay, shortest time (8 clocks)", ShortestTime},
        {kTypeStereoBbdDelay, "St.BBD Delay, default time", DefaultBbd},
        {kTypeBbdDelay, "BBD Delay, shortest time (8 clocks)", ShortestTime},
        {kTypeReverb, "Reverb, stereo", StereoReverb},
        {kTypeReverb, "Reverb, mono", MonoReverb},
        {kTypePhaser, "Phaser, LFO 5 Hz x 1 octave, mono", SweptPhaser},
        {kTypePhaser, "Phaser, LFO 5 Hz x 1 octave, stereo", SweptStereoPhaser},
        {kTypePhaser, "Phaser, no modulation, mono", DefaultPhaser},
    };
    std::printf("Cost per instance and sample at %s Hz, inputs connected\n", Fixed(kRate, 0).c_str());
    std::printf("  %s%s%s\n", Pad("", 42).c_str(), Pad("master (1)", 12, true).c_str(),
                Pad("voice (64)", 12, true).c_str());
    for (const Setting& s : settings) {
        if (!ModuleRegistry().Type(s.type)->create)
            continue;
        const double master = InstanceCost(s.type, c.seconds, true, s.setUp);
        const double voice = InstanceCost(s.type, c.seconds, false, s.setUp);
        std::printf("  %s%s%s ns/sample\n", Pad(s.what, 42).c_str(), Pad(Fixed(master, 2), 12, true).c_str(),
                    Pad(Fixed(voice, 2), 12, true).c_str());
    }

    // A slot change runs in the process call, where the instances are made
    // and given the rate: the lines are allocated there.
    std::printf("Slot change in the process call, at %s Hz\n", Fixed(kRate, 0).c_str());
    for (int type : {kTypeStereoBbdDelay, kTypeReverb, kTypePhaser}) {
        for (bool master : {true, false}) {
            std::unique_ptr<Tarnvale> plug = MakePlug();
            SetParam(*plug, kParamVoices, 10.0); // 64 voices
            const Clock::time_point start = Clock::now();
            plug->SetModuleType(0, type, master, false);
            std::printf("  %s%s%s ms\n", Pad(ModuleRegistry().Name(type), 14).c_str(),
                        Pad(master ? "master" : "64 voices", 10).c_str(),
                        Pad(Fixed(Milliseconds(start), 3), 10, true).c_str());
        }
    }

    // Built once per rate and process on first use, in SetSampleRate.
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        auto table = std::make_unique<PitchAngleTable>(kRate + run);
        best = std::min(best, Milliseconds(start));
    }
    std::printf("Phaser angle table for a new rate (%.0f kB)  %8.3f ms (best of 3)\n", sizeof(PitchAngleTable) / 1024.0,
                best);
}
TV_BENCH_SECTION(45, "effects", PrintEffectsFigures);

} // namespace
