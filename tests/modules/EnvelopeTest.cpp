// Envelope (type 37): stage lengths from the exponential law at two sample
// rates, gate handling and modulated stage values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "modules/ModuleRig.h"
#include "modules/ModulatorTestTools.h"
#include "modules/modulators/Envelope.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/EnvelopeFace.h"

using tv::test::ExpCoef;
using tv::test::ModuleRig;
using tv::test::RunUntil;
using tv::test::ToBlockStart;

namespace {

// Attack (0 toward 10/9) and release (1 toward -1/9) both end when
// (1 - c)^n <= 1/10.
double StageSamples(double x, double sampleRate)
{
    return std::ceil(std::log(0.1) / std::log1p(-ExpCoef(x, sampleRate)));
}

double Level(ModuleRig& rig)
{
    return rig.Output(kSignalMod, 0);
}

} // namespace

TEST(Envelope, StageLengthsFollowTheExponentialLaw)
{
    struct Case {
        double rate;
        double knob;
    };
    const Case cases[] = {{44100.0, 0.0}, {44100.0, 0.25}, {44100.0, 0.5}, {96000.0, 0.0}, {96000.0, 0.3}};
    for (const Case& c : cases) {
        ModuleRig rig(kTypeEnvelope, c.rate);
        double& gate = rig.Connect(EnvelopeFace::kGateA);
        rig.SetParam(EnvelopeFace::kAttack, c.knob);
        rig.SetParam(EnvelopeFace::kSustain, 1.0); // sustain: hold at 1
        rig.SetParam(EnvelopeFace::kRelease, c.knob);
        const double expected = StageSamples(c.knob, c.rate);
        const long limit = static_cast<long>(expected) * 2 + 100;

        ToBlockStart(rig);
        gate = 1.0;
        // The rise's own control tick runs the first step, so the level
        // published after n samples is the level after n steps.
        const long attack = RunUntil(rig, 0, limit, [](double v) { return v >= 1.0; });
        EXPECT_NEAR(attack, expected, 1) << c.rate << " Hz, knob " << c.knob;
        rig.Run(3 * rig.BlockLength(), kSignalMod);
        EXPECT_EQ(Level(rig), 1.0);

        ToBlockStart(rig);
        gate = 0.0;
        const long release = RunUntil(rig, 0, limit, [](double v) { return v <= 0.0; });
        EXPECT_NEAR(release, expected, 1) << c.rate << " Hz, knob " << c.knob;
    }
    // Attack 0 takes 5 ms at any rate.
    EXPECT_NEAR(StageSamples(0.0, 44100.0) / 44100.0, 0.005, 0.0001);
    EXPECT_NEAR(StageSamples(0.0, 96000.0) / 96000.0, 0.005, 0.0001);
}

TEST(Envelope, DecayApproachesTheSustainLevel)
{
    for (double rate : {44100.0, 96000.0}) {
        ModuleRig rig(kTypeEnvelope, rate);
        double& gate = rig.Connect(EnvelopeFace::kGateA);
        rig.SetParam(EnvelopeFace::kDecay, 0.3);
        rig.SetParam(EnvelopeFace::kSustain, 0.4);
        ToBlockStart(rig);
        gate = 1.0;
        RunUntil(rig, 0, 10000, [](double v) { return v >= 1.0; });
        const double c = ExpCoef(0.3, rate);
        for (int k = 1; k <= 2000; ++k) {
            rig.Step();
            ASSERT_NEAR(Level(rig), 0.4 + 0.6 * std::pow(1.0 - c, k), 1e-9) << rate << " Hz, step " << k;
        }
    }
}

TEST(Envelope, GatesStartAndReleaseTheEnvelope)
{
    ModuleRig rig(kTypeEnvelope);
    const long L = rig.BlockLength();
    double& a = rig.Connect(EnvelopeFace::kGateA);
    double& b = rig.Connect(EnvelopeFace::kGateB);
    rig.SetParam(EnvelopeFace::kSustain, 0.5);
    rig.SetParam(EnvelopeFace::kRelease, 0.2);
    const auto settle = [&] { rig.Run(40 * L, kSignalMod); };

    rig.Run(10 * L, kSignalMod);
    EXPECT_EQ(Level(rig), 0.0) << "no rise, no start";

    ToBlockStart(rig);
    a = 1.0;
    settle();
    EXPECT_NEAR(Level(rig), 0.5, 1e-6) << "held gate settles at the sustain level";

    // A drop to a value above 0 neither releases nor retriggers.
    ToBlockStart(rig);
    a = 0.5;
    rig.Run(2 * L, kSignalMod);
    EXPECT_NEAR(Level(rig), 0.5, 1e-6);

    // B rising while A is held restarts the attack from the current level.
    ToBlockStart(rig);
    b = 1.0;
    double lowest = 1.0;
    for (double v : rig.Run(L, kSignalMod))
        lowest = std::min(lowest, v);
    EXPECT_GT(Level(rig), 0.6);
    EXPECT_GE(lowest, 0.5 - 1e-6) << "a restart never jumps to 0";
    settle();
    EXPECT_NEAR(Level(rig), 0.5, 1e-6);

    // B falling to 0 releases, although A is still held.
    ToBlockStart(rig);
    b = 0.0;
    settle();
    EXPECT_EQ(Level(rig), 0.0);

    // The LED lights after a rise and follows the gates at later refreshes.
    Envelope& env = static_cast<Envelope&>(rig.Get());
    tv::test::FakeEditor editor;
    editor.displays[ModuleRig::kSlot].Resize(1, kTypeEnvelope);
    rig.Plug().SetEditorLink(&editor);
    ToBlockStart(rig);
    a = 0.0;
    rig.Run(L, kSignalMod);
    a = 1.0;
    rig.Run(L, kSignalMod);
    env.UpdateDisplay();
    EXPECT_FALSE(editor.displays[ModuleRig::kSlot].hidden[0]);
    a = 0.0;
    rig.Run(L, kSignalMod);
    env.UpdateDisplay(); // lit once more: the gate was high at the last refresh
    EXPECT_FALSE(editor.displays[ModuleRig::kSlot].hidden[0]);
    env.UpdateDisplay();
    EXPECT_TRUE(editor.displays[ModuleRig::kSlot].hidden[0]);
    rig.Plug().SetEditorLink(nullptr);
}

TEST(Envelope, ModulationIsClampedAndIgnoredWhenUnconnected)
{
    struct Case {
        bool connect;
        double mod;
        double expectedSustain;
    };
    const Case cases[] = {
        {false, 0.0, 0.5}, // knob alone, whatever the depth
        {true, 1.0, 1.0},  // 0.5 + 1: clamped
        {true, -0.2, 0.3}, {true, -3.0, 0.0}, {true, std::numeric_limits<double>::quiet_NaN(), 0.0}, // NaN counts as 0
    };
    for (const Case& c : cases) {
        ModuleRig rig(kTypeEnvelope);
        double& gate = rig.Connect(EnvelopeFace::kGateA);
        rig.SetParam(EnvelopeFace::kSustain, 0.5);
        rig.SetParam(EnvelopeFace::kSustainDepth, 1.0);
        if (c.connect)
            rig.Connect(EnvelopeFace::kSustainMod) = c.mod;
        ToBlockStart(rig);
        gate = 1.0;
        rig.Run(20000, kSignalMod);
        EXPECT_NEAR(Level(rig), c.expectedSustain, 1e-6) << "mod " << c.mod;
    }
}
