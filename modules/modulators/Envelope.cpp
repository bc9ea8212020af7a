#include "modules/modulators/Envelope.h"

#include <cmath>

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"

namespace {

constexpr double kAttackTarget = 10.0 / 9.0;
constexpr double kReleaseTarget = -1.0 / 9.0;

// knob + depth * modulation, clamped to 0..1 (a NaN modulation counts as 0);
// the knob alone while the modulation is unconnected.
double Modulated(double knob, double depth, const double* mod)
{
    if (!mod)
        return knob;
    const double v = knob + depth * *mod;
    return v > 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
}

} // namespace

double Envelope::Coefficient(double x) const
{
    return std::pow(10.0, 2.3 - 4.5 * x) * mRateFactor;
}

void Envelope::SetSampleRate(double sampleRate)
{
    mRateFactor = 2.302585092994046 / sampleRate;
    mStage = kOff;
    mModPending[0] = 0.0;
    mLastGateA = 0.0;
    mLastGateB = 0.0;
}

void Envelope::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case 0:
        mGateA = ResolveInput(value, kSignalGate);
        break;
    case 1:
        mGateB = ResolveInput(value, kSignalGate);
        break;
    case 2:
        mAttack = value;
        break;
    case 3:
        mAttackDepth = value;
        break;
    case 4:
        mAttackMod = ResolveInput(value, kSignalMod);
        break;
    case 5:
        mDecay = value;
        break;
    case 6:
        mDecayDepth = value;
        break;
    case 7:
        mDecayMod = ResolveInput(value, kSignalMod);
        break;
    case 8:
        mSustain = value;
        break;
    case 9:
        mSustainDepth = value;
        break;
    case 10:
        mSustainMod = ResolveInput(value, kSignalMod);
        break;
    case 11:
        mRelease = value;
        break;
    case 12:
        mReleaseDepth = value;
        break;
    case 13:
        mReleaseMod = ResolveInput(value, kSignalMod);
        break;
    default:
        break;
    }
}

void Envelope::ControlTick(bool /*sounding*/)
{
    mEffAttack = Modulated(mAttack, mAttackDepth, mAttackMod);
    mEffDecay = Modulated(mDecay, mDecayDepth, mDecayMod);
    mEffSustain = Modulated(mSustain, mSustainDepth, mSustainMod);
    mEffRelease = Modulated(mRelease, mReleaseDepth, mReleaseMod);

    switch (mStage) {
    case kAttack:
        mCoefficient = Coefficient(mEffAttack);
        break;
    case kDecay:
        mCoefficient = Coefficient(mEffDecay);
        mTarget = mEffSustain;
        break;
    case kRelease:
        mCoefficient = Coefficient(mEffRelease);
        break;
    default:
        break;
    }

    bool changed = false, rose = false, fell = false;
    const auto watch = [&](const double* gate, double& last) {
        if (!gate || *gate == last)
            return;
        changed = true;
        if (*gate > last)
            rose = true;
        else if (*gate == 0.0)
            fell = true;
        last = *gate;
    };
    watch(mGateA, mLastGateA);
    watch(mGateB, mLastGateB);
    if (!changed)
        return;
    if (rose) {
        mLedFlag = true;
        mStage = kAttack;
        mTarget = kAttackTarget;
        mCoefficient = Coefficient(mEffAttack);
    } else if (fell) {
        mStage = kRelease;
        mTarget = kReleaseTarget;
        mCoefficient = Coefficient(mEffRelease);
    }
    ProcessSample();
}

void Envelope::ProcessSample()
{
    PublishMod();
    if (mStage == kOff)
        return;
    double& level = mModPending[0];
    level += (mTarget - level) * mCoefficient;
    if (mStage == kAttack) {
        if (level >= 1.0) {
            level = 1.0;
            mStage = kDecay;
            mCoefficient = Coefficient(mEffDecay);
            mTarget = mEffSustain;
        }
    } else if (level <= 0.0) {
        level = 0.0;
        mStage = kOff;
    }
}

void Envelope::UpdateDisplay()
{
    if (mDesc->panelControls.size() != 1)
        return;
    mLedShown = mLedFlag && (mGateA || mGateB);
    mLedFlag = mLastGateA > 0.0 || mLastGateB > 0.0;
}

void DescribeEnvelope(ModuleDescriptor& d)
{
    d.ResetDescription();
    d.type = 37;
    d.category = kCategoryModulators;
    d.audioClass = false;
    d.gateInputs = 2;
    d.modInputs = 4;
    d.modOutputs = 1;
    d.paramsUsed = 14;
    d.SetPortParams(kSignalMod, {4, 7, 10, 13});
    d.SetPortParams(kSignalGate, {0, 1});
    d.BuildNames();
}

void SetUpEnvelopeParams(int firstParam, Tarnvale* plug)
{
    ParamBlock b(plug, firstParam);
    b.Clear();
    b.Selector(0);
    b.Selector(1);
    for (int k = 2; k < 14; k += 3) {
        b.Double(k, 0.0, 0.0, 1.0, 0.01);
        b.Double(k + 1, 0.0, -1.0, 1.0, 0.01);
        b.Selector(k + 2);
    }
}
