// Four-stage zero-delay-feedback ladder filter (types 3 and 40): fifteen
// low-, high-, band- and all-pass modes, soft-clipped resonance feedback,
// input drive, two cutoff modulations, key tracking and resonance modulation.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Module.h"
#include "tuning/Pitch.h"

// Cutoff frequency in radians per sample and feedback limit, by pitch index.
struct LadderTables {
    explicit LadderTables(double rate);
    double sampleRate;
    double w[kPitchMax + 1];
    double k[kPitchMax + 1];
};

class Ladder : public Module {
public:
    // The stages start from a small imbalance, so that a resonant filter
    // starts oscillating by itself; small enough that the ring-out after a
    // reset stays below -60 dBFS instead of clicking at full scale.
    static constexpr double kResetKick = 1e-4;

    // Block parameter indices.
    enum Param : unsigned {
        kMode,
        kCutoff,
        kResonance,
        kLevel1,
        kInput1,
        kLevel2,
        kInput2,
        kCutoffDepth1,
        kCutoffMod1,
        kCutoffDepth2,
        kCutoffMod2,
        kDrive,
        kKeyTracking,
        kResonanceDepth,
        kResonanceMod,
        kParamCount
    };

    enum Response : std::int32_t { kLowPass = 0, kHighPass = 1, kBandPass = 2, kAllPass = 3 };

    Ladder(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void SetSampleRate(double sampleRate) override;
    void ProcessSample() override;
    void SetPitchSource(const int* pitch) override;
    void SetParam(unsigned idx, double value) override;
    virtual void ResetState();

protected:
    void SetMode(int mode);
    void UpdateCoefficients();
    static double SoftClip(double x);
    // Runs one input sample through a channel's four stage states; returns the
    // channel's output value.
    double Filter(double* s, double u);

    std::shared_ptr<const LadderTables> mTables;
    const int* mPitch;
    std::int32_t mReferencePitch = 48 * 128;
    std::int32_t mMode = 1;
    std::int32_t mCutoffIndex = kPitchMax;
    double mResonance = 0.0;
    const double* mInput1 = nullptr;
    double mLevel1 = 0.5;
    const double* mInput2 = nullptr;
    double mLevel2 = 0.5;
    const double* mCutoffMod1 = nullptr;
    double mDepth1 = 0.0;
    const double* mCutoffMod2 = nullptr;
    double mDepth2 = 0.0;
    const double* mResonanceMod = nullptr;
    double mResonanceDepth = 0.0;
    double mDrive = 1.0;
    double mInverseDrive = 1.0;
    double mKeyTracking = 0.0;
    std::int32_t mTrackedPitch = 0;
    double mTrackedKeyTracking = 0.0;
    double mTrackedOffset = 0.0;
    double mC0Squared = 0.0;
    double mC0Cubed = 0.0;
    std::int32_t mResponse = kLowPass;
    std::int32_t mTap = 0;
    double mC0 = 0.0, mC1 = 0.0, mC2 = 0.0, mC3 = 0.0, mK = 0.0, mC5 = 1.0, mC6 = 1.0;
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
