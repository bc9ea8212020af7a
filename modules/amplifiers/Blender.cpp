/*
 * Crossfades two pairs of audio inputs, A1 toward A2 and B1 toward B2, to give two outputs. Each
 * crossfade is set by a knob that a control signal can scale. SetParam stores the knobs and
 * resolves selector values to input pointers. ProcessSample publishes the previous pair before
 * computing the next.
 */
#include "modules/amplifiers/Blender.h"

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"

namespace {

// With a control signal connected the knob scales it and the product is held
// to 0..1; without one the knob alone sets the blend.
double BlendFactor(double blend, const double* mod)
{
    if (!mod)
        return blend;
    // Knob 0.8 with control 1.5 gives 1.2, which is held to 1, and a control of −0.2 gives 0. The
    // bare knob is not clamped here; its 0..1 range comes from SetUpBlenderParams.
    const double f = blend * *mod;
    if (f < 0.0)
        return 0.0;
    return f > 1.0 ? 1.0 : f;
}

} // namespace

void Blender::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kInputA1:
        mInputA1 = ResolveInput(value, kSignalAudio);
        break;
    case kInputA2:
        mInputA2 = ResolveInput(value, kSignalAudio);
        break;
    case kBlendA:
        mBlendA = value;
        break;
    case kBlendModA:
        mBlendModA = ResolveInput(value, kSignalMod);
        break;
    case kInputB1:
        mInputB1 = ResolveInput(value, kSignalAudio);
        break;
    case kInputB2:
        mInputB2 = ResolveInput(value, kSignalAudio);
        break;
    case kBlendB:
        mBlendB = value;
        break;
    case kBlendModB:
        mBlendModB = ResolveInput(value, kSignalMod);
        break;
    default:
        break;
    }
}

void Blender::ProcessSample()
{
    PublishAudio();
    const double a1 = Read(mInputA1);
    const double b1 = Read(mInputB1);
    // Computes a1 + (a2 − a1) · f: f = 0 gives input 1 and f = 1 gives input 2, while a1 = 1, a2 =
    // 0, f = 0.25 gives 0.75.
    mAudioPending[0] = a1 + (Read(mInputA2) - a1) * BlendFactor(mBlendA, mBlendModA);
    mAudioPending[1] = b1 + (Read(mInputB2) - b1) * BlendFactor(mBlendB, mBlendModB);
}

void DescribeBlender(ModuleDescriptor& d)
{
    using enum Blender::Param;
    d.audioOutputs = 2;
    d.paramsUsed = kParamCount;
    d.audioOutputNames = {"A", "B"};
    // These indices are the ones SetParam resolves as audio inputs and as modulation inputs.
    d.SetPortParams(kSignalAudio, {kInputA1, kInputA2, kInputB1, kInputB2});
    d.SetPortParams(kSignalMod, {kBlendModA, kBlendModB});
}

void SetUpBlenderParams(int firstParam, ModuleHost& host)
{
    using enum Blender::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kInputA1);
    b.Selector(kInputA2);
    // Blend starts at 0, so each output passes its first input until the knob is turned.
    b.Double(kBlendA, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kBlendModA);
    b.Selector(kInputB1);
    b.Selector(kInputB2);
    b.Double(kBlendB, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kBlendModB);
}
