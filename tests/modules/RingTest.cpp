// Ring Mod (7): the effective amount from two modulation sources, its effect
// on both channels, control-rate timing and the start before the first tick.
#include <gtest/gtest.h>

#include "core/Module.h"
#include "modules/ModuleTestHost.h"
#include "modules/processors/Ring.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;

namespace {

} // namespace

TEST(Ring, Amount)
{
    struct Source {
        bool connected;
        double value, depth;
    };
    struct Case {
        const char* what;
        double amount;
        Source s1, s2;
        bool modulatorConnected;
        double a1, a2;
        double expected; // A1 ((A2 - 1) a + 1)
    };
    const auto out = [](double a1, double a2, double a) { return a1 * ((a2 - 1.0) * a + 1.0); };
    const Case cases[] = {
        {"amount 1: the product", 1.0, {}, {}, true, 0.8, 0.5, 0.4},
        {"amount 0: input 1 unchanged", 0.0, {}, {}, true, 0.8, 0.5, 0.8},
        {"amount 0.5, modulator unconnected: half", 0.5, {}, {}, false, 0.8, 0.0, 0.4},
        {"amount 1, modulator unconnected: silence", 1.0, {}, {}, false, 0.8, 0.0, 0.0},
        {"both sources at 1 leave the amount",
         0.7,
         {true, 1.0, 0.6},
         {true, 1.0, 0.9},
         true,
         0.8,
         -0.5,
         out(0.8, -0.5, 0.7)},
        {"source at 0 with depth 1 sets it to 0", 1.0, {true, 0.0, 1.0}, {}, true, 0.8, -0.5, 0.8},
        {"depths scale the sources",
         0.8,
         {true, 0.5, 0.5},
         {true, 0.25, 1.0},
         true,
         0.8,
         -0.5,
         out(0.8, -0.5, 0.25 * ((0.5 - 1.0) * 0.5 + 1.0) * 0.8)},
        {"source 2 alone", 1.0, {}, {true, 0.5, 1.0}, true, 0.6, 0.0, out(0.6, 0.0, 0.5)},
    };
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeRing);
        m.SetParam(Ring::kAmount, c.amount);
        if (c.s1.connected) {
            m.SetParam(Ring::kAmountDepth1, c.s1.depth);
            m.Connect(Ring::kAmountMod1) = c.s1.value;
        }
        if (c.s2.connected) {
            m.SetParam(Ring::kAmountDepth2, c.s2.depth);
            m.Connect(Ring::kAmountMod2) = c.s2.value;
        }
        // The same amount acts on both channels; B gets its own signals.
        m.Connect(Ring::kInputA1) = c.a1;
        m.Connect(Ring::kInputB1) = -2.0 * c.a1;
        if (c.modulatorConnected) {
            m.Connect(Ring::kInputA2) = c.a2;
            m.Connect(Ring::kInputB2) = c.a2;
        }
        m.Run(2);
        EXPECT_NEAR(m.Output(kSignalAudio, 0), c.expected, 1e-15) << c.what;
        EXPECT_NEAR(m.Output(kSignalAudio, 1), -2.0 * c.expected, 1e-15) << c.what;
    }
}

TEST(Ring, AmountChangesAtControlTicks)
{
    ModuleTestHost m(kTypeRing);
    m.Connect(Ring::kInputA1) = 1.0;
    m.Connect(Ring::kInputA2) = 0.0;
    m.SetParam(Ring::kAmount, 0.0);
    double& mod = m.Connect(Ring::kAmountMod1);
    m.SetParam(Ring::kAmountDepth1, 1.0);
    mod = 1.0;
    const int L = m.BlockLength();
    m.Run(L + 2); // into the second block: output 1 (amount 0)
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, 0), 1.0);

    m.SetParam(Ring::kAmount, 1.0);
    m.Run(L - 3); // the rest of the block keeps the old amount
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, 0), 1.0);
    m.Run(3); // up to the tick, the tick, then its first output
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, 0), 0.0);

    // A voice that stops sounding keeps its amount.
    m.SetSounding(false);
    mod = 0.0;
    m.Run(3 * L);
    m.SetSounding(true);
    m.Get().ProcessSample();
    m.Get().ProcessSample();
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, 0), 0.0);
}

TEST(Ring, CarriersPassBeforeTheFirstControlTick)
{
    ModuleTestHost m(kTypeRing);
    m.Connect(Ring::kInputA1) = 0.8;
    m.Connect(Ring::kInputA2) = 0.5; // amount 1 would halve it
    // Samples of an instance created part-way through a control block.
    m.Get().ProcessSample();
    m.Get().ProcessSample();
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, 0), 0.8) << "the effective amount starts at 0";
    m.Run(2);
    EXPECT_DOUBLE_EQ(m.Output(kSignalAudio, 0), 0.4);
}
