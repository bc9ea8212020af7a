// Phaser (type 47): four first-order all-pass stages in series inside a
// feedback loop solved without a one-sample delay, the fed-back value clipped
// to +-1. A built-in sine LFO and a control input move the stages in pitch
// units; a spread setting places each stage below the previous one. "Mono"
// processes the sum of the inputs into both outputs, "Stereo" each input on
// its own. The LFO is offered as two control outputs and a gate output.
#pragma once

#include <cstdint>
#include <memory>

#include "dsp/ScaledInputPair.h"
#include "core/Module.h"
#include "dsp/PitchAngleTable.h"
#include "modules/faces/PhaserFace.h"

class Phaser : public Module, public PhaserFace {
public:
    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    // Where the counter puts the LFO in its cycle, 0 to 1.
    double LfoPhase() const;
    // The four stages' coefficients for a pitch index, already clamped to the table.
    void SetCoefficients(std::int32_t index);
    // One sample of a channel with stage states s[0..3]; returns its output.
    double Run(double* s, double in);

    std::shared_ptr<const PitchAngleTable> mTable; // none until a valid rate
    double mSampleRate = 0.0;
    std::int32_t mBaseIndex = 0;
    std::int32_t mCachedIndex = -1;
    double mSpread = 1.0;
    double mFeedback = 0.0;
    ScaledInputPair mInputs{0.0}; // levels and audio inputs 1 and 2
    const double* mMod = nullptr;
    double mModDepth = 0.0;
    double mLfoDepth = 0.0;
    double mDryGain = 0.0;
    double mWetGain = 0.0;
    bool mStereo = false;
    double mA[4] = {};
    double mG = 0.0;
    double mK = 0.0;
    double mNormaliser = 1.0;
    std::int32_t mBlockLength = 0;
    double mOffset = 1e-13;
    double mLeft[4] = {};
    double mRight[4] = {};
    std::int32_t mLfoCounter = 0;
    std::int32_t mLfoPeriod = 0;
    double mLfoPhase = 0.0;
    double mReciprocalPeriod = 0.0;
};

void DescribePhaser(ModuleDescriptor& desc);
void SetUpPhaserParams(int firstParam, ModuleHost& host);
