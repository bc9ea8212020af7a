// What the Oscillator and the Osc. Lin.FM share beyond OscBase: a block with
// the tuning run and the gate-restart run (Face names both), one audio and one
// sync output, and the shape of their control tick and sample.
#pragma once

#include <cstdint>

#include "dsp/OscReadPoints.h"
#include "modules/oscillators/OscBase.h"
#include "modules/oscillators/OscRestart.h"

template <class Face>
class RestartingOsc : public OscBase, public Face {
    static_assert(OscTuning::IsRun(Face::kCoarse, Face::kFine, Face::kPitchMod1Depth, Face::kPitchMod1,
                                   Face::kPitchMod2Depth, Face::kPitchMod2));
    static_assert(OscRestart::IsRun(Face::kSyncIn, Face::kStartPhase, Face::kPhaseMod, Face::kGate));

protected:
    using OscBase::OscBase;

    // The tuning run (coarse to pitch modulation 2) and the restart run (sync
    // input to gate); false for any other index.
    bool SetRunParam(unsigned idx, double value)
    {
        if (idx >= Face::kCoarse && idx <= Face::kPitchMod2) {
            mTuning.SetParam(idx - Face::kCoarse, value, InputResolver());
            return true;
        }
        if (idx >= Face::kSyncIn && idx <= Face::kGate) {
            mRestart.SetParam(idx - Face::kSyncIn, value, InputResolver());
            return true;
        }
        return false;
    }

    // Control tick: the increment and table of the pitch, and the gate's
    // restart. The module sets its second read point.
    void TickPitch()
    {
        mIncrement = IncrementFor(PitchIndex());
        mTable = ChooseTable(mWave, mIncrement);
        mRestart.Tick();
    }

    // Whether BeginSample publishes the pending values as they stand (a type
    // whose values are finite by construction) or through the finiteness rule.
    enum Pending : bool { kPendingChecked = false, kPendingFinite = true };

    // The start of a sample: before the first tick, silence and false; else
    // the last sample published and a sync or restart applied to the read
    // points.
    template <Pending kPending = kPendingChecked>
    bool BeginSample()
    {
        if (!PublishLast<kPending>())
            return false;
        mRestart.Apply(mPhase, mSecondPhase);
        return true;
    }

    // BeginSample's first part: false and silence before the first tick, else
    // true with the last sample published. The restart may follow any work
    // that does not touch the read points.
    template <Pending kPending = kPendingChecked>
    bool PublishLast()
    {
        if (!mTable) {
            mAudioPending[0] = 0.0;
            mSyncPending[0] = 0.0;
            PublishAudio(0, 0.0);
            PublishSync(0, 0.0);
            return false;
        }
        if constexpr (kPending == kPendingFinite) {
            mAudioOut[0] = mAudioPending[0];
            mSyncOut[0] = mSyncPending[0];
        } else {
            PublishAudio(0, mAudioPending[0]);
            PublishSync(0, mSyncPending[0]);
        }
        return true;
    }

    // The end of a sample: its value, and the read points moved on (a wrap of
    // the cycle is the sync pulse).
    void EndSample(double value)
    {
        mAudioPending[0] = value;
        mSyncPending[0] = osc::AdvancePhases(mPhase, mSecondPhase, mIncrement);
    }

    OscRestart mRestart;
};
