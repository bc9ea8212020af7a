// Amplifier (5), Mixer (6) and St.Mixer (46): gains, panning, modulation
// modes and channel separation.
#include <gtest/gtest.h>

#include "tests/modules/ModuleRig.h"

using tv::test::ModuleRig;

namespace {

constexpr int kAmplifier = 5;
constexpr int kMixer = 6;
constexpr int kStereoMixer = 46;

// The outputs after the current inputs have passed (published one sample late).
void Settle(ModuleRig& rig)
{
    rig.Run(2);
}

double Left(ModuleRig& rig)
{
    return rig.Output(kSignalAudio, 0);
}

double Right(ModuleRig& rig)
{
    return rig.Output(kSignalAudio, 1);
}

} // namespace

TEST(Amplifier, UnconnectedInputsGiveSilence)
{
    for (int type : {kAmplifier, kMixer, kStereoMixer}) {
        ModuleRig rig(type);
        rig.Run(100);
        EXPECT_EQ(Left(rig), 0.0) << type;
        EXPECT_EQ(Right(rig), 0.0) << type;
    }
}

TEST(Amplifier, GainsAndPans)
{
    struct Case {
        const char* what;
        int mode;    // 0 "A+B", 1 "A|B"
        double a, b; // input values
        double levelA, panA, panB;
        double levelDepthA, levelModA; // modulation connected when the depth is not 0
        double levelDepthB, levelModB;
        double panDepthA, panModA;
        double left, right;
    };
    const Case cases[] = {
        {"centre, A+B", 0, 1.0, 0.0, 1.0, 0.5, 0.5, 0, 0, 0, 0, 0, 0, 0.5, 0.5},
        {"centre, A|B", 1, 1.0, 0.0, 1.0, 0.5, 0.5, 0, 0, 0, 0, 0, 0, 0.5, 0.5},
        {"level and pan", 0, 2.0, 0.0, 1.5, 0.25, 0.5, 0, 0, 0, 0, 0, 0, 2.25, 0.75},
        {"depth 1 follows the modulator", 0, 1.0, 0.0, 1.0, 0.5, 0.5, 1.0, 0.3, 0, 0, 0, 0, 0.15, 0.15},
        {"depth 0.5", 0, 1.0, 0.0, 1.0, 0.5, 0.5, 0.5, 0.0, 0, 0, 0, 0, 0.25, 0.25},
        {"pan beyond 1 inverts the far side", 0, 1.0, 0.0, 1.0, 0.5, 0.5, 0, 0, 0, 0, 1.0, 1.0, -0.5, 1.5},
        // Both level modulations: in A+B both act on A; in A|B only A's.
        {"A+B, two modulators", 0, 1.0, 0.0, 1.0, 0.5, 0.5, 1.0, 0.5, 1.0, 0.4, 0, 0, 0.1, 0.1},
        {"A|B, two modulators", 1, 1.0, 0.0, 1.0, 0.5, 0.5, 1.0, 0.5, 1.0, 0.4, 0, 0, 0.25, 0.25},
        {"A|B, B scaled by its own", 1, 0.0, 1.0, 1.0, 0.5, 0.0, 1.0, 0.5, 1.0, 0.4, 0, 0, 0.4, 0.0},
        {"A+B, B scaled by both", 0, 0.0, 1.0, 1.0, 0.5, 0.0, 1.0, 0.5, 1.0, 0.4, 0, 0, 0.2, 0.0},
    };
    for (const Case& c : cases) {
        ModuleRig rig(kAmplifier);
        rig.Connect(1) = c.a;
        rig.Connect(3) = c.b;
        rig.SetParam(0, c.levelA);
        rig.SetParam(4, c.panA);
        rig.SetParam(7, c.panB);
        rig.SetParam(14, c.mode);
        if (c.levelDepthA != 0.0) {
            rig.SetParam(10, c.levelDepthA);
            rig.Connect(11) = c.levelModA;
        }
        if (c.levelDepthB != 0.0) {
            rig.SetParam(12, c.levelDepthB);
            rig.Connect(13) = c.levelModB;
        }
        if (c.panDepthA != 0.0) {
            rig.SetParam(5, c.panDepthA);
            rig.Connect(6) = c.panModA;
        }
        Settle(rig);
        EXPECT_NEAR(Left(rig), c.left, 1e-12) << c.what;
        EXPECT_NEAR(Right(rig), c.right, 1e-12) << c.what;
    }
}

TEST(Amplifier, UnconnectedModulationLeavesLevelAndPan)
{
    ModuleRig rig(kAmplifier);
    rig.Connect(1) = 1.0;
    rig.SetParam(5, 1.0);  // pan depth without a source
    rig.SetParam(10, 1.0); // level depth without a source
    Settle(rig);
    EXPECT_DOUBLE_EQ(Left(rig), 0.5);
    EXPECT_DOUBLE_EQ(Right(rig), 0.5);
}

TEST(Mixer, PansAndOutputLevel)
{
    ModuleRig rig(kMixer);
    double& in1 = rig.Connect(1);
    double& in2 = rig.Connect(4);
    in1 = 1.0;
    Settle(rig);
    EXPECT_DOUBLE_EQ(Left(rig), 0.25) << "defaults: a quarter on each side";
    EXPECT_DOUBLE_EQ(Right(rig), 0.25);

    in2 = 2.0;
    rig.SetParam(3, 1.0);  // level 2
    rig.SetParam(5, 1.0);  // pan 2 fully right
    rig.SetParam(12, 2.0); // output level
    Settle(rig);
    EXPECT_DOUBLE_EQ(Left(rig), 2.0 * 0.25);
    EXPECT_DOUBLE_EQ(Right(rig), 2.0 * (0.25 + 2.0));
}

TEST(StereoMixer, KeepsLeftAndRightApart)
{
    ModuleRig rig(kStereoMixer);
    double& r1 = rig.Connect(2);
    double& r4 = rig.Connect(11);
    double& l3 = rig.Connect(7);
    r1 = 1.0;
    r4 = -4.0;
    rig.SetParam(9, 0.25); // level of pair 4
    Settle(rig);
    EXPECT_EQ(Left(rig), 0.0) << "right inputs never reach the left output";
    EXPECT_DOUBLE_EQ(Right(rig), 0.5 * 1.0 + 0.25 * -4.0);

    l3 = 2.0;
    rig.SetParam(12, 1.5); // output level left
    rig.SetParam(13, 0.5); // output level right
    Settle(rig);
    EXPECT_DOUBLE_EQ(Left(rig), 0.5 * 2.0 * 1.5);
    EXPECT_DOUBLE_EQ(Right(rig), (0.5 - 1.0) * 0.5);
}
