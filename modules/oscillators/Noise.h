// Two noise pairs A and B (type 29): a white and a pink output each, with its
// own level and level modulation, and a fifth output with the sum of the four.
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "dsp/OscTables.h"
#include "modules/faces/NoiseFace.h"

class Noise : public Module, public NoiseFace {
public:
    Noise(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

    // Steps the process-wide state of the Dual Noise generators four times at
    // once and returns the four new states in order.
    static void NextFourStates(std::int32_t (&states)[4]);

private:
    // Per noise output (white A, pink A, white B, pink B).
    double mLevel[4] = {};
    double mDepth[4] = {};
    const double* mMod[4] = {};
    double mGain[4] = {}; // from the last control tick
    osc::PinkFilter mPinkA;
    osc::PinkFilter mPinkB;
};

void DescribeNoise(ModuleDescriptor& desc);
void SetUpNoiseParams(int firstParam, ModuleHost& host);
