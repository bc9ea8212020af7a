// Two-pole Sallen-Key style filter (types 4 and 41): low-pass or high-pass
// from three zero-delay-feedback one-pole sections with an asymmetric clipped
// feedback; coefficients per control block, filtering per sample. Inputs,
// modulation, key tracking and drive as in the ladder filter.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Module.h"
#include "dsp/K35Core.h"
#include "modules/faces/LadderK35Face.h"
#include "modules/filters/FilterLayout.h"

class K35 : public Module, public LadderK35Face {
public:
    using Mode = K35Core::Mode;
    using enum K35Core::Mode;

    K35(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetPitchSource(const int* pitch) override;
    void SetParam(unsigned idx, double value) override;
    virtual void ResetState();

protected:
    // Runs one input sample through a channel's three section states; returns
    // the channel's output value.
    double Filter(double* s, double u) const { return mCore.Filter(s, u) * mControls.inverseDrive; }

    std::shared_ptr<const K35Table> mTable;
    const int* mPitch;
    std::int32_t mReferencePitch = 48 * 128;
    std::int32_t mCutoffIndex = kPitchMax;
    double mResonance = 0.0;
    KeyTrackedControls mControls;
    K35Core mCore; // no output until the first sounding control tick
    std::int32_t mCachedIndex = -1;
    double mCachedK = 0.0;
    double mOffset = 1e-13;
    double mState[3] = {0.0, 0.0, 0.0};
};

class StereoK35 : public K35 {
public:
    using K35::K35;

    void ProcessSample() override;
    void ResetState() override;

private:
    double mLeft[3] = {0.0, 0.0, 0.0};
    double mRight[3] = {0.0, 0.0, 0.0};
};

void DescribeK35(ModuleDescriptor& desc);
void DescribeStereoK35(ModuleDescriptor& desc);
// Shared by types 4 and 41.
void SetUpK35Params(int firstParam, ModuleHost& host);
