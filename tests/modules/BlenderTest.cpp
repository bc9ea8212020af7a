// Blender (11): cross-fades with and without a control signal.
#include <gtest/gtest.h>

#include <vector>

#include "tests/modules/ModuleTestHost.h"
#include "modules/amplifiers/Blender.h"

using tv::test::ModuleTestHost;

namespace {

constexpr int kBlender = 11;

// The outputs once the current inputs have been through (published one
// sample late).
void Settle(ModuleTestHost& m)
{
    m.Run(2);
}

} // namespace

TEST(Blender, CrossFades)
{
    // The fade amount f is the knob alone, or knob x control when the control is connected, held
    // to 0..1; e.g. knob 0.5 and control 0.8 give f 0.4, so 0.3 + (-1.0) x 0.4.
    struct Case {
        const char* what;
        bool connect1, connect2;
        double x1, x2;
        double blend;
        bool modConnected;
        double mod;
        double expected; // x1 + (x2 - x1) f
    };
    const Case cases[] = {
        {"blend 0 gives input 1", true, true, 0.3, -0.7, 0.0, false, 0.0, 0.3},
        {"blend 1 gives input 2", true, true, 0.3, -0.7, 1.0, false, 0.0, -0.7},
        {"blend 0.25", true, true, 0.3, -0.7, 0.25, false, 0.0, 0.3 + (-1.0) * 0.25},
        {"knob scales the control", true, true, 0.3, -0.7, 0.5, true, 0.8, 0.3 + (-1.0) * 0.4},
        {"control 1 at knob 0 gives input 1", true, true, 0.3, -0.7, 0.0, true, 1.0, 0.3},
        {"negative control holds input 1", true, true, 0.3, -0.7, 1.0, true, -0.4, 0.3},
        {"product above 1 holds input 2", true, true, 0.3, -0.7, 0.5, true, 3.0, -0.7},
        {"unconnected input 2 reads 0", true, false, 0.3, 0.0, 0.5, false, 0.0, 0.15},
        {"both inputs unconnected", false, false, 0.0, 0.0, 0.5, false, 0.0, 0.0},
    };
    // Fader A and fader B each, at their own parameter indices.
    const unsigned in1[2] = {Blender::kInputA1, Blender::kInputB1};
    const unsigned in2[2] = {Blender::kInputA2, Blender::kInputB2};
    const unsigned blend[2] = {Blender::kBlendA, Blender::kBlendB};
    const unsigned mod[2] = {Blender::kBlendModA, Blender::kBlendModB};
    // Each case runs on both faders, and each fader uses its own inputs, knob and control.
    for (int ch = 0; ch < 2; ++ch) {
        for (const Case& c : cases) {
            // A fresh host per case, so no connection or setting carries over.
            ModuleTestHost m(kBlender);
            if (c.connect1)
                m.Connect(in1[ch]) = c.x1;
            if (c.connect2)
                m.Connect(in2[ch]) = c.x2;
            m.SetParam(blend[ch], c.blend);
            if (c.modConnected)
                m.Connect(mod[ch]) = c.mod;
            Settle(m);
            EXPECT_NEAR(m.Output(kSignalAudio, ch), c.expected, 1e-15) << c.what << ", fader " << ch;
            // Only the tested fader's ports are connected, so the other fader's output must stay
            // 0.
            EXPECT_EQ(m.Output(kSignalAudio, 1 - ch), 0.0) << c.what << ": the other fader stays silent";
        }
    }
}

TEST(Blender, DescribesItsPorts)
{
    ModuleTestHost b(kBlender);
    // Raw parameter indices are pinned here, so reordering the Param enum breaks this expectation.
    EXPECT_EQ(b.Descriptor().GetPortParams(kSignalAudio), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(b.Descriptor().GetPortParams(kSignalMod), (std::vector<int>{3, 7}));
    EXPECT_STREQ(b.Descriptor().GetOutputLetters(kSignalAudio), "ABCDEFGH");
}
