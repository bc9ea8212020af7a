// Dual Envelope (type 12): stage lengths from the exponential law at 44.1 and
// 96 kHz, two independent envelopes, knobs applied in their own stage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/Tarnvale.h"
#include "modules/ModuleRig.h"
#include "modules/ModulatorTestTools.h"
#include "modules/modulators/Envelope2.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::Crossing;
using tv::test::ExpCoef;
using tv::test::ModuleRig;
using tv::test::RunUntil;
using tv::test::ToBlockStart;
using P = Envelope2::Param;

namespace {

} // namespace

TEST(Envelope2, DescriptionAndParameterBlock)
{
    ModuleRig rig(kTypeEnvelope2);
    const ModuleDescriptor& d = rig.Plug().Descriptor(ModuleRig::kSlot);
    EXPECT_EQ(d.category, 5);
    EXPECT_FALSE(d.audioClass);
    EXPECT_EQ(d.gatePortParams, (std::vector<int>{0, 1}));
    EXPECT_EQ(d.modInputs + d.audioInputs + d.audioOrModInputs, 0);
    EXPECT_EQ(d.modOutputs, 2);
    EXPECT_EQ(d.paramsUsed, 10);
    EXPECT_STREQ(d.GetOutputNames(kSignalMod)[0], "A");
    EXPECT_STREQ(d.GetOutputNames(kSignalMod)[1], "B");
    EXPECT_STREQ(d.shortName, "Env1");
    for (int i = P::kAttackA; i <= static_cast<int>(P::kReleaseB); ++i) {
        const IParameter* p = rig.Plug().GetParamEx(i);
        EXPECT_EQ(p->GetMin(), 0.0) << i;
        EXPECT_EQ(p->GetMax(), 1.0) << i;
        EXPECT_EQ(p->GetDefault(), 0.0) << i;
        EXPECT_EQ(p->GetStep(), 0.01) << i;
        EXPECT_EQ(p->GetPrecision(), 2) << i;
    }
}

TEST(Envelope2, StageLengthsFollowTheExponentialLaw)
{
    struct Case {
        double rate;
        double attack, decay, sustain, release;
    };
    const Case cases[] = {
        {44100.0, 0.0, 0.2, 0.5, 0.1}, {44100.0, 0.3, 0.0, 0.25, 0.4}, {44100.0, 0.5, 0.4, 0.0, 0.0},
        {96000.0, 0.0, 0.2, 0.5, 0.1}, {96000.0, 0.3, 0.0, 0.25, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, A " << c.attack << " D " << c.decay << " S " << c.sustain
                                          << " R " << c.release);
        ModuleRig rig(kTypeEnvelope2, c.rate);
        double& gate = rig.Connect(P::kGateB); // envelope B; A stays idle
        rig.SetParam(P::kAttackB, c.attack);
        rig.SetParam(P::kDecayB, c.decay);
        rig.SetParam(P::kSustainB, c.sustain);
        rig.SetParam(P::kReleaseB, c.release);
        const double ca = ExpCoef(c.attack, c.rate), cd = ExpCoef(c.decay, c.rate), cr = ExpCoef(c.release, c.rate);

        // Attack: the level after k steps, then its length to 1. The rise's own
        // tick runs the first step, so the level published after n samples is
        // the level after n steps.
        ToBlockStart(rig);
        gate = 1.0;
        const long attack = Crossing(0.0, 10.0 / 9.0, 1.0, ca);
        for (long k = 1; k < attack - 1; ++k) {
            rig.Step();
            ASSERT_NEAR(rig.Output(kSignalMod, 1), 10.0 / 9.0 * (1.0 - std::pow(1.0 - ca, k)), 1e-9) << k;
        }
        const long rest = RunUntil(rig, 1, 10, [](double v) { return v >= 1.0; });
        EXPECT_NEAR(attack - 2 + rest, attack, 1);
        EXPECT_EQ(rig.Output(kSignalMod, 1), 1.0);
        EXPECT_EQ(rig.Output(kSignalMod, 0), 0.0) << "envelope A stays off";

        // Decay: toward the sustain level, step by step.
        for (int k = 1; k <= 500; ++k) {
            rig.Step();
            ASSERT_NEAR(rig.Output(kSignalMod, 1), c.sustain + (1.0 - c.sustain) * std::pow(1.0 - cd, k), 1e-9) << k;
        }
        rig.Run(static_cast<long>(30.0 / cd), kSignalMod, 1);
        const double held = rig.Output(kSignalMod, 1);
        EXPECT_NEAR(held, c.sustain, 1e-9);

        // Release from the held level through 0, where it ends.
        ToBlockStart(rig);
        gate = 0.0;
        const long release = RunUntil(rig, 1, 100000000, [](double v) { return v <= 0.0; });
        EXPECT_NEAR(release, Crossing(held, -1.0 / 9.0, 0.0, cr), 1);
    }
    // Attack 0 is about 5 ms at any rate: 220 samples at 44.1 kHz, 480 at 96 kHz.
    EXPECT_EQ(Crossing(0.0, 10.0 / 9.0, 1.0, ExpCoef(0.0, 44100.0)), 220);
    EXPECT_EQ(Crossing(0.0, 10.0 / 9.0, 1.0, ExpCoef(0.0, 96000.0)), 480);
}

TEST(Envelope2, EnvelopesAreIndependentAndEachChangedGateStepsTheModule)
{
    const double c = ExpCoef(0.3, 44100.0);
    const auto level = [&](int steps) { return 10.0 / 9.0 * (1.0 - std::pow(1.0 - c, steps)); };

    ModuleRig rig(kTypeEnvelope2);
    double& a = rig.Connect(P::kGateA);
    double& b = rig.Connect(P::kGateB);
    rig.SetParam(P::kAttackA, 0.3);
    rig.SetParam(P::kAttackB, 0.3);
    ToBlockStart(rig);
    a = 1.0;
    rig.Step();
    EXPECT_NEAR(rig.Output(kSignalMod, 0), level(1), 1e-12);
    EXPECT_EQ(rig.Output(kSignalMod, 1), 0.0) << "gate A leaves B untouched";

    // Both gates rising in one tick: two extra steps. After A's step the
    // module steps again for B, so A is two steps on, B one.
    ModuleRig both(kTypeEnvelope2);
    double& a2 = both.Connect(P::kGateA);
    double& b2 = both.Connect(P::kGateB);
    both.SetParam(P::kAttackA, 0.3);
    both.SetParam(P::kAttackB, 0.3);
    ToBlockStart(both);
    a2 = b2 = 1.0;
    both.Step();
    EXPECT_NEAR(both.Output(kSignalMod, 0), level(2), 1e-12);
    EXPECT_NEAR(both.Output(kSignalMod, 1), level(1), 1e-12);

    // B rising later restarts only B; a gate stepping down to 0.5 does nothing.
    rig.Run(20000, kSignalMod);
    const double aHeld = rig.Output(kSignalMod, 0);
    ToBlockStart(rig);
    b = 1.0;
    a = 0.5;
    rig.Run(rig.BlockLength(), kSignalMod);
    EXPECT_EQ(rig.Output(kSignalMod, 0), aHeld);
    EXPECT_GT(rig.Output(kSignalMod, 1), 0.0);
}

TEST(Envelope2, KnobsApplyInTheirOwnStage)
{
    ModuleRig rig(kTypeEnvelope2);
    const long L = rig.BlockLength();
    double& gate = rig.Connect(P::kGateA);
    rig.SetParam(P::kAttackA, 0.5); // about 0.9 s
    rig.SetParam(P::kSustainA, 0.2);
    ToBlockStart(rig);
    gate = 1.0;
    rig.Run(10 * L, kSignalMod);

    // A sustain change during the attack waits for the decay...
    rig.SetParam(P::kSustainA, 0.6);
    // ...an attack change applies at once: attack 0 finishes within 5 ms.
    rig.SetParam(P::kAttackA, 0.0);
    EXPECT_GT(RunUntil(rig, 0, 300, [](double v) { return v >= 1.0; }), 0);
    rig.Run(40000, kSignalMod);
    EXPECT_NEAR(rig.Output(kSignalMod, 0), 0.6, 1e-6);

    // During the decay and sustain the level follows a new sustain at once.
    rig.SetParam(P::kSustainA, 0.3);
    rig.Run(40000, kSignalMod);
    EXPECT_NEAR(rig.Output(kSignalMod, 0), 0.3, 1e-6);

    // Sustain 0 with the gate held: the level settles on 0 and stays in the
    // decay stage (a raised sustain brings it back), never in denormal numbers.
    rig.SetParam(P::kSustainA, 0.0);
    bool subnormal = false;
    for (double v : rig.Run(30 * 44100, kSignalMod))
        subnormal = subnormal || std::fpclassify(v) == FP_SUBNORMAL;
    EXPECT_FALSE(subnormal);
    EXPECT_LT(rig.Output(kSignalMod, 0), 1e-20);
    rig.SetParam(P::kSustainA, 0.5);
    rig.Run(40000, kSignalMod);
    EXPECT_NEAR(rig.Output(kSignalMod, 0), 0.5, 1e-6);

    // A release change applies during the release.
    ToBlockStart(rig);
    gate = 0.0;
    rig.SetParam(P::kReleaseA, 1.0); // about 158 s
    rig.Run(L, kSignalMod);
    rig.SetParam(P::kReleaseA, 0.0);
    EXPECT_GT(RunUntil(rig, 0, 400, [](double v) { return v <= 0.0; }), 0);
}

TEST(Envelope2, LedsAndSampleRateChange)
{
    ModuleRig rig(kTypeEnvelope2);
    const long L = rig.BlockLength();
    double& a = rig.Connect(P::kGateA);
    Module& env = rig.Get();
    tv::test::FakeEditor editor;
    auto& leds = editor.displays[ModuleRig::kSlot];
    leds.Resize(2, kTypeEnvelope2);
    rig.Plug().SetEditorLink(&editor);

    ToBlockStart(rig);
    a = 1.0;
    rig.Run(L, kSignalMod);
    env.UpdateDisplay();
    EXPECT_FALSE(leds.hidden[0]);
    EXPECT_TRUE(leds.hidden[1]) << "gate B is unconnected";
    a = 0.0;
    rig.Run(L, kSignalMod);
    env.UpdateDisplay(); // the gate was high at the last refresh
    EXPECT_FALSE(leds.hidden[0]);
    env.UpdateDisplay();
    EXPECT_TRUE(leds.hidden[0]);

    // A panel with another number of display controls is left alone.
    leds.Resize(1, kTypeEnvelope2);
    leds.hidden[0] = true;
    a = 1.0;
    rig.Run(L, kSignalMod);
    env.UpdateDisplay();
    EXPECT_TRUE(leds.hidden[0]);
    rig.Plug().SetEditorLink(nullptr);

    rig.Run(2000, kSignalMod);
    EXPECT_GT(rig.Output(kSignalMod, 0), 0.0);
    a = 0.0; // no gate change after the reset
    env.SetSampleRate(48000.0);
    rig.Run(2, kSignalMod);
    EXPECT_EQ(rig.Output(kSignalMod, 0), 0.0);
}
