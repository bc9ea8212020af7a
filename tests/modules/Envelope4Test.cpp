// Quad Envelope (type 24): attack-decay stage lengths at 44.1 and 96 kHz, the
// held gate that decays toward 0 without ending, the release at the decay
// rate, a gate looping the envelope, four independent envelopes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/Tarnvale.h"
#include "modules/ModuleRig.h"
#include "modules/ModulatorTestTools.h"
#include "modules/modulators/Envelope4.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::Crossing;
using tv::test::ExpCoef;
using tv::test::ModuleRig;
using tv::test::RunUntil;
using tv::test::ToBlockStart;
using P = Envelope4::Param;

namespace {

} // namespace

TEST(Envelope4, DescriptionAndParameterBlock)
{
    ModuleRig rig(kTypeEnvelope4);
    const ModuleDescriptor& d = rig.Plug().Descriptor(ModuleRig::kSlot);
    EXPECT_EQ(d.category, 5);
    EXPECT_EQ(d.gatePortParams, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(d.modOutputs, 4);
    EXPECT_EQ(d.paramsUsed, 12);
    EXPECT_STREQ(d.shortName, "QEn1");
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(d.GetOutputNames(kSignalMod)[static_cast<std::size_t>(i)], names[i]);
    // The loop assumes the attack and decay knobs of all four envelopes occupy one contiguous
    // index range, from kAttackA through kDecayD.
    for (int i = P::kAttackA; i <= static_cast<int>(P::kDecayD); ++i) {
        const IParameter* p = rig.Plug().GetParamEx(i);
        EXPECT_EQ(p->GetMax(), 1.0) << i;
        EXPECT_EQ(p->GetDefault(), 0.0) << i;
        EXPECT_EQ(p->GetPrecision(), 2) << i;
    }
}

// Each case picks a rate, two knob values and one of the four envelopes, so the same checks cover
// all four lanes at both rates.
TEST(Envelope4, AttackAndHeldDecayFollowTheExponentialLaw)
{
    struct Case {
        double rate, attack, decay;
        int env;
    };
    const Case cases[] = {
        {44100.0, 0.0, 0.2, 0}, {44100.0, 0.3, 0.35, 2}, {96000.0, 0.0, 0.2, 1}, {96000.0, 0.25, 0.1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, A " << c.attack << " D " << c.decay << " env " << c.env);
        ModuleRig rig(kTypeEnvelope4, c.rate);
        // The lane's gate, attack and decay are found by adding env to the A lane's index, which
        // assumes each kind of parameter is laid out in lane order A to D.
        double& gate = rig.Connect(P::kGateA + c.env);
        rig.SetParam(P::kAttackA + c.env, c.attack);
        rig.SetParam(P::kDecayA + c.env, c.decay);
        // The expected counts use the same per-sample coefficients as the module, so the test
        // checks the stepping law rather than the knob-to-coefficient curve.
        const double ca = ExpCoef(c.attack, c.rate), cd = ExpCoef(c.decay, c.rate);

        // As everywhere in this file, the gate changes only after ToBlockStart, so each edge falls
        // on a block boundary and the stage counts below stay exact.
        ToBlockStart(rig);
        gate = 1.0;
        // The attack climbs from 0 toward 10/9, so after n steps the level is 10/9 times (1 - (1 -
        // ca)^n) and it reaches 1 once (1 - ca)^n <= 1/10; one sample of slack allows for rounding
        // at the crossing.
        const long attack = RunUntil(rig, c.env, 1000000, [](double v) { return v >= 1.0; });
        EXPECT_NEAR(attack, Crossing(0.0, 10.0 / 9.0, 1.0, ca), 1);

        // Held: from 1 toward 0, step by step, without ending.
        for (int k = 1; k <= 1000; ++k) {
            rig.Step();
            // Level (1 - cd)^k after k steps means the decay starts from exactly 1, not from the
            // overshoot past 1.
            ASSERT_NEAR(rig.Output(kSignalMod, c.env), std::pow(1.0 - cd, k), 1e-9) << k;
        }
        bool subnormal = false, ended = false;
        // With (1 - cd)^n about e^(-cd n), 200/cd steps bring the level near e^(-200), about
        // 1e-87: tiny, yet still far above the subnormal range.
        for (double v : rig.Run(static_cast<long>(200.0 / cd), kSignalMod, c.env)) {
            subnormal = subnormal || std::fpclassify(v) == FP_SUBNORMAL;
            ended = ended || v <= 0.0;
        }
        EXPECT_FALSE(subnormal) << "a held level settles without denormal numbers";
        EXPECT_FALSE(ended) << "a held gate never ends the envelope";
        // Only lane env has a gate, so the other three outputs must stay exactly 0.
        for (int other = 0; other < 4; ++other) {
            if (other != c.env) {
                EXPECT_EQ(rig.Output(kSignalMod, other), 0.0) << other;
            }
        }

        // Released: through 0 at the decay rate toward -1/9, and off.
        ToBlockStart(rig);
        // The release starts from wherever the held decay has reached, then aims at -1/9 and ends
        // at the first step at or below 0.
        const double from = rig.Output(kSignalMod, c.env);
        gate = 0.0;
        const long release = RunUntil(rig, c.env, 1000000, [](double v) { return v <= 0.0; });
        EXPECT_NEAR(release, Crossing(from, -1.0 / 9.0, 0.0, cd), 1);
    }
}

TEST(Envelope4, ReleaseDuringTheAttackFallsAtTheDecayRate)
{
    ModuleRig rig(kTypeEnvelope4, 48000.0);
    const double ca = ExpCoef(0.5, 48000.0), cd = ExpCoef(0.3, 48000.0);
    double& gate = rig.Connect(P::kGateB);
    rig.SetParam(P::kAttackB, 0.5);
    rig.SetParam(P::kDecayB, 0.3);
    ToBlockStart(rig);
    gate = 1.0;
    // Twenty blocks at attack 0.5 leave the level partway up, which the next two asserts check, so
    // the release begins mid-attack.
    rig.Run(20 * rig.BlockLength(), kSignalMod, 1);
    const double from = rig.Output(kSignalMod, 1);
    ASSERT_GT(from, 0.0);
    ASSERT_LT(from, 0.5);
    // One more attack step is pending; the fall's own step already aims at
    // -1/9 with the decay coefficient.
    double level = 10.0 / 9.0 + (from - 10.0 / 9.0) * (1.0 - ca);
    gate = 0.0;
    const long release = Crossing(level, -1.0 / 9.0, 0.0, cd);
    // Stopping two steps short of the predicted crossing keeps every checked level above 0; the
    // crossing itself is left to RunUntil.
    for (long k = 1; k < release - 1; ++k) {
        rig.Step();
        level = -1.0 / 9.0 + (level + 1.0 / 9.0) * (1.0 - cd);
        ASSERT_NEAR(rig.Output(kSignalMod, 1), level, 1e-12) << k;
    }
    // Within at most three further steps the output must reach exactly 0, not a small negative
    // value.
    EXPECT_GT(RunUntil(rig, 1, 3, [](double v) { return v == 0.0; }), 0) << "ends on crossing 0";
}

TEST(Envelope4, AGateLoopsTheEnvelopeFromWhereItIs)
{
    // A gate high for 30 ticks and low for 50: an attack-decay cycle every
    // 80 ms. Each rise climbs from the level the last release left, so the
    // cycles settle into one repeating shape.
    ModuleRig rig(kTypeEnvelope4);
    const long L = rig.BlockLength();
    double& gate = rig.Connect(P::kGateC);
    rig.SetParam(P::kAttackC, 0.1);
    rig.SetParam(P::kDecayC, 0.45);
    const long cycle = 80 * L;
    // The gate is high for the first 30 blocks of each 80-block cycle, counted from sample i plus
    // from.
    const auto run = [&](long from) {
        return rig.Run(cycle, kSignalMod, 2, [&](long i) { gate = (i + from) % cycle < 30 * L ? 1.0 : 0.0; });
    };
    // Twelve warm-up cycles let the level at each rise converge, so two further cycles must match
    // to 1e-9.
    for (int warmUp = 0; warmUp < 12; ++warmUp)
        run(0);
    const std::vector<double> first = run(0);
    const std::vector<double> second = run(0);
    for (long i = 0; i < cycle; ++i)
        ASSERT_NEAR(first[static_cast<std::size_t>(i)], second[static_cast<std::size_t>(i)], 1e-9) << i;
    // The level does not drop at a rise: the new attack starts where it is.
    EXPECT_GT(first.back(), 0.0) << "the decay has not ended within 50 ms";
    // The second sample of a cycle is not below the last sample of the previous cycle.
    EXPECT_GE(first[1], first.back());
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 0.99);
}

TEST(Envelope4, FourIndependentEnvelopesAndTheirLeds)
{
    ModuleRig rig(kTypeEnvelope4);
    const long L = rig.BlockLength();
    double* gates[4];
    for (int i = 0; i < 4; ++i) {
        gates[i] = &rig.Connect(P::kGateA + i);
        // Attacks rise with the index (A 0, B 0.1, C 0.2, D 0.3), and only B and D get a gate.
        rig.SetParam(P::kAttackA + i, 0.1 * i);
        rig.SetParam(P::kDecayA + i, 0.4);
    }
    tv::test::FakeEditor editor;
    auto& leds = editor.displays[ModuleRig::kSlot];
    leds.Resize(4, kTypeEnvelope4);
    rig.Plug().SetEditorLink(&editor);

    ToBlockStart(rig);
    *gates[1] = 1.0;
    *gates[3] = 1.0;
    rig.Run(10 * L, kSignalMod);
    EXPECT_GT(rig.Output(kSignalMod, 1), rig.Output(kSignalMod, 3)) << "the faster attack of B is ahead";
    rig.Run(90 * L, kSignalMod);
    // The refresh writes into the fake editor; each LED must be hidden exactly when its output is
    // 0.
    rig.Get().UpdateDisplay();
    const bool lit[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.Output(kSignalMod, i) > 0.0, lit[i]) << i;
        EXPECT_EQ(leds.hidden[static_cast<std::size_t>(i)], !lit[i]) << i;
    }
    // The link is cleared while editor, a local, is still alive.
    rig.Plug().SetEditorLink(nullptr);

    // After a sample-rate change all four are off at 0.
    *gates[1] = *gates[3] = 0.0;
    // The rate change comes with both gates low; three samples later every output must be exactly
    // 0.
    rig.Get().SetSampleRate(96000.0);
    rig.Run(3, kSignalMod);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rig.Output(kSignalMod, i), 0.0) << i;
}
