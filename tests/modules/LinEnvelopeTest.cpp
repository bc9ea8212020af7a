// Dual Linear Env. (type 28): straight segments whose lengths in samples are
// the times in seconds at 44.1 and 96 kHz, the two-sample attack of 0, the
// release from the current level and time changes during a segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/Tarnvale.h"
#include "modules/ModuleRig.h"
#include "modules/ModulatorTestTools.h"
#include "modules/modulators/LinEnvelope.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleRig;
using tv::test::RunUntil;
using tv::test::ToBlockStart;
using P = LinEnvelope::Param;

namespace {

} // namespace

TEST(LinEnvelope, DescriptionAndParameterBlock)
{
    ModuleRig rig(kTypeLinEnvelope);
    const ModuleDescriptor& d = rig.Plug().Descriptor(ModuleRig::kSlot);
    EXPECT_EQ(d.category, 5);
    EXPECT_EQ(d.gatePortParams, (std::vector<int>{0, 1}));
    EXPECT_EQ(d.modOutputs, 2);
    EXPECT_EQ(d.paramsUsed, 10);
    EXPECT_STREQ(d.longName, "Dual Linear Env. 1");
    struct Row {
        int index;
        double max, shape;
    };
    const Row rows[] = {{P::kAttackA, 10.0, 4.0},  {P::kAttackB, 10.0, 4.0}, {P::kDecayA, 10.0, 4.0},
                        {P::kDecayB, 10.0, 4.0},   {P::kSustainA, 1.0, 1.0}, {P::kSustainB, 1.0, 1.0},
                        {P::kReleaseA, 10.0, 4.0}, {P::kReleaseB, 10.0, 4.0}};
    for (const Row& r : rows) {
        const IParameter* p = rig.Plug().GetParamEx(r.index);
        EXPECT_EQ(p->GetMin(), 0.0) << r.index;
        EXPECT_EQ(p->GetMax(), r.max) << r.index;
        EXPECT_EQ(p->GetShape(), r.shape) << r.index;
        EXPECT_EQ(p->GetDefault(), 0.0) << r.index;
        EXPECT_EQ(p->GetPrecision(), 2) << r.index;
    }
}

TEST(LinEnvelope, SegmentLengthsAreTheTimesInSamples)
{
    struct Case {
        double rate;
        double attack, decay, sustain, release; // seconds, level
    };
    const Case cases[] = {
        {44100.0, 0.01, 0.02, 0.5, 0.05}, {44100.0, 0.1, 0.0, 0.25, 0.2},  {44100.0, 0.0, 0.005, 0.0, 0.0},
        {96000.0, 0.01, 0.02, 0.5, 0.05}, {96000.0, 0.25, 0.1, 0.75, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, A " << c.attack << " D " << c.decay << " S " << c.sustain
                                          << " R " << c.release);
        ModuleRig rig(kTypeLinEnvelope, c.rate);
        double& gate = rig.Connect(P::kGateA);
        rig.SetParam(P::kAttackA, c.attack);
        rig.SetParam(P::kDecayA, c.decay);
        rig.SetParam(P::kSustainA, c.sustain);
        rig.SetParam(P::kReleaseA, c.release);
        const double na = c.attack * c.rate, nd = c.decay * c.rate, nr = c.release * c.rate;

        // Attack: k / na after k samples. The decay starts once the level has
        // passed 1: after sample floor(na) + 1, or 2 for an attack of 0 (the
        // first sample reaches 1 exactly, which is not past it).
        ToBlockStart(rig);
        gate = 1.0;
        const long total = static_cast<long>(na + nd) + 100;
        const std::vector<double> y = rig.Run(total, kSignalMod);
        const auto at = [&](long sample) { return y[static_cast<std::size_t>(sample - 1)]; };
        const long flip = na > 0.0 ? static_cast<long>(std::floor(na)) + 1 : 2;
        for (long k = 1; k <= flip - 2; ++k)
            ASSERT_NEAR(at(k), k / na, 1e-9) << k;
        const double firstDecay = std::max(1.0 + (nd > 0.0 ? (c.sustain - 1.0) / nd : c.sustain - 1.0), c.sustain);
        long flipped = -1;
        for (long e = flip - 1; e <= flip + 1; ++e)
            if (e >= 1 && at(e) == 1.0 && std::abs(at(e + 1) - firstDecay) < 1e-12)
                flipped = e;
        ASSERT_GT(flipped, 0) << "the decay starts after sample " << flip;

        // Decay: from 1 down to the sustain level in nd samples, then held.
        long reached = flipped + 1;
        while (reached < total && at(reached) != c.sustain)
            ++reached;
        EXPECT_NEAR(reached - flipped, std::max(std::ceil(nd), 1.0), 1.0);
        EXPECT_EQ(y.back(), c.sustain);

        // Release: from the sustain level to 0 in nr samples.
        ToBlockStart(rig);
        gate = 0.0;
        const long release = RunUntil(rig, 0, 10000000, [](double v) { return v == 0.0; });
        EXPECT_NEAR(release, c.sustain > 0.0 ? std::max(std::ceil(nr), 1.0) : 1.0, 1.0);
    }
}

TEST(LinEnvelope, EdgesOfTheSegments)
{
    // Attack 1 s at 48 kHz rises by 1/48000 per sample.
    {
        ModuleRig rig(kTypeLinEnvelope, 48000.0);
        double& gate = rig.Connect(P::kGateB);
        rig.SetParam(P::kAttackB, 1.0);
        ToBlockStart(rig);
        gate = 1.0;
        const std::vector<double> y = rig.Run(1000, kSignalMod, 1);
        for (std::size_t k = 1; k < y.size(); ++k)
            ASSERT_NEAR(y[k] - y[k - 1], 1.0 / 48000.0, 1e-15) << k;
    }
    // Sustain 1: the decay ends on its first sample. Sustain 0 and decay 0:
    // the level drops to 0 in one sample and stays there while the gate is held.
    for (double sustain : {1.0, 0.0}) {
        ModuleRig rig(kTypeLinEnvelope);
        double& gate = rig.Connect(P::kGateA);
        rig.SetParam(P::kSustainA, sustain);
        rig.SetParam(P::kDecayA, sustain == 1.0 ? 2.0 : 0.0);
        ToBlockStart(rig);
        gate = 1.0;
        const std::vector<double> y = rig.Run(2000, kSignalMod);
        EXPECT_EQ(y[0], 1.0);
        EXPECT_EQ(y[1], 1.0);
        EXPECT_EQ(y[2], sustain) << sustain;
        EXPECT_EQ(y.back(), sustain) << sustain;
    }
}

TEST(LinEnvelope, ReleaseRampsFromTheCurrentLevel)
{
    constexpr double kRate = 48000.0;
    ModuleRig rig(kTypeLinEnvelope, kRate);
    double& gate = rig.Connect(P::kGateA);
    rig.SetParam(P::kAttackA, 1.0);
    rig.SetParam(P::kSustainA, 0.8);
    rig.SetParam(P::kReleaseA, 2.0);
    ToBlockStart(rig);
    gate = 1.0;
    rig.Run(24000, kSignalMod);
    ToBlockStart(rig);
    const double from = rig.Output(kSignalMod, 0);
    ASSERT_NEAR(from, 0.5, 0.002);

    // Released at about 0.5 with 2 s: about -0.25 per second, from the level
    // one attack step above the published one.
    gate = 0.0;
    rig.Run(4800, kSignalMod);
    const double a = rig.Output(kSignalMod, 0);
    rig.Step();
    EXPECT_NEAR(a - rig.Output(kSignalMod, 0), (from + 1.0 / kRate) / (2.0 * kRate), 1e-15);
    // ...a release of 1 s now counts from the sustain level 0.8: -0.8 per second.
    rig.SetParam(P::kReleaseA, 1.0);
    rig.Run(2, kSignalMod);
    const double b = rig.Output(kSignalMod, 0);
    rig.Step();
    EXPECT_NEAR(b - rig.Output(kSignalMod, 0), 0.8 / kRate, 1e-12);

    // A retrigger during the release climbs at the full-ramp slope (1/s),
    // from the release step still pending.
    ToBlockStart(rig);
    const double low = rig.Output(kSignalMod, 0);
    gate = 1.0;
    rig.Run(3, kSignalMod);
    EXPECT_NEAR(rig.Output(kSignalMod, 0), low - 0.8 / kRate + 3.0 / kRate, 1e-12);

    // A gate moving from 1 to 0.3 neither retriggers nor releases.
    rig.Run(static_cast<long>(kRate), kSignalMod);
    ToBlockStart(rig);
    gate = 0.3;
    rig.Run(100, kSignalMod);
    EXPECT_EQ(rig.Output(kSignalMod, 0), 0.8);
}

TEST(LinEnvelope, AReleaseTimeChangeWithSustainZeroStillEnds)
{
    // From the sustain level 0 the new release would have no slope at all
    // and the level would hang: the rest of the ramp takes the new time.
    constexpr double kRate = 44100.0;
    ModuleRig rig(kTypeLinEnvelope, kRate);
    double& gate = rig.Connect(P::kGateB);
    rig.SetParam(P::kAttackB, 0.5);
    rig.SetParam(P::kDecayB, 10.0);
    rig.SetParam(P::kSustainB, 0.0);
    rig.SetParam(P::kReleaseB, 4.0);
    ToBlockStart(rig);
    gate = 1.0;
    rig.Run(static_cast<long>(0.25 * kRate), kSignalMod, 1);
    ToBlockStart(rig);
    gate = 0.0;
    rig.Run(441, kSignalMod, 1);
    const double level = rig.Output(kSignalMod, 1);
    ASSERT_GT(level, 0.4);
    rig.SetParam(P::kReleaseB, 0.5);
    rig.Step();
    const long end = RunUntil(rig, 1, static_cast<long>(kRate), [](double v) { return v == 0.0; });
    EXPECT_NEAR(end, 0.5 * kRate, 2.0);
}

TEST(LinEnvelope, LedsAndSampleRateChange)
{
    ModuleRig rig(kTypeLinEnvelope);
    double& b = rig.Connect(P::kGateB);
    rig.SetParam(P::kSustainB, 1.0);
    tv::test::FakeEditor editor;
    auto& leds = editor.displays[ModuleRig::kSlot];
    leds.Resize(2, kTypeLinEnvelope);
    rig.Plug().SetEditorLink(&editor);
    ToBlockStart(rig);
    b = 1.0;
    rig.Run(rig.BlockLength(), kSignalMod);
    rig.Get().UpdateDisplay();
    EXPECT_TRUE(leds.hidden[0]);
    EXPECT_FALSE(leds.hidden[1]);
    rig.Plug().SetEditorLink(nullptr);

    b = 0.0;
    EXPECT_EQ(rig.Output(kSignalMod, 1), 1.0);
    rig.Get().SetSampleRate(96000.0);
    rig.Run(3, kSignalMod);
    EXPECT_EQ(rig.Output(kSignalMod, 1), 0.0);
}
