/*
 * Runs a control-rate delay line with feedback, a two-input adder and two threshold comparators in
 * one slot. SetParam resolves the six inputs and stores gains, feedback and thresholds, while the
 * delay time goes straight to the DelayBuffer in whole control ticks. ControlTick does nothing on
 * a silent voice; otherwise it publishes the last tick's outputs and computes new pending values
 * for both modulation and both gate outputs. UpdateDisplay lights one LED per comparator from the
 * published gate values.
 */
#include "modules/tools/ModDelay.h"

#include <cmath>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"

namespace {

// gain 1 x input 1 + gain 2 x input 2; an unconnected input adds nothing.
double Mix(const double* in1, double gain1, const double* in2, double gain2)
{
    // Example: gains 0.5 and -1 with inputs 0.4 and 0.1 give 0.2 - 0.1 = 0.1.
    return (in1 ? gain1 * *in1 : 0.0) + (in2 ? gain2 * *in2 : 0.0);
}

} // namespace

// The sample rate goes unused because the line is sized in control ticks, not samples.
void ModDelay::SetSampleRate(double /*sampleRate*/)
{
    // Until the delay is set again the line delays by its whole length.
    mLine.SetSize(kLineTicks);
}

void ModDelay::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kDelayInput1:
        mDelayInput1 = ResolveInput(value, kSignalMod);
        break;
    case kDelayInput2:
        mDelayInput2 = ResolveInput(value, kSignalMod);
        break;
    case kDelayGain1:
        mDelayGain1 = value;
        break;
    case kDelayGain2:
        mDelayGain2 = value;
        break;
    // The time is truncated toward zero, so 250.7 ms delays by 250 ticks.
    case kDelayTime:
        // Milliseconds are control ticks. 0 reads the slot about to be
        // rewritten: the whole line back.
        mLine.SetDelay(SaturatingInt32(std::trunc(value)));
        break;
    case kFeedback:
        mFeedback = value;
        break;
    case kAdderInput1:
        mAdderInput1 = ResolveInput(value, kSignalMod);
        break;
    case kAdderInput2:
        mAdderInput2 = ResolveInput(value, kSignalMod);
        break;
    case kAdderGain1:
        mAdderGain1 = value;
        break;
    case kAdderGain2:
        mAdderGain2 = value;
        break;
    case kCompareInputA:
        mCompareA = ResolveInput(value, kSignalMod);
        break;
    case kCompareInputB:
        mCompareB = ResolveInput(value, kSignalMod);
        break;
    case kThresholdA:
        mThresholdA = value;
        break;
    case kThresholdB:
        mThresholdB = value;
        break;
    default:
        break;
    }
}

void ModDelay::ControlTick(bool sounding)
{
    if (!sounding)
        return; // a silent voice freezes the outputs and the line
    PublishMod();
    PublishGate();

    // With both delay inputs unconnected, the line is neither read, written nor stepped.
    if (!mDelayInput1 && !mDelayInput2) {
        mModPending[0] = 0.0; // the line keeps its echoes for a later connection
    } else {
        // The read comes before the write, so the echo leaving the line feeds back into the value
        // written in its place. With feedback 0.5 and no input, an echo of 1.0 is written back as
        // 0.5 and returns after one more delay.
        const double d = mLine.Read();
        const double w = d * mFeedback + Mix(mDelayInput1, mDelayGain1, mDelayInput2, mDelayGain2);
        // A non-finite value would circulate for good: it enters the line as 0.
        mLine.Write(std::isfinite(w) ? w : 0.0);
        mLine.Step();
        mModPending[0] = d;
    }

    // With neither input connected the adder gives 0. Its gains default to 0, so it also stays at
    // 0 until a gain is set.
    mModPending[1] = (mAdderInput1 || mAdderInput2) ? Mix(mAdderInput1, mAdderGain1, mAdderInput2, mAdderGain2) : 0.0;

    // A comparator is high while its connected input is at or above its threshold: input 0.3
    // against threshold 0.25 gives 1, and an unconnected input gives 0.
    mGatePending[0] = mCompareA && *mCompareA >= mThresholdA ? 1.0 : 0.0;
    mGatePending[1] = mCompareB && *mCompareB >= mThresholdB ? 1.0 : 0.0;
}

void ModDelay::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    if (!display || display->Count() != kDisplayCount)
        return;
    // The LEDs read the published gate values, so each lights only while its comparator output is
    // 1.
    display->SetHidden(kLedA, mGateOut[0] < 1.0);
    display->SetHidden(kLedB, mGateOut[1] < 1.0);
}

void DescribeModDelay(ModuleDescriptor& d)
{
    using enum ModDelay::Param;
    d.modOutputs = 2;
    d.gateOutputs = 2;
    d.modOutputNames = {"Delay", "Adder"};
    d.gateOutputNames = {"M2G A", "M2G B"};
    d.paramsUsed = kParamCount;
    d.SetPortParams(kSignalMod,
                    {kDelayInput1, kDelayInput2, kAdderInput1, kAdderInput2, kCompareInputA, kCompareInputB});
}

void SetUpModDelayParams(int firstParam, ModuleHost& host)
{
    using enum ModDelay::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kDelayInput1);
    b.Selector(kDelayInput2);
    b.Double(kDelayGain1, 1.0, -1.0, 1.0, 0.01);
    b.Double(kDelayGain2, 1.0, -1.0, 1.0, 0.01);
    // Delay time spans 0..5000 ms, matching kLineTicks. The delay gains default to 1 and the adder
    // gains to 0.
    b.Double(kDelayTime, 0.0, 0.0, 5000.0, 1.0, 2.0);
    b.Double(kFeedback, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kAdderInput1);
    b.Selector(kAdderInput2);
    b.Double(kAdderGain1, 0.0, -1.0, 1.0, 0.01);
    b.Double(kAdderGain2, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kCompareInputA);
    b.Selector(kCompareInputB);
    b.Double(kThresholdA, 0.0, -1.0, 1.0, 0.01);
    b.Double(kThresholdB, 0.0, -1.0, 1.0, 0.01);
}
