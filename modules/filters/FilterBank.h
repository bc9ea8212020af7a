// Ten-band filter bank (type 50): one or two inputs through ten band-passes
// whose output levels come from ten hidden control inputs, one per band; fed
// with an analyzer's outputs it imposes the analyzed spectrum on the input.
#pragma once

#include "core/Module.h"
#include "dsp/ResonatorBand.h"
#include "modules/faces/FilterBankFace.h"

class FilterBank : public Module, public FilterBankFace {
public:
    static constexpr int kBands = 10;

    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;
    void SetExtraInput(unsigned idx, double value) override;

private:
    static constexpr double kSingleScale = 0.316;
    static constexpr double kDoubleScale = 0.632;

    // Tunes band k's four sections to floor(shift) + its pitch.
    void UpdateBand(int k);
    // One channel through the bands that have a level input.
    double Run(double x, ResonatorBand* first, ResonatorBand* second);

    const double* mInputLeft = nullptr;
    const double* mInputRight = nullptr;
    double mLevel = 1.0;
    double mBandPitch[kBands] = {};
    double mShift = 0.0;
    bool mStereo = false;
    bool mDouble = false;
    ResonatorBand mFirstLeft[kBands];
    ResonatorBand mFirstRight[kBands];
    ResonatorBand mSecondLeft[kBands];
    ResonatorBand mSecondRight[kBands];
    const double* mBandLevel[kBands] = {};
};

void DescribeFilterBank(ModuleDescriptor& desc);
void SetUpFilterBankParams(int firstParam, ModuleHost& host);
