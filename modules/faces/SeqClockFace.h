// "Seq. Clock": the block index of each parameter, the order of its display
// controls and the order of its outputs, as the module, its panel and its
// tests name them.
#pragma once

struct SeqClockFace {
    // Block parameter indices.
    enum Param : unsigned {
        kRate,
        kRun,
        kRunGate,
        kGateInput1,
        kSwitch1,
        kSwitch1Gate,
        kGateInput2,
        kSwitch2,
        kSwitch2Gate,
        kJoin1,
        kJoin2,
        kJoin3,
        kComparatorA,
        kComparatorB,
        kThresholdA,
        kThresholdB,
        kParamCount
    };

    // Gate outputs.
    enum Gate : int { kGateClock, kGateSwitch1, kGateSwitch2, kGateJoin, kGateM2GA, kGateM2GB, kGateCount };

    // Display controls of the panel.
    enum Display : int { kLedClock, kLedRun, kLedSwitch1, kLedSwitch2, kLedM2GA, kLedM2GB, kDisplayCount };
};
