// Two-pole Sallen-Key style filter (types 4 and 41): low-pass or high-pass
// from three zero-delay-feedback one-pole sections with an asymmetric clipped
// feedback; coefficients per control block, filtering per sample. Inputs,
// modulation, key tracking and drive as in the ladder filter.
#pragma once

#include <cstdint>
#include <memory>
#include <numbers>

#include "core/Module.h"
#include "modules/faces/LadderK35Face.h"
#include "modules/filters/FilterLayout.h"
#include "tuning/Pitch.h"

// Prewarped one-pole gain tan(pi f / rate) by pitch index.
struct K35Table {
    // The tangent's argument stops below pi / 2: at and past it the tangent is
    // infinite or negative and the filter would turn unstable. The bound only
    // acts on cutoffs above 47.5 % of the rate (rates below about 42 kHz).
    static constexpr double kMaxArgument = 0.95 * std::numbers::pi / 2.0;

    explicit K35Table(double rate);
    double sampleRate;
    double t[kPitchMax + 1];
};

class K35 : public Module, public LadderK35Face {
public:
    enum Mode : std::int32_t { kBypass = 0, kLowPass = 1, kHighPass = 2 };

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
    double Filter(double* s, double u);

    std::shared_ptr<const K35Table> mTable;
    const int* mPitch;
    std::int32_t mReferencePitch = 48 * 128;
    std::int32_t mMode = kLowPass;
    std::int32_t mCutoffIndex = kPitchMax;
    double mResonance = 0.0;
    KeyTrackedControls mControls;
    double mA0 = 0.0; // no output until the first sounding control tick
    double mG = 1.0;
    double mB2 = 1.0, mB3 = 1.0;
    double mK = 0.01;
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
