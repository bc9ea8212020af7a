// Two drive stages, each a four-pole low-pass in front of a soft clipper with
// an output compensation (type 36, "Dual Saturator").
#pragma once

#include "core/Module.h"
#include "dsp/ZdfLowPass4.h"
#include "modules/faces/SaturatorFace.h"

class Saturator : public Module, public SaturatorFace {
public:
    static constexpr int kChannels = 2;
    // Cutoff of the pre-filter at post-gain 1.
    static constexpr double kCutoff = 15000.0;
    // 2^drive stays a finite gain up to here; the knob and a modulation within
    // -1..1 reach 11.
    static constexpr double kMaxDrive = 1023.0;

    Saturator(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

    // The soft clipper: x (x^2 + 27) / (9 x^2 + 27) within -3..3, +-1 beyond.
    static double Clip(double b);

private:
    struct Channel {
        const double* input = nullptr;
        double gain = 1.0;
        double drive = 0.0;
        const double* driveMod = nullptr;
        double depth = 0.0;
        double oneMinusCompensate = 0.5;
        // Set by the control tick; 0 (silence) until the first one.
        double preGain = 0.0;
        double postGain = 0.0;
    };

    ZdfLowPass4 mFilters[kChannels];
    double mSampleRate = 44100.0;
    Channel mChannels[kChannels];
};

void DescribeSaturator(ModuleDescriptor& desc);
void SetUpSaturatorParams(int firstParam, ModuleHost& host);
