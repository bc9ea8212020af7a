// Sample player (type 52): plays a WAV file from the shared sample pool on a
// trigger, at the pitch of the note at the trigger ("keyed", relative to a
// root key) or at a fixed, transposable pitch, with start and end points, a
// modulatable start, a forward ("On") or ping-pong ("Alt") loop and a gate
// mode that lets a released note play out to the end. The position is 16.16
// fixed point. Playing faster than the stored rate either filters every sample
// the position passes over ("Resample") or takes samples as they fall
// ("Sample Drop"). Both outputs carry left and right (a mono file on both).
//
// The slot holds one pool reference for its sample: a handle that every
// instance of the slot shares and whose last holder gives the reference back
// under the pool's own key. The slot's path is kept relative to the user's
// WAV folder so that programs move between machines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Module.h"
#include "dsp/Biquad.h"
#include "dsp/ZdfLowPass4.h"
#include "modules/faces/OscROMplerFace.h"
#include "modules/oscillators/PitchMods.h"

struct SampleData;
struct SlotFileData;
struct SlotFileRead;

class OscROMpler : public Module, public OscROMplerFace {
public:
    // The trigger selector as a port value (extra parameter v + 16).
    static constexpr int kTriggerPort = static_cast<int>(kTrigger) - 16;

    enum LoopMode : int { kLoopOff = 0, kLoopOn = 1, kLoopAlt = 2 };
    enum PlaybackMode : int { kResample = 0, kSampleDrop = 1 };
    enum PlayState : int { kStopped = 0, kFromStart = 1, kLooping = 2, kLoopingBack = 3, kPlayingOut = 4 };

    OscROMpler(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);
    ~OscROMpler() override;

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetPitchSource(const int* pitch) override { mPitch = pitch; }
    void SetParam(unsigned idx, double value) override;
    void SetExtraInput(unsigned idx, double value) override;
    void UpdateDisplay() override;

    // Takes the slot's sample, loading it first unless on the audio thread.
    void LoadSample();
    // Loads the sample of the slot's path through the pool, converted to the
    // read's rate, when the slot has none at that rate or a new path is
    // pending; the path becomes relative to the WAV folder. A failure sets
    // the pending flag and leaves the old sample when it is at that rate.
    // `read.chosen`: the user has just picked the path (a failed file is
    // tried again). Reads files: never on the audio thread, best outside the
    // plug-in lock.
    static void LoadSlotSample(SlotFileData& file, const SlotFileRead& read);

    const SampleData* Sample() const { return mSample.get(); }
    int State() const { return mState; }
    double Ratio() const { return mRatio; }
    std::int64_t Step() const { return mStep; }
    std::int64_t Position() const { return mPosition; }
    std::int64_t LastPosition() const { return mLastPosition; }
    // Cutoff of the anti-alias filters in Hz.
    double PreFilterCutoff() const { return mPreCutoff; }

private:
    void UpdateLoopPoints();
    void UpdateStartPosition();
    void RenderSample();
    void AdvancePosition();
    std::int64_t NeighbourIndex(std::int64_t i) const;
    void SetPreFilters(double cutoff);

    // The pool handle this instance plays (shared with the slot), and its buffers.
    std::shared_ptr<const SampleData> mSample;
    const float* mLeft = nullptr;
    const float* mRight = nullptr; // the left buffer for a mono sample
    bool mStereo = false;
    std::int64_t mLength = 0;
    ZdfLowPass4 mPreLeft, mPreRight;
    ZdfLowPass4 mPostLeft, mPostRight;
    HighPass mDcLeft, mDcRight;
    const int* mPitch = nullptr;
    std::int32_t mLatchedPitch = 0;
    double mStart = 0.0;
    double mEnd = 0.0;
    double mLoopStart = 0.0;
    double mLoopEnd = 0.0;
    const double* mStartMod = nullptr;
    double mStartModDepth = 0.0;
    PitchMods mPitchMods;
    const double* mTrigger = nullptr;
    int mLoopMode = kLoopOff;
    bool mResample = true;
    bool mFixed = false;
    bool mGated = false;
    int mPlayback = kResample;
    std::int32_t mRootKey = 60;
    std::int32_t mTranspose = 0;
    std::int32_t mTune = 0;
    int mState = kStopped;
    double mRatio = 1.0;
    double mRootFrequency = 0.0;
    double mReciprocalRootFrequency = 0.0;
    double mPreviousTrigger = 0.0;
    std::int64_t mPosition = 0;
    std::int64_t mStep = 0;
    std::int64_t mLastPosition = 0;
    std::int64_t mStartPosition = 0;
    std::int64_t mEndPosition = 0;
    std::int64_t mLoopStartPosition = 0;
    std::int64_t mLoopEndPosition = 0;
    bool mLoopOnFlag = false;
    bool mReverse = false;
    bool mLoopReverse = false;
    std::int32_t mMiddleCPitch = 0;
    std::int32_t mLastPitch = -1;
    double mSampleRate = 44100.0;
    double mPreCutoff = 16000.0;
};

void DescribeOscROMpler(ModuleDescriptor& desc);
void SetUpOscROMplerParams(int firstParam, ModuleHost& host);
