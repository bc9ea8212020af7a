/*
 * Ring-modulates two channels, each multiplying a carrier by a crossfade between 1 and a modulator
 * signal. SetParam stores the amount, two depths and the resolved inputs. ControlTick folds them
 * into one effective amount shared by both channels, and ProcessSample applies it per sample.
 */
#include "modules/processors/Ring.h"

#include <cmath>
#include <cstring>

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"

void Ring::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kInputA1:
        mInputA1 = ResolveInput(value, kSignalAudio);
        break;
    case kInputA2:
        mInputA2 = ResolveInput(value, kSignalAudio);
        break;
    case kInputB1:
        mInputB1 = ResolveInput(value, kSignalAudio);
        break;
    case kInputB2:
        mInputB2 = ResolveInput(value, kSignalAudio);
        break;
    case kAmount:
        mAmount = value;
        break;
    case kAmountDepth1:
        mAmountDepth1 = value;
        break;
    case kAmountMod1:
        mAmountMod1 = ResolveInput(value, kSignalMod);
        break;
    case kAmountDepth2:
        mAmountDepth2 = value;
        break;
    case kAmountMod2:
        mAmountMod2 = ResolveInput(value, kSignalMod);
        break;
    default:
        break;
    }
}

void Ring::ControlTick(bool sounding)
{
    if (!sounding)
        return;
    double a = mAmount;
    if (mAmountMod1)
        a = ((*mAmountMod1 - 1.0) * mAmountDepth1 + 1.0) * a;
    if (mAmountMod2)
        a = ((*mAmountMod2 - 1.0) * mAmountDepth2 + 1.0) * a;
    // A non-finite modulation would hold the channels at NaN for a whole
    // block: the knob's amount stands in for it.
    mEffectiveAmount = std::isfinite(a) ? a : mAmount;
}

void Ring::ProcessSample()
{
    PublishAudio();
    const double a = mEffectiveAmount;
    // At amount 0 the carrier passes unchanged, at 1 it is multiplied by the modulator, and at 0.5
    // with a modulator of 0 it is halved.
    mAudioPending[0] = Read(mInputA1) * ((Read(mInputA2) - 1.0) * a + 1.0);
    mAudioPending[1] = Read(mInputB1) * ((Read(mInputB2) - 1.0) * a + 1.0);
}

void DescribeRing(ModuleDescriptor& d)
{
    using enum Ring::Param;
    d.audioOutputs = 2;
    d.paramsUsed = kParamCount;
    std::strcpy(d.audioLetters, "AB");
    d.audioOutputNames = {"A", "B"};
    // List order: both carriers first, then both modulators.
    d.SetPortParams(kSignalAudio, {kInputA1, kInputB1, kInputA2, kInputB2});
    d.SetPortParams(kSignalMod, {kAmountMod1, kAmountMod2});
}

void SetUpRingParams(int firstParam, ModuleHost& host)
{
    using enum Ring::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kInputA1);
    b.Selector(kInputA2);
    b.Selector(kInputB1);
    b.Selector(kInputB2);
    // The amount starts at full ring modulation, the depths at no modulation.
    b.Double(kAmount, 1.0, 0.0, 1.0, 0.01);
    b.Double(kAmountDepth1, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kAmountMod1);
    b.Double(kAmountDepth2, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kAmountMod2);
}
