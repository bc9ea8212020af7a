// The oscillator family against the Oscillator: cost per instance and sample
// in a voice slot (64 instances, inputs connected), best of several
// interleaved runs so that a busy machine disturbs the ratios less.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "core/Constants.h"
#include "core/Tarnvale.h"
#include "modules/ModuleRegistry.h"
#include "modules/oscillators/OscFormant.h"
#include "modules/oscillators/OscLinFM.h"
#include "modules/oscillators/Oscillator2.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using namespace bench;

// One row of the table: the module type timed, its label, and an optional function that sets that
// type's parameters in a slot before timing (null keeps the defaults).
struct Setting {
    int type;
    const char* what;
    void (*setUp)(Tarnvale&, int slot);
};

void Set(Tarnvale& plug, int slot, int index, double plain)
{
    // Slot parameters sit in blocks of kParamsPerSlot, so index 3 in slot 2 becomes host parameter
    // 2 * kParamsPerSlot + 3.
    SetParam(plug, slot * kParamsPerSlot + index, plain);
}

// FM at a depth that moves the read points (the connected feed is a constant 0.25).
void LinFmDeep(Tarnvale& plug, int slot)
{
    Set(plug, slot, OscLinFM::kFmDepth, 0.5);
    Set(plug, slot, OscLinFM::kFmDepthModDepth, 0.5);
}

void LinFmSquare(Tarnvale& plug, int slot)
{
    // Builds on LinFmDeep, so this row differs from the previous one only in the wave.
    LinFmDeep(plug, slot);
    Set(plug, slot, OscLinFM::kWave, OscLinFM::kSquare);
}

void DualPulseTriangle(Tarnvale& plug, int slot)
{
    Set(plug, slot, Oscillator2::kWaveA, Oscillator2::kPulse);
    Set(plug, slot, Oscillator2::kWaveB, Oscillator2::kTriangle);
    Set(plug, slot, Oscillator2::kCoarseB, 7);
}

void DualNoise(Tarnvale& plug, int slot)
{
    Set(plug, slot, Oscillator2::kWaveB, Oscillator2::kNoise);
}

void FormantPartial(Tarnvale& plug, int slot)
{
    Set(plug, slot, OscFormant::kMode, OscFormant::kPartial);
    Set(plug, slot, OscFormant::kRatio, 3.3);
    Set(plug, slot, OscFormant::kDamping, 0.4);
}

void PrintOscillatorFigures(const BenchContext& c)
{
    // The Oscillator must stay first, because every ratio divides by best[0].
    const Setting settings[] = {
        {kTypeOscillator, "saw (default)", nullptr},
        {kTypeOscLinFM, "sine, depth 0", nullptr},
        {kTypeOscLinFM, "sine, FM depth 0.5 modulated", LinFmDeep},
        {kTypeOscLinFM, "square, FM depth 0.5 modulated", LinFmSquare},
        {kTypeOscillator2, "saw + saw (default)", nullptr},
        {kTypeOscillator2, "pulse + triangle", DualPulseTriangle},
        {kTypeOscillator2, "saw + noise", DualNoise},
        {kTypeOscFormant, "fixed (default)", nullptr},
        {kTypeOscFormant, "partial, damped", FormantPartial},
        {kTypeNoise, "levels 0 (default)", nullptr},
    };
    constexpr int kRuns = 7;
    // Each measurement lasts a quarter of the requested time, but at least 0.25 s.
    const double seconds = std::max(0.25, c.seconds / 4.0);
    // Starts huge, so the first run's cost always replaces it.
    std::vector<double> best(std::size(settings), 1e300);
    // The settings are interleaved within each run, so a busy spell affects all of them alike.
    // Each setting keeps its lowest cost of the seven runs.
    for (int run = 0; run < kRuns; ++run)
        for (std::size_t i = 0; i < std::size(settings); ++i)
            best[i] = std::min(best[i], InstanceCost(settings[i].type, seconds, false, settings[i].setUp));

    std::printf("Voice slot, 64 instances at %s Hz, best of %d runs; ratio to the Oscillator\n",
                Fixed(kRate, 0).c_str(), kRuns);
    std::printf("  id  type              setting                          ns/sample   ratio\n");
    // A ratio of 2.00 means the setting costs twice the Oscillator's best ns per sample.
    for (std::size_t i = 0; i < std::size(settings); ++i)
        std::printf("  %s  %s%s%s%s\n", Pad(std::to_string(settings[i].type), 2, true).c_str(),
                    Pad(ModuleRegistry().Name(settings[i].type), 18).c_str(), Pad(settings[i].what, 31).c_str(),
                    Pad(Fixed(best[i], 2), 11, true).c_str(), Pad(Fixed(best[i] / best[0], 2), 8, true).c_str());
}
TV_BENCH_SECTION(30, "oscillators", PrintOscillatorFigures);

} // namespace
