// What the Oscillator and the Osc. Lin.FM share beyond OscBase: a block with
// the tuning run and the gate-restart run (Face names both), one audio and one
// sync output, and the shape of their control tick and sample.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/RunBinder.h"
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

    // Runs: both outputs are written per sample; the sync input is the one
    // input read during samples.
    bool BindSamples(RunBinder& b)
    {
        b.Writes(kSignalAudio);
        b.Writes(kSignalSync);
        return b.Input(mRestart.syncIn, mRunSync);
    }

    // n samples as BeginSample, wave(i, phase, second) and EndSample would
    // make them (i: the sample of the run). The wave's values are stored as
    // they stand: they must be finite.
    template <class Wave>
    void RunSamples(int n, Wave wave)
    {
        double* audio = RunValues(kSignalAudio, 0);
        double* sync = RunValues(kSignalSync, 0);
        BeginRun(kSignalAudio); // entry -1 in either case: what a module before this one reads first
        BeginRun(kSignalSync);
        if (!mTable) {
            std::fill_n(audio, n + 1, 0.0);
            std::fill_n(sync, n + 1, 0.0);
        } else {
            std::uint32_t phase = mPhase;
            std::uint32_t second = mSecondPhase;
            for (int i = 0; i < n; ++i) {
                mRestart.Apply(phase, second, mRunSync[i]);
                audio[i + 1] = wave(i, phase, second);
                sync[i + 1] = osc::AdvancePhases(phase, second, mIncrement);
            }
            mPhase = phase;
            mSecondPhase = second;
        }
        EndRun(kSignalAudio, n);
        EndRun(kSignalSync, n);
    }

    OscRestart mRestart;
    RunInput mRunSync;
};
