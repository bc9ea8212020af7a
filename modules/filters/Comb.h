// Feedback comb filter (types 27 and 42) whose delay is one period of a
// pitch: positive or inverted feedback with a clipped feedback share, drive,
// two pitch modulations, key tracking, feedback modulation and a gate that
// clears the line. The delay is set per control block, the comb runs per
// sample.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Module.h"
#include "dsp/CombCore.h"
#include "modules/faces/CombFace.h"
#include "modules/filters/FilterLayout.h"

class Comb : public Module, public CombFace {
public:
    enum Mode : std::int32_t { kBypass = 0, kPositive = 1, kNegative = 2 };

    Comb(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetPitchSource(const int* pitch) override;
    void SetParam(unsigned idx, double value) override;

protected:
    virtual void ClearLines();
    // One sample through a line at the current positions; returns the output.
    double RunLine(PooledVector<double>& line, double u) const
    {
        return mCore.Run(line, u, mEffectiveFeedback, mMode == kPositive) * mControls.inverseDrive;
    }

    std::shared_ptr<const CombTable> mTable;
    CombCore mCore;
    const int* mPitch;
    std::int32_t mReferencePitch = 48 * 128;
    std::int32_t mMode = kPositive;
    std::int32_t mPitchIndex = 0;
    double mFeedback = 0.0;
    KeyTrackedControls mControls; // the pitch's modulations and the feedback's as the amount's
    const double* mClearGate = nullptr;
    std::int32_t mCachedIndex = -1;
    double mLastGate = 0.0;
    PooledVector<double> mLine = PooledVector<double>(1, 0.0);
    double mEffectiveFeedback = 0.0;
    double mOffset = 1e-13;
};

class StereoComb : public Comb {
public:
    using Comb::Comb;

    void SetSampleRate(double sampleRate) override;
    void ProcessSample() override;

protected:
    void ClearLines() override;

private:
    PooledVector<double> mLineRight = PooledVector<double>(1, 0.0);
};

void DescribeComb(ModuleDescriptor& desc);
void DescribeStereoComb(ModuleDescriptor& desc);
// Shared by types 27 and 42.
void SetUpCombParams(int firstParam, ModuleHost& host);
// The comb pitch knob's text: the value mapped from the lowest usable pitch
// (pitch index 0 until a comb has been given a sample rate) upward, in Hz.
void DisplayCombPitchHz(double x, char* text);
