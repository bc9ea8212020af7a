// Formant oscillator (type 19): within every cycle of the fundamental a sine
// at the formant frequency under a per-cycle damping envelope. "Fixed" and
// "Partial" build the formant from the two harmonics that enclose it, so the
// output stays periodic; "Ring" multiplies a free-running sine by the
// envelope. Pitch and formant glide to their targets within each control block.
#pragma once

#include <cstdint>

#include "modules/faces/OscFormantFace.h"
#include "modules/oscillators/OscBase.h"

class OscFormant : public OscBase, public OscFormantFace {
public:
    enum Mode : std::int32_t { kFixed = 0, kPartial = 1, kRing = 2 };

    // Highest formant pitch index of "Fixed" (the knob's full scale).
    static constexpr std::int32_t kFormantPitchMax = 15872;
    // Formant pitch span of one unit of modulation in "Fixed".
    static constexpr double kFormantModSpan = 7681.0;
    // ln 50: one unit of modulation multiplies the ratio by 50.
    static constexpr double kLn50 = 3.912023005428146;
    // Pitch the glide starts from after a sample-rate change.
    static constexpr double kStartPitch = 6144.0;

    OscFormant(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);
    // Builds the process-wide window and decay tables (once).
    static void PrepareTables();

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

private:
    std::int32_t mMode = kFixed;
    double mFormantPitch = 0.0; // FinePitch index of the "Fixed" formant
    double mRatio = 1.0;
    double mDamping = 0.0;
    const double* mFormantModA = nullptr;
    double mFormantPitchDepthA = 0.0;
    double mFormantDepthA = 0.0;
    const double* mFormantModB = nullptr;
    double mFormantPitchDepthB = 0.0;
    double mFormantDepthB = 0.0;
    double mGlideFactor = 0.0; // 1000 / sample rate
    double mCurrentPitch = kStartPitch;
    double mPitchStep = 0.0;
    double mCurrentFormant = 0.0; // "Fixed": a phase increment; else a ratio
    double mFormantStep = 0.0;
    std::uint32_t mFormantPhase = 0;
    std::int32_t mTopIncrement = 0; // above it a component is silent
};

void DescribeOscFormant(ModuleDescriptor& desc);
void SetUpOscFormantParams(int firstParam, ModuleHost& host);
// The "Fixed" formant knob in Hz.
void DisplayFormantPitchHz(double x, char* text);
