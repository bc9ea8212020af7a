// Two independent delay lines of up to half a second (type 34), each with
// feedback, feed-forward and a gate that empties it: a feedback comb with
// feed-forward 0, a Schroeder all-pass with feed-forward = -feedback.
#pragma once

#include "core/Module.h"
#include "dsp/DelayBuffer.h"
#include "modules/faces/DelayLineFace.h"

class DelayLine : public Module, public DelayLineFace {
public:
    static constexpr double kMaxSeconds = 0.5;

    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    struct Line {
        DelayBuffer buffer;
        double feedForward = 0.0;
        double feedback = 0.0;
        const double* input = nullptr;
        const double* clearGate = nullptr;
        double lastGate = 0.0;
        // One sample through the line; 0 and no movement while unconnected.
        double Process();
    };

    double mSampleRate = 0.0;
    Line mLines[2];
};

void DescribeDelayLine(ModuleDescriptor& desc);
void SetUpDelayLineParams(int firstParam, ModuleHost& host);
