// "Gate Tools": the block index of each parameter and the order of its
// outputs, as the module, its panel and its tests name them.
#pragma once

struct GateToolsFace {
    // Block parameter indices.
    enum Param : unsigned {
        kGateA,
        kLengthA,
        kDepthA,
        kModA,
        kGateB,
        kLengthB,
        kDepthB,
        kModB,
        kClockC,
        kDividerC,
        kClockD,
        kDividerD,
        kJoin1,
        kJoin2,
        kJoin3,
        kJoin4,
        kParamCount
    };

    // Gate outputs.
    enum Gate : int { kGateOutA, kGateOutB, kClockDivC, kClockDivD, kClockJoinE, kGateCount };
};
