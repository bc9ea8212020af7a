// Voltage Proc. (15): scale and offset, the multipliers, and control-rate
// publishing only while sounding.
#include <gtest/gtest.h>

#include "modules/ModuleTestHost.h"
#include "modules/tools/VoltageProc.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;

namespace {

// The values computed at one tick are published at the next.
void TwoTicks(ModuleTestHost& m)
{
    // The run length comes from the host's block length, so two full control ticks are covered at
    // any sample rate.
    m.Run(2 * m.BlockLength(), kSignalMod);
}

} // namespace

TEST(VoltageProc, DefaultsGiveZero)
{
    ModuleTestHost m(kTypeVoltageProc);
    // Every input is fed 0.7, so a zero output comes from the default parameters and not from
    // silent inputs.
    for (double* f : m.ConnectAll())
        *f = 0.7;
    TwoTicks(m);
    // Four outputs: stages A and B, then the multipliers C and D at outputs 2 and 3.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.Output(kSignalMod, i), 0.0) << i;
}

TEST(VoltageProc, ScaleAndOffset)
{
    struct Case {
        const char* what;
        bool connected;
        double x, scale, offset;
        // For example, the first case gives 0.5 x 0.8 - 0.1 = 0.3; with the input unconnected only
        // the offset remains.
        double expected; // scale x + offset, or offset alone
    };
    const Case cases[] = {
        {"scale and offset", true, 0.5, 0.8, -0.1, 0.5 * 0.8 - 0.1},
        {"inverted", true, -1.0, -1.0, 1.0, 2.0},
        {"unconnected: the offset alone", false, 0.0, 0.8, -0.25, -0.25},
        {"scale 0", true, 0.9, 0.0, 0.3, 0.3},
    };
    for (int stage = 0; stage < 2; ++stage) {
        // Stage B's input, scale and offset sit three indices above A's, so one case table checks
        // both stages.
        const int k = stage * 3; // A at 0..2, B at 3..5
        for (const Case& c : cases) {
            ModuleTestHost m(kTypeVoltageProc);
            if (c.connected)
                m.Connect(k + VoltageProc::kInputA) = c.x;
            m.SetParam(k + VoltageProc::kScaleA, c.scale);
            m.SetParam(k + VoltageProc::kOffsetA, c.offset);
            TwoTicks(m);
            EXPECT_DOUBLE_EQ(m.Output(kSignalMod, stage), c.expected) << c.what << ", stage " << stage;
        }
    }
}

TEST(VoltageProc, Multipliers)
{
    struct Case {
        const char* what;
        bool connect1, connect2;
        double x1, x2, level;
        // For example, 0.5 x 0.6 x -0.5 = -0.15. An unconnected input 2 leaves the product as
        // input 1 x level, while an unconnected input 1 gives 0.
        double expected; // x1 level (x2)
    };
    const Case cases[] = {
        {"input 1 x level", true, false, 0.5, 0.0, 0.6, 0.3},
        {"times input 2", true, true, 0.5, -0.5, 0.6, -0.15},
        {"without input 1: 0", false, true, 0.0, 0.9, 1.0, 0.0},
        {"level -1", true, true, 0.4, 0.5, -1.0, -0.2},
    };
    struct Stage {
        int output;
        unsigned input1, input2, level;
    };
    // Maps each multiplier stage to its output index and to its two inputs and level parameter.
    const Stage stages[] = {{2, VoltageProc::kInputC1, VoltageProc::kInputC2, VoltageProc::kLevelC},
                            {3, VoltageProc::kInputD1, VoltageProc::kInputD2, VoltageProc::kLevelD}};
    for (const Stage& s : stages) {
        for (const Case& c : cases) {
            ModuleTestHost m(kTypeVoltageProc);
            if (c.connect1)
                m.Connect(s.input1) = c.x1;
            if (c.connect2)
                m.Connect(s.input2) = c.x2;
            m.SetParam(s.level, c.level);
            TwoTicks(m);
            EXPECT_DOUBLE_EQ(m.Output(kSignalMod, s.output), c.expected) << c.what << ", output " << s.output;
        }
    }
}

TEST(VoltageProc, HoldsWhileNotSounding)
{
    ModuleTestHost m(kTypeVoltageProc);
    double& a = m.Connect(VoltageProc::kInputA);
    m.SetParam(VoltageProc::kScaleA, 1.0);
    a = 0.25;
    TwoTicks(m);
    EXPECT_DOUBLE_EQ(m.Output(kSignalMod, 0), 0.25);
    // While not sounding, the output stays at 0.25 even though the input moved to 0.75; the new
    // value comes through only after sounding resumes and two more ticks run.
    m.SetSounding(false);
    a = 0.75;
    TwoTicks(m);
    EXPECT_DOUBLE_EQ(m.Output(kSignalMod, 0), 0.25);
    m.SetSounding(true);
    TwoTicks(m);
    EXPECT_DOUBLE_EQ(m.Output(kSignalMod, 0), 0.75);
}
