// The random sequences of the LFO, the Dual LFO and the Sample + Hold: one
// per family, each starting at 1 in a fresh process, stepped atomically. The
// first test must draw before anything else in this program does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "modules/ModuleTestHost.h"
#include "modules/ModulatorTestTools.h"
#include "dsp/RandomSequence.h"
#include "modules/modulators/LFO.h"
#include "modules/modulators/LFO2.h"
#include "modules/modulators/SHNoise.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::kRandomScale;
using tv::test::ModuleTestHost;

TEST(ModulatorRandom, FirstValuesOfAFreshProcess)
{
    // The sequence from 1: 16807, 282475249, 1622647863, -1199696159, ...
    // A fresh LFO starts at the end of its cycle, so its second sample wraps
    // and draws.
    ModuleTestHost lfo(kTypeLFO, 48000.0);
    lfo.SetParam(LFO::kWaveform, LFO::kRandom);
    lfo.Run(3, kSignalMod, 0);
    EXPECT_EQ(lfo.Output(kSignalMod, 0), 16807 * kRandomScale);

    // The Dual LFO has a sequence of its own: A takes the first value, B the next.
    ModuleTestHost dual(kTypeLFO2, 48000.0);
    dual.SetParam(LFO2::kWaveformA, LFO2::kRandom);
    dual.SetParam(LFO2::kWaveformB, LFO2::kRandom);
    dual.Run(3, kSignalMod, 0);
    EXPECT_EQ(dual.Output(kSignalMod, 0), 16807 * kRandomScale);
    EXPECT_EQ(dual.Output(kSignalMod, 2), 282475249 * kRandomScale);

    // So has the Sample + Hold: white takes the first draw, the pink filter
    // (from rest) the second.
    ModuleTestHost sh(kTypeSHNoise, 48000.0);
    sh.SetParam(SHNoise::kWhiteLevel, 1.0);
    sh.SetParam(SHNoise::kPinkLevel, 1.0);
    sh.Run(2, kSignalAudio, 0);
    EXPECT_EQ(sh.Output(kSignalAudio, 0), 16807 * kRandomScale);
    EXPECT_NEAR(sh.Output(kSignalAudio, 1),
                282475249 * kRandomScale * (0.099046 + 0.2965164 + 1.0526913 + 0.1848) * 0.25, 1e-16);
    sh.Run(1, kSignalAudio, 0);
    EXPECT_EQ(sh.Output(kSignalAudio, 0), 1622647863 * kRandomScale);

    // The LFO's own sequence went on untouched: its next wrap draws the second value.
    lfo.Run(8727, kSignalMod, 0); // one cycle at 5.5 Hz
    EXPECT_EQ(lfo.Output(kSignalMod, 0), 282475249 * kRandomScale);
}

TEST(ModulatorRandom, ConcurrentStepsAreNeitherLostNorTorn)
{
    constexpr int kThreads = 4;
    constexpr int kSteps = 50000;
    RandomSequence sequence;
    std::vector<std::vector<std::int32_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n)
        threads.emplace_back([&, n] {
            seen[static_cast<std::size_t>(n)].reserve(kSteps);
            for (int i = 0; i < kSteps; ++i)
                seen[static_cast<std::size_t>(n)].push_back(sequence.Next());
        });
    for (std::thread& t : threads)
        t.join();
    // Every value of the first kThreads x kSteps members was handed out once.
    std::vector<std::int32_t> all;
    for (const auto& s : seen)
        all.insert(all.end(), s.begin(), s.end());
    std::vector<std::int32_t> expected;
    std::uint32_t state = 1;
    for (int i = 0; i < kThreads * kSteps; ++i)
        expected.push_back(static_cast<std::int32_t>(state *= 16807u));
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}
