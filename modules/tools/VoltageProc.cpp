/*
 * Turns up to six connected control inputs into four control outputs on each sounding control
 * tick. Outputs A and B are scale × input + offset; C and D are the product of a first input, a
 * level and an optional second input. SetParam stores only pointers and numbers, and ControlTick
 * does all the arithmetic.
 */
#include "modules/tools/VoltageProc.h"

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"

namespace {

// scale x input + offset; the offset alone while the input is unconnected.
double ScaleOffset(const double* input, double scale, double offset)
{
    // With the default scale 0 the output is the offset even when connected; scale 0.5, input 0.8
    // and offset -0.1 give 0.3.
    return input ? scale * *input + offset : offset;
}

// input 1 x level, times input 2 when connected; 0 without input 1.
double Multiply(const double* input1, const double* input2, double level)
{
    if (!input1)
        return 0.0;
    const double v = *input1 * level;
    // Input 0.5, level 1 and input 2 at 0.4 give 0.2; without input 2 the result is 0.5.
    return input2 ? v * *input2 : v;
}

} // namespace

void VoltageProc::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kInputA:
        mInputA = ResolveInput(value, kSignalMod);
        break;
    case kScaleA:
        mScaleA = value;
        break;
    case kOffsetA:
        mOffsetA = value;
        break;
    case kInputB:
        mInputB = ResolveInput(value, kSignalMod);
        break;
    case kScaleB:
        mScaleB = value;
        break;
    case kOffsetB:
        mOffsetB = value;
        break;
    case kInputC1:
        mInputC1 = ResolveInput(value, kSignalMod);
        break;
    case kLevelC:
        mLevelC = value;
        break;
    case kInputC2:
        mInputC2 = ResolveInput(value, kSignalMod);
        break;
    case kInputD1:
        mInputD1 = ResolveInput(value, kSignalMod);
        break;
    case kLevelD:
        mLevelD = value;
        break;
    case kInputD2:
        mInputD2 = ResolveInput(value, kSignalMod);
        break;
    default:
        break;
    }
}

void VoltageProc::ControlTick(bool sounding)
{
    // Outside a sounding tick nothing is published, and the pending values keep their last
    // contents.
    if (!sounding)
        return;
    // This runs before the four values are rewritten, so whatever it reads of mModPending is the
    // set from the previous sounding tick.
    PublishMod();
    mModPending[0] = ScaleOffset(mInputA, mScaleA, mOffsetA);
    mModPending[1] = ScaleOffset(mInputB, mScaleB, mOffsetB);
    mModPending[2] = Multiply(mInputC1, mInputC2, mLevelC);
    mModPending[3] = Multiply(mInputD1, mInputD2, mLevelD);
}

void DescribeVoltageProc(ModuleDescriptor& d)
{
    using enum VoltageProc::Param;
    d.modOutputs = 4;
    d.paramsUsed = kParamCount;
    d.modOutputNames = {"A", "B", "C", "D"};
    d.SetPortParams(kSignalMod, {kInputA, kInputB, kInputC1, kInputD1, kInputC2, kInputD2});
}

void SetUpVoltageProcParams(int firstParam, ModuleHost& host)
{
    using enum VoltageProc::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kInputA);
    b.Double(kScaleA, 0.0, -1.0, 1.0, 0.01);
    b.Double(kOffsetA, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kInputB);
    b.Double(kScaleB, 0.0, -1.0, 1.0, 0.01);
    b.Double(kOffsetB, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kInputC1);
    b.Double(kLevelC, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kInputC2);
    b.Selector(kInputD1);
    b.Double(kLevelD, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kInputD2);
}
