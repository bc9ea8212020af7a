// Ten-band analyzer (type 49): one audio input split by ten band-passes,
// each band's smoothed level published as a control output (A to J), for a
// filter bank to impose the spectrum on another signal.
#pragma once

#include "core/Module.h"
#include "dsp/ResonatorBand.h"
#include "modules/faces/AnalyzerFace.h"

class Analyzer : public Module, public AnalyzerFace {
public:
    static constexpr int kBands = 10;

    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    const double* mInput = nullptr;
    double mLevel = 1.0;
    double mSmoothing = 0.0; // one-pole coefficient of the level followers
    bool mDouble = false;
    ResonatorBand mFirst[kBands];
    ResonatorBand mSecond[kBands];
    double mSampleRate = 0.0;
};

void DescribeAnalyzer(ModuleDescriptor& desc);
void SetUpAnalyzerParams(int firstParam, ModuleHost& host);
