/*
 * Runs two straight-segment envelopes. Each segment adds a fixed per-sample step, computed by Step
 * from its height and time. ProcessSample moves to the next stage when the level reaches the
 * segment's end. The gate bank calls Rise and Fall, which start the attack or release from the
 * current level. A changed time retimes the running segment at once.
 */
#include "modules/modulators/LinEnvelope.h"

#include "modules/ParamBlock.h"

double LinEnvelope::Step(double h, double t) const
{
    // The time scale is 10 x rate, so n is t seconds in samples. At 44100 Hz, t = 0.5 gives n =
    // 22050 and a step of h / 22050.
    const double n = t * 0.1 * mTimeScale;
    return n > 0.0 ? h / n : h;
}

void LinEnvelope::SetSampleRate(double sampleRate)
{
    mTimeScale = 10.0 * sampleRate;
    Silence();
}

void LinEnvelope::SetAttackTime(int i, double t)
{
    mAttack[i] = t;
    if (mStage[i] == kStageAttack)
        mStep[i] = Step(1.0, t);
}

void LinEnvelope::SetDecayTime(int i, double t)
{
    mDecay[i] = t;
    // The decay always spans 1 down to the sustain level. A sustain of 1 gives a step of 0, which
    // the decay stage ends at once.
    if (mStage[i] == kStageDecay)
        mStep[i] = Step(mSustain[i] - 1.0, t);
}

void LinEnvelope::SetReleaseTime(int i, double t)
{
    mRelease[i] = t;
    if (mStage[i] != kStageRelease)
        return;
    // The new time applies to a full release from the sustain level. With
    // the sustain at 0 that rate is 0 and the level would hang above 0 for
    // good: the rest of the ramp then takes the new time instead.
    const double step = Step(0.0 - mSustain[i], t);
    // Otherwise the step is the one that takes the current level to 0 in the new time.
    mStep[i] = step < 0.0 ? step : Step(0.0 - mModPending[i], t);
}

void LinEnvelope::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kGateA:
    case kGateB:
        SetGate(static_cast<int>(idx - kGateA), value);
        break;
    case kAttackA:
    case kAttackB:
        SetAttackTime(static_cast<int>(idx - kAttackA), value);
        break;
    case kDecayA:
    case kDecayB:
        SetDecayTime(static_cast<int>(idx - kDecayA), value);
        break;
    case kSustainA:
    case kSustainB:
        // A changed sustain does not retime a running decay; it only moves the point where the
        // decay stops.
        mSustain[idx - kSustainA] = value;
        break;
    case kReleaseA:
    case kReleaseB:
        SetReleaseTime(static_cast<int>(idx - kReleaseA), value);
        break;
    default:
        break;
    }
}

void LinEnvelope::Rise(int i)
{
    mStage[i] = kStageAttack;
    // An attack from 0.5 therefore reaches 1 in half the attack time.
    mStep[i] = Step(1.0, mAttack[i]);
}

void LinEnvelope::Fall(int i)
{
    mStage[i] = kStageRelease;
    // Example: level 0.6 with 2 s at 44100 Hz steps by -0.6 / 88200. A level of 0 gives step 0 and
    // ends the release on the next sample.
    mStep[i] = Step(0.0 - mModPending[static_cast<std::size_t>(i)], mRelease[i]);
}

void LinEnvelope::ProcessSample()
{
    // Publishes the levels of the previous sample before this one computes new ones.
    PublishMod();
    for (int i = 0; i < kEnvelopes; ++i) {
        double& level = mModPending[i];
        switch (mStage[i]) {
        case kStageAttack:
            level += mStep[i];
            // Ends only once the level passes 1, so an attack of 0 takes two samples.
            if (level > 1.0) {
                level = 1.0;
                mStage[i] = kStageDecay;
                mStep[i] = Step(mSustain[i] - 1.0, mDecay[i]);
            }
            break;
        case kStageDecay:
            level += mStep[i];
            if (level <= mSustain[i]) {
                level = mSustain[i];
                mStage[i] = kStageSustain;
            }
            break;
        case kStageRelease:
            level += mStep[i];
            if (level <= 0.0) {
                level = 0.0;
                mStage[i] = kStageOff;
            }
            break;
        default:
            // Off and sustain keep their level unchanged.
            break;
        }
    }
}

void DescribeLinEnvelope(ModuleDescriptor& d)
{
    DescribeGatedEnvelopes(d, LinEnvelope::kEnvelopes, LinEnvelope::kParamCount);
}

void SetUpLinEnvelopeParams(int firstParam, ModuleHost& host)
{
    using enum LinEnvelope::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Selector(kGateA);
    b.Selector(kGateB);
    for (int k : {kAttackA, kAttackB, kDecayA, kDecayB})
        b.Double(k, 0.0, 0.0, 10.0, 0.01, 4.0);
    b.Double(kSustainA, 0.0, 0.0, 1.0, 0.01);
    b.Double(kSustainB, 0.0, 0.0, 1.0, 0.01);
    b.Double(kReleaseA, 0.0, 0.0, 10.0, 0.01, 4.0);
    b.Double(kReleaseB, 0.0, 0.0, 10.0, 0.01, 4.0);
}
