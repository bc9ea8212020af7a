// Bit Reducer (33): step counts by bit depth, outputs on the grid without
// clipping, gain and scale, bits modulation and its display.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Module.h"
#include "framework/IParameter.h"
#include "modules/ModuleTestHost.h"
#include "modules/processors/BitReducer.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;

namespace {

// Checks that y lies on the grid of L steps over -scale..+scale (extended
// beyond it) and is the grid point nearest to x.
void ExpectNearestStep(double y, double x, double scale, double L, const std::string& what)
{
    // The grid runs from -scale in steps of 2 scale / L and continues past +scale; with scale 1
    // and L 15 the step is 2/15, so y must sit a whole number of steps above -1.
    const double step = 2.0 * scale / L;
    const double i = (y + scale) / step;
    EXPECT_NEAR(i, std::round(i), 1e-6) << what << ": " << y << " is not a step";
    // Nearest grid point means within half a step of the input; the 1e-12 allows for rounding in
    // the check itself.
    EXPECT_LE(std::abs(y - x), step / 2.0 + 1e-12) << what << ": " << y << " for " << x;
}

} // namespace

TEST(BitReducer, StepsByBitDepth)
{
    struct Case {
        double bits;
        // Worked example: bits 0.5 gives a depth of 2^(4 x 0.5) = 4 bits, so L = 2^4 - 1 = 15
        // steps.
        double L; // 2^(bit depth) - 1, the depth being 2^(4 bits)
    };
    const Case cases[] = {{0.0, 1.0}, {0.25, 3.0}, {0.5, 15.0}, {0.75, 255.0}, {1.0, 65535.0}};
    for (const Case& c : cases) {
        for (double scale : {1.0, 0.25}) {
            ModuleTestHost m(kTypeBitReducer);
            m.SetParam(BitReducer::kBits, c.bits);
            m.SetParam(BitReducer::kScale, scale);
            double& in = m.Connect(BitReducer::kInput);
            const std::string what = "bits " + std::to_string(c.bits) + " scale " + std::to_string(scale);
            // Across the range and beyond it: nothing clips.
            for (double x = -2.5 * scale; x <= 2.5 * scale; x += 0.0173 * scale) {
                in = x;
                // Two samples so the output reflects the input just set, as Settle does in the
                // Blender test.
                m.Run(2);
                ExpectNearestStep(m.Output(kSignalAudio, 0), x, scale, c.L, what);
            }
            in = 2.6 * scale;
            m.Run(2);
            EXPECT_GT(m.Output(kSignalAudio, 0), scale) << what << ": an input beyond the range lands beyond it";
        }
    }
}

TEST(BitReducer, OneBit)
{
    ModuleTestHost m(kTypeBitReducer);
    m.SetParam(BitReducer::kBits, 0.0);
    m.SetParam(BitReducer::kScale, 0.5);
    double& in = m.Connect(BitReducer::kInput);
    // With L = 1 the only grid points are -scale and +scale, so zero sits on the tie and must
    // round up; the tiny values on either side pin down that boundary.
    for (double x : {-0.5, -0.3, -1e-9, 0.0, 1e-9, 0.2, 0.5}) {
        in = x;
        m.Run(2);
        EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, 0), x < 0.0 ? -0.5 : 0.5) << x << " (0 goes up)";
    }
}

TEST(BitReducer, GainAndChannelB)
{
    ModuleTestHost m(kTypeBitReducer);
    // Adding the stride addresses channel B's parameters; its output is audio output 1.
    const int b = BitReducer::kChannelStride;
    m.SetParam(b + BitReducer::kGain, 2.0);
    m.SetParam(b + BitReducer::kScale, 0.5);
    m.SetParam(b + BitReducer::kBits, 0.5); // 15 steps
    double& in = m.Connect(b + BitReducer::kInput);
    for (double x : {-0.21, 0.1, 0.123, 0.3}) {
        in = x;
        m.Run(2);
        // Gain applies before quantizing: x 0.123 becomes 0.246, which is snapped to the 2/15 grid
        // over -0.5..0.5 with step 1/15.
        ExpectNearestStep(m.Output(kSignalAudio, 1), 2.0 * x, 0.5, 15.0, "gain 2");
        EXPECT_EQ(m.Output(kSignalAudio, 0), 0.0) << "channel A is unconnected";
    }
}

TEST(BitReducer, BitsModulation)
{
    struct Case {
        double bits, depth, mod;
        double L;
        const char* what;
    };
    // Effective b = knob + depth x mod, clamped to 0..1; e.g. 0.25 + 0.5 x 0.5 = 0.5 gives 4 bits
    // and L 15, while 0.5 + 1 x 1 = 1.5 clamps to 1 for 16 bits.
    const Case cases[] = {
        {0.5, 1.0, 1.0, 65535.0, "b = 1: 16 bits"},      {0.5, 1.0, -1.0, 1.0, "b = -0.5 clamped to 0: 1 bit"},
        {0.5, -1.0, 0.25, 3.0, "b = 0.25: 2 bits"},      {0.25, 0.5, 0.5, 15.0, "b = 0.5: 4 bits"},
        {0.5, 0.0, 1.0, 15.0, "depth 0 keeps the knob"},
    };
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeBitReducer);
        m.SetParam(BitReducer::kBits, c.bits);
        m.SetParam(BitReducer::kBitsDepth, c.depth);
        // The modulation value is set once and held for every input sample below.
        m.Connect(BitReducer::kBitsMod) = c.mod;
        double& in = m.Connect(BitReducer::kInput);
        for (double x : {-0.77, -0.1, 0.05, 0.3337, 0.9}) {
            in = x;
            m.Run(2);
            ExpectNearestStep(m.Output(kSignalAudio, 0), x, 1.0, c.L, c.what);
        }
    }
}

TEST(BitReducer, BitsTakeEffectAtTheNextControlTick)
{
    ModuleTestHost m(kTypeBitReducer);
    double& in = m.Connect(BitReducer::kInput);
    in = 0.3;
    // At the default bits, 4 bits and L 15 apply.
    m.Run(2);
    ExpectNearestStep(m.Output(kSignalAudio, 0), 0.3, 1.0, 15.0, "4 bits");
    m.SetParam(BitReducer::kBits, 0.0);
    // The new bits value is not read within the current control block.
    m.Run(2);
    ExpectNearestStep(m.Output(kSignalAudio, 0), 0.3, 1.0, 15.0, "still 4 bits within the block");
    // A full block length is sure to cross the next tick, after which 1 bit sends 0.3 to +1.
    m.Run(m.BlockLength());
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, 0), 1.0) << "1 bit from the next tick";
}

TEST(BitReducer, DisplayBits)
{
    // The display shows 2^(4 x value) bits with two decimals, e.g. 0.25 gives 2.00.
    const std::pair<double, const char*> cases[] = {{0.0, "1.00"}, {0.5, "4.00"}, {1.0, "16.00"}, {0.25, "2.00"}};
    for (const auto& [x, text] : cases) {
        char buffer[IParameter::kDisplayTextLength];
        DisplayBits(x, buffer);
        EXPECT_STREQ(buffer, text) << x;
    }
}
