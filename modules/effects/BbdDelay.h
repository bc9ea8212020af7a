// Bucket-brigade delay (types 32 and 51): the input, low-passed, is clocked
// into a ring of stages by a clock running one to eight times the sample
// rate; each clock reads back, through a second low-pass, the stage written a
// range's worth of clocks earlier, and cubic interpolation turns the clocked
// readings back into samples. The clock speed sets the delay within one of
// four ranges; feedback is clipped at +-3; a freeze state recirculates the
// line without new input. The mono form sums its inputs into one line, the
// stereo form runs one line per channel on the shared clock.
#pragma once

#include <cstdint>

#include "dsp/ScaledInputPair.h"
#include "core/Module.h"
#include "dsp/Biquad.h"
#include "dsp/DelayBuffer.h"
#include "modules/faces/BbdDelayFace.h"

class BbdDelay : public Module, public BbdDelayFace {
public:
    static constexpr int kRanges = 4;
    static const char* const kRangeTexts[kRanges];

    // The Catmull-Rom spline through y[0..3], between y[1] (t = 0) and y[2] (t = 1).
    static double CubicInterpolate(const double* y, double t);

    // No line until the rate is known.
    using Module::Module;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

protected:
    static constexpr double kMinClockStep = 0.125;
    static constexpr double kFeedbackClip = 3.0;

    // One line with its filters and the last four values on either side,
    // oldest first.
    struct Channel {
        LowPass inputFilter;
        LowPass outputFilter;
        double inputHistory[4] = {};
        double outputHistory[4] = {};
        DelayBuffer line;
    };

    // Empties the line for the rate's length; it delays by its whole length
    // until the range is applied again.
    void SizeLine(Channel& ch);
    // The read position's distance from the write position: the range's
    // stage count, where a whole line's count reads the stage about to be
    // overwritten.
    std::int32_t ReadOffset(const Channel& ch) const;
    void TuneFilters(Channel& ch);
    // The filtered input joins the history that the clocks interpolate.
    static void TakeInput(Channel& ch, double x);
    // One clock: the interpolated input (or, frozen, the reading itself) plus
    // the clipped feedback goes into the stage, the stage's old content out.
    void Clock(Channel& ch, double phase);
    // After the clocks of a sample: the output between the last readings.
    double Output(const Channel& ch) const;
    // Runs the sample's clocks (one to eight) over one or two channels.
    void RunClocks(Channel& a, Channel* b);

    bool mFreeze = false;
    Channel mLeft;
    std::int32_t mRangeExponent = 0;
    double mTime = 0.0;
    double mFeedback = 0.0;
    double mTone = 0.0;
    ScaledInputPair mInputs{0.0}; // levels and audio inputs 1 and 2
    const double* mTimeMod = nullptr;
    double mTimeModDepth = 0.0;
    const double* mFreezeGate = nullptr;
    double mLastGate = 0.0;
    double mSampleRate = 0.0;
    double mToneFrequency = 6000.0;
    double mToneQ = 0.7071067811865476;
    double mDryGain = 0.0;
    double mWetGain = 0.0;
    std::int32_t mStages = 0;
    double mClockPhase = 0.0;
    double mClockStep = 1.0;
    double mReciprocalStep = 1.0;
    double mMinTime = 0.0;
    double mMaxTime = 0.0;
};

class StereoBbdDelay : public BbdDelay {
public:
    using BbdDelay::BbdDelay;

    void SetSampleRate(double sampleRate) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    Channel mRight;
};

void DescribeBbdDelay(ModuleDescriptor& desc);
void DescribeStereoBbdDelay(ModuleDescriptor& desc);
// Shared by types 32 and 51.
void SetUpBbdDelayParams(int firstParam, ModuleHost& host);
