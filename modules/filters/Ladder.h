// Four-stage zero-delay-feedback ladder filter (types 3 and 40): fifteen
// low-, high-, band- and all-pass modes, soft-clipped resonance feedback,
// input drive, two cutoff modulations, key tracking and resonance modulation.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Module.h"
#include "dsp/LadderCore.h"
#include "modules/faces/LadderK35Face.h"
#include "modules/filters/FilterLayout.h"

class Ladder : public Module, public LadderK35Face {
public:
    static constexpr double kResetKick = LadderCore::kResetKick;

    Ladder(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void SetSampleRate(double sampleRate) override;
    void ProcessSample() override;
    void SetPitchSource(const int* pitch) override;
    void SetParam(unsigned idx, double value) override;
    virtual void ResetState();

protected:
    void SetMode(int mode);
    void UpdateCoefficients();
    double Filter(double* s, double u) const { return mCore.Filter(s, u, mOffset, mControls.inverseDrive); }

    std::shared_ptr<const LadderTables> mTables;
    const int* mPitch;
    std::int32_t mReferencePitch = 48 * 128;
    std::int32_t mMode = 1;
    std::int32_t mCutoffIndex = kPitchMax;
    double mResonance = 0.0;
    KeyTrackedControls mControls;
    std::int32_t mTrackedPitch = 0;
    double mTrackedKeyTracking = 0.0;
    double mTrackedOffset = 0.0;
    LadderCore mCore;
    std::int32_t mCachedIndex = -1;
    double mCachedResonance = -1.0;
    double mOffset = 1e-13;
    double mState[4] = {0.0, 1.0, 0.0, -1.0};
};

class StereoLadder : public Ladder {
public:
    using Ladder::Ladder;

    void ProcessSample() override;
    void ResetState() override;

private:
    double mLeft[4] = {0.0, 1.0, 0.0, -1.0};
    double mRight[4] = {0.0, 1.0, 0.0, -1.0};
};

void DescribeLadder(ModuleDescriptor& desc);
void DescribeStereoLadder(ModuleDescriptor& desc);
// Shared by types 3 and 40.
void SetUpLadderParams(int firstParam, ModuleHost& host);
