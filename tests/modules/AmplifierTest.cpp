// Amplifier (5), Mixer (6) and St.Mixer (46): gains, panning, modulation
// modes and channel separation.
#include <gtest/gtest.h>

#include "modules/ModuleRig.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/AmplifierFace.h"
#include "modules/faces/MixerFace.h"
#include "modules/faces/StereoMixerFace.h"

using tv::test::ModuleRig;

namespace {

// The outputs after the current inputs have passed (published one sample late).
void Settle(ModuleRig& rig)
{
    rig.Run(2);
}

// Audio output 0 is taken as the left channel and output 1 as the right throughout these tests.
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
    // A fresh rig per type; streaming the type id into each expectation names the failing module.
    for (int type : {kTypeAmplifier, kTypeMixer, kTypeStereoMixer}) {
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
        // levelA scales input A only; a pan p sends 1 − p of the signal left and p right, as the
        // "level and pan" row shows: 2 × 1.5 = 3 gives 3 × 0.75 = 2.25 left and 0.75 right at pan
        // 0.25.
        double levelA, panA, panB;
        double levelDepthA, levelModA; // modulation connected when the depth is not 0
        double levelDepthB, levelModB;
        double panDepthA, panModA;
        double left, right;
    };
    // The expectations fit a level of level × (1 − depth + depth × mod). Depth 1 with mod 0.3
    // gives 0.3, halved to 0.15 per side, and depth 0.5 with mod 0 gives 0.5, so 0.25 per side. A
    // pan of 0.5 + 1 × 1 = 1.5 gives 1 − 1.5 = −0.5 left and 1.5 right. With two modulators, A+B
    // multiplies both into A (0.5 × 0.4 = 0.2), while A|B applies only A's 0.5.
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
        ModuleRig rig(kTypeAmplifier);
        rig.Connect(AmplifierFace::kInputA) = c.a;
        rig.Connect(AmplifierFace::kInputB) = c.b;
        rig.SetParam(AmplifierFace::kLevelA, c.levelA);
        rig.SetParam(AmplifierFace::kPanA, c.panA);
        rig.SetParam(AmplifierFace::kPanB, c.panB);
        rig.SetParam(AmplifierFace::kMode, c.mode);
        // Depth and modulation go on only together, so rows with depth 0 also leave the modulation
        // input unconnected and the depth at its default.
        if (c.levelDepthA != 0.0) {
            rig.SetParam(AmplifierFace::kLevelDepthA, c.levelDepthA);
            rig.Connect(AmplifierFace::kLevelModA) = c.levelModA;
        }
        if (c.levelDepthB != 0.0) {
            rig.SetParam(AmplifierFace::kLevelDepthB, c.levelDepthB);
            rig.Connect(AmplifierFace::kLevelModB) = c.levelModB;
        }
        if (c.panDepthA != 0.0) {
            rig.SetParam(AmplifierFace::kPanDepthA, c.panDepthA);
            rig.Connect(AmplifierFace::kPanModA) = c.panModA;
        }
        Settle(rig);
        EXPECT_NEAR(Left(rig), c.left, 1e-12) << c.what;
        EXPECT_NEAR(Right(rig), c.right, 1e-12) << c.what;
    }
}

// Depth 1 with a connected source of 0 would cut the level to nothing, as the "depth 1" row
// implies; with no source connected, both sides must stay at the unmodulated 0.5.
TEST(Amplifier, UnconnectedModulationLeavesLevelAndPan)
{
    ModuleRig rig(kTypeAmplifier);
    rig.Connect(AmplifierFace::kInputA) = 1.0;
    rig.SetParam(AmplifierFace::kPanDepthA, 1.0);   // pan depth without a source
    rig.SetParam(AmplifierFace::kLevelDepthA, 1.0); // level depth without a source
    Settle(rig);
    EXPECT_DOUBLE_EQ(Left(rig), 0.5);
    EXPECT_DOUBLE_EQ(Right(rig), 0.5);
}

TEST(Mixer, PansAndOutputLevel)
{
    using F = MixerFace;
    // Channel 2's level, input and pan lie one stride past channel 1's.
    constexpr unsigned k2 = F::kChannelStride;
    ModuleRig rig(kTypeMixer);
    // Connect hands back a reference to the value fed to the input, so assigning in1 and in2 later
    // changes what the module sees without connecting again.
    double& in1 = rig.Connect(F::kInput);
    double& in2 = rig.Connect(F::kInput + k2);
    in1 = 1.0;
    Settle(rig);
    EXPECT_DOUBLE_EQ(Left(rig), 0.25) << "defaults: a quarter on each side";
    EXPECT_DOUBLE_EQ(Right(rig), 0.25);

    in2 = 2.0;
    rig.SetParam(F::kLevel + k2, 1.0);
    rig.SetParam(F::kPan + k2, 1.0); // fully right
    // Channel 2 at level 1 panned right adds its full 2.0 to the right only. Output level 2 then
    // doubles both sides, turning channel 1's 0.25 into 0.5 left and 2 × 2.25 = 4.5 right.
    rig.SetParam(F::kOutputLevel, 2.0);
    Settle(rig);
    EXPECT_DOUBLE_EQ(Left(rig), 2.0 * 0.25);
    EXPECT_DOUBLE_EQ(Right(rig), 2.0 * (0.25 + 2.0));
}

TEST(StereoMixer, KeepsLeftAndRightApart)
{
    using F = StereoMixerFace;
    // Pair n's level and inputs lie n - 1 strides past pair 1's.
    constexpr unsigned kStride = F::kChannelStride;
    ModuleRig rig(kTypeStereoMixer);
    double& r1 = rig.Connect(F::kInputRight);
    double& r4 = rig.Connect(F::kInputRight + 3 * kStride);
    double& l3 = rig.Connect(F::kInputLeft + 2 * kStride);
    r1 = 1.0;
    r4 = -4.0;
    // Pair 1 keeps its default level, which the expectation takes as 0.5; pair 4 at 0.25 gives 0.5
    // × 1 + 0.25 × −4 = −0.5 on the right.
    rig.SetParam(F::kLevel + 3 * kStride, 0.25);
    Settle(rig);
    EXPECT_EQ(Left(rig), 0.0) << "right inputs never reach the left output";
    EXPECT_DOUBLE_EQ(Right(rig), 0.5 * 1.0 + 0.25 * -4.0);

    l3 = 2.0;
    // Each side has its own output level: left input 3 at the default 0.5 gives 1.0, and 1.0 × 1.5
    // = 1.5, while the right's −0.5 becomes −0.25.
    rig.SetParam(F::kOutputLeft, 1.5);
    rig.SetParam(F::kOutputRight, 0.5);
    Settle(rig);
    EXPECT_DOUBLE_EQ(Left(rig), 0.5 * 2.0 * 1.5);
    EXPECT_DOUBLE_EQ(Right(rig), (0.5 - 1.0) * 0.5);
}
