// The parts of a single-sideband frequency shifter, to be patched by the user
// (type 10): for each of two inputs a quadrature pair of all-pass chains, a
// quadrature sine generator of -5000..+5000 Hz with a control input, and two
// ring modulators with their sum.
#pragma once

#include <cstdint>

#include "core/Module.h"
#include "dsp/HilbertPair.h"
#include "modules/faces/HilbertFace.h"

class Hilbert : public Module, public HilbertFace {
public:
    static constexpr double kMaxShift = 5000.0; // Hz, either way
    static constexpr std::uint32_t kPhaseMask = 0x0FFFFFFFu;
    static constexpr std::uint32_t kQuarterCycle = 0x04000000u;

    // The knob's shift in Hz: |v| v^3 x 5000, the sign of v kept.
    static double ShiftOfKnob(double v) { return (v < 0.0 ? -v : v) * v * v * v * kMaxShift; }

    Hilbert(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;

private:
    const double* mSine;
    const double* mInputA = nullptr;
    const double* mInputB = nullptr;
    const double* mFrequencyMod = nullptr;
    double mDepthHz = 0.0;
    double mFrequencyHz = 0.0;
    bool mGenerator = false;
    const double* mRingA1 = nullptr;
    const double* mRingA2 = nullptr;
    const double* mRingB1 = nullptr;
    const double* mRingB2 = nullptr;
    std::uint32_t mPhase1 = 0;
    std::uint32_t mPhase2 = 0;
    std::int32_t mIncrement = 0;
    // Each instance keeps its own rate, so that plug-in objects at different
    // rates do not share one.
    double mSampleRate = 44100.0;
    HilbertPair mPairA;
    HilbertPair mPairB;
};

// The shift in Hz of a knob value: "%.1f" below 1000 Hz either way, else "%.0f".
void DisplayShiftHz(double x, char* text);

void DescribeHilbert(ModuleDescriptor& desc);
void SetUpHilbertParams(int firstParam, ModuleHost& host);
