/*
 * Plays a pooled sample file through a fixed-point position that a trigger starts, loops and
 * stops. Off the real-time thread, LoadSlotSample fetches the slot's record from the shared
 * SamplePool. LoadSample then binds the instance to that record, but only if it was converted at
 * the instance's rate, and UpdateLoopPoints turns the 0..1 start, end and loop knobs into 16.16
 * positions. ControlTick detects trigger rises and releases and derives the playback ratio, step
 * and pre-filter cutoff from the pitch. ProcessSample publishes the previous value, renders one
 * sample through optional resampling filters, and advances a state machine through from-start,
 * looping, looping-back, playing-out and stopped.
 */
#include "modules/oscillators/OscROMpler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"
#include "modules/ParamBlock.h"
#include "dsp/SamplePool.h"
#include "dsp/SaturatingCast.h"
#include "platform/Folders.h"
#include "platform/RealTimeThread.h"
#include "tuning/Pitch.h"

namespace {

// The cutoff of the output low-passes, and the highest cutoff of the input low-passes; ControlTick
// divides the input cutoff by the playback ratio.
constexpr double kPostCutoff = 16000.0;
constexpr double kDcCutoff = 8.0;
constexpr double kDcQ = 0.3;

// The slot's hold on a pooled record: the slot and its instances share one
// handle, and its last holder gives the pool reference back under the key
// the pool loaded it by.
std::shared_ptr<const SampleData> SlotHandle(std::shared_ptr<const SampleData> record)
{
    const SampleData* raw = record.get();
    // An aliasing handle that points at the record but owns only a deleter holding the original
    // reference. The record therefore stays alive until the deleter has returned it to the pool.
    return std::shared_ptr<const SampleData>(raw, [record = std::move(record)](const SampleData*) {
        SamplePool::Shared().ReleaseSample(record->path, record->rate);
    });
}

bool HasWavExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    // Accepts only a dot in the last path component followed by exactly three characters, compared
    // case-insensitively. "kit/kick.WAV" passes, while "a.wav/b" and "x.wave" fail.
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos || path.size() - dot != 4)
        return false;
    const char* e = path.c_str() + dot;
    return std::tolower(static_cast<unsigned char>(e[1])) == 'w' &&
           std::tolower(static_cast<unsigned char>(e[2])) == 'a' &&
           std::tolower(static_cast<unsigned char>(e[3])) == 'v';
}

// A relative path stored on another system may separate its folders with "\".
std::string NativePath(const std::string& path)
{
    // An absolute path keeps its characters. Any other path has its backslashes replaced, so
    // kits\a.wav becomes kits/a.wav.
    if (!path.empty() && path[0] == '/')
        return path;
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// The path's record from the pool, at the slot's rate: as it stands, else
// under the WAV folder. A path the user has just chosen is tried afresh even
// where it failed before.
std::shared_ptr<const SampleData> FindSample(const std::string& path, const SlotFileRead& read)
{
    const std::string native = NativePath(path);
    SamplePool& pool = SamplePool::Shared();
    // Drops the pool's record of an earlier failure on this path, so GetSample opens the file
    // again.
    if (read.chosen)
        pool.ForgetFailure(native);
    if (std::shared_ptr<const SampleData> s = pool.GetSample(native, read.sampleRate, nullptr, read.sampleRoom))
        return s;
    const std::string& folder = read.wavFolder;
    // The WAV-folder fallback applies only to a relative path and only when a folder is set.
    if (folder.empty() || native[0] == '/')
        return nullptr;
    // Adds a separator only when the folder lacks a trailing one.
    const std::string joined = folder.back() == '/' ? folder + native : folder + "/" + native;
    if (read.chosen)
        pool.ForgetFailure(joined);
    return pool.GetSample(joined, read.sampleRate, nullptr, read.sampleRoom);
}

// A 0..1 point of the sample; NaN counts as 0.
double Fraction(double x)
{
    return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
}

std::int64_t PointPosition(std::int64_t lastIndex, double fraction)
{
    // Floors the fraction of the last index to a whole sample and shifts it into 16.16 fixed
    // point. Last index 1000 at 0.5 gives 500 << 16.
    return static_cast<std::int64_t>(std::floor(static_cast<double>(lastIndex) * Fraction(fraction))) << 16;
}

} // namespace

// Checks that the four pitch-modulation parameters form the run PitchMods handles, so SetParam can
// pass idx - kPitchMod1Depth.
static_assert(PitchMods::IsRun(OscROMpler::kPitchMod1Depth, OscROMpler::kPitchMod1, OscROMpler::kPitchMod2Depth,
                               OscROMpler::kPitchMod2));

OscROMpler::OscROMpler(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : Module(desc, voice, host) {}

OscROMpler::~OscROMpler() = default;

void OscROMpler::SetSampleRate(double sampleRate)
{
    mSampleRate = sampleRate;
    // Without a host, middle C falls back to 60 times 128, the same 128-per-note scale that
    // SetParam's fallback uses.
    mMiddleCPitch = mHost ? mHost->NoteToPitch(60) : 60 * 128;
    mLatchedPitch = mMiddleCPitch;
    mStep = 0;
    mPosition = 0;
    mRatio = 1.0;
    // The step and the filters belong to the old rate: the next tick sets them.
    mLastPitch = -1;
    // Every filter starts at the full cutoff; ControlTick lowers the pre-filters once it knows the
    // ratio.
    for (ZdfLowPass4* f : {&mPreLeft, &mPreRight, &mPostLeft, &mPostRight})
        f->SetCoefficients(kPostCutoff, 0.0, sampleRate);
    mPreCutoff = kPostCutoff;
    mDcLeft.SetParams(kDcCutoff, kDcQ, sampleRate);
    mDcRight.SetParams(kDcCutoff, kDcQ, sampleRate);
    // A sample converted for the old rate is not played at this one: the
    // slot's sample for this rate takes its place.
    if (mSample && mSample->rate != sampleRate)
        LoadSample();
}

void OscROMpler::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kPitchMode:
        mFixed = value >= 0.5;
        break;
    case kTune:
        mTune = SaturatingInt32(std::floor(value));
        break;
    case kRootKey:
        mRootKey = SaturatingInt32(std::floor(value));
        break;
    case kTranspose:
        mTranspose = SaturatingInt32(std::floor(value));
        break;
    case kStart:
        mStart = value;
        UpdateLoopPoints();
        break;
    case kStartModDepth:
        mStartModDepth = value;
        break;
    case kStartMod:
        mStartMod = ResolveInput(value, kSignalMod);
        break;
    case kEnd:
        mEnd = value;
        UpdateLoopPoints();
        break;
    case kLoop:
        mLoopMode = SaturatingInt32(std::round(value));
        // Both On and Alt loop; Off leaves the flag clear.
        mLoopOnFlag = mLoopMode > 0;
        break;
    case kGateMode:
        mGated = value >= 0.5;
        break;
    case kLoopStart:
        mLoopStart = value;
        UpdateLoopPoints();
        break;
    case kLoopEnd:
        mLoopEnd = value;
        UpdateLoopPoints();
        break;
    case kPitchMod1Depth:
    case kPitchMod1:
    case kPitchMod2Depth:
    case kPitchMod2:
        mPitchMods.SetParam(idx - kPitchMod1Depth, value,
                            [this](double position, int kind) { return ResolveInput(position, kind); });
        break;
    default:
        break;
    }
    // The note that plays at ratio 1.
    const int note = std::clamp(mFixed ? 60 - mTranspose : mRootKey, 0, 127);
    mRootFrequency = PitchToFrequency(mHost ? mHost->NoteToPitch(note) : note * 128);
    mReciprocalRootFrequency = 1.0 / mRootFrequency;
    // Every parameter change marks the pitch stale, so the next ControlTick recomputes the ratio
    // and step against the new root.
    mLastPitch = -1;
}

void OscROMpler::SetExtraInput(unsigned idx, double value)
{
    switch (idx) {
    case kLoadSample:
        LoadSample();
        break;
    case kPlayback:
        mPlayback = SaturatingInt32(std::floor(value));
        mResample = mPlayback == kResample;
        break;
    case kTrigger:
        mTrigger = ResolveInput(value, kSignalGate);
        break;
    default:
        // Unknown extras return before marking the pitch stale.
        return;
    }
    mLastPitch = -1;
}

void OscROMpler::LoadSlotSample(SlotFileData& f, const SlotFileRead& read)
{
    const bool atRate = f.loadedSample && f.loadedSample->rate == read.sampleRate;
    // Nothing happens when the slot already holds a record at this rate and no load is pending, or
    // when there is no path.
    if ((!f.loadPending && atRate) || f.path.empty())
        return;
    // Kept relative to the WAV folder, by the settings' own rule.
    platform::MakeRelativePath(f.path, read.wavFolder);
    platform::MakeRelativePath(f.loadedPath, read.wavFolder);
    // The path is checked again after MakeRelativePath has rewritten it.
    if (f.path.empty())
        return;
    // A path without a .wav extension is not looked up and counts as a failed load.
    std::shared_ptr<const SampleData> s = HasWavExtension(f.path) ? FindSample(f.path, read) : nullptr;
    if (s) {
        // The slot's previous handle goes with this assignment; its
        // reference returns to the pool once no instance plays it.
        f.loadedSample = SlotHandle(std::move(s));
        f.loadedPath = f.path;
        f.loadPending = false;
        return;
    }
    f.loadPending = true; // a later load tries again
    // The old sample stays, unless it was converted for another rate.
    if (!atRate) {
        f.loadedSample.reset();
        f.loadedPath.clear();
    }
}

void OscROMpler::LoadSample()
{
    mPosition = 0;
    // A load stops playback and rewinds. With mPreviousTrigger at -1, any positive trigger on the
    // next tick counts as a rise.
    mState = kStopped;
    mPreviousTrigger = -1.0;
    SlotFileData& f = mDesc->fileData;
    // The audio thread takes what the slot holds (a voice-count change or a
    // parameter re-application there never reaches a file).
    if (!platform::OnRealTimeThread()) {
        SlotFileRead read;
        read.sampleRate = mSampleRate;
        if (mHost) {
            read.wavFolder = mHost->WavFolder();
            read.sampleRoom = mHost->SampleRoom(mDesc->slot);
        }
        LoadSlotSample(f, read);
    }
    // Every instance of the slot shares the slot's handle, whether it loaded the file just now or
    // took what the slot already held.
    mSample = f.loadedSample;
    mLeft = mRight = nullptr;
    mLength = 0;
    mStereo = false;
    // Only a non-empty record at the instance's own rate plays; anything else leaves the instance
    // without a sample.
    if (mSample && mSample->length > 0 && mSample->rate == mSampleRate) {
        mLength = mSample->length;
        // Stereo needs two channels of equal length; otherwise the right pointer repeats the left
        // channel.
        mStereo = mSample->stereo && mSample->right.size() == mSample->left.size();
        mLeft = mSample->left.data();
        mRight = mStereo ? mSample->right.data() : mLeft;
    } else {
        mSample.reset();
    }
    UpdateLoopPoints();
}

void OscROMpler::UpdateLoopPoints()
{
    if (!mSample) {
        // Without a sample every position is 0, and the clamp in AdvancePosition keeps it there.
        mStartPosition = mEndPosition = mLoopStartPosition = mLoopEndPosition = 0;
        mLastPosition = 0;
        mReverse = mLoopReverse = false;
        return;
    }
    const std::int64_t n = mLength - 1;
    // The last sample's index in 16.16 fixed point; AdvancePosition never lets the position pass
    // it.
    mLastPosition = n << 16;
    mEndPosition = PointPosition(n, mEnd);
    UpdateStartPosition();
    mLoopStartPosition = PointPosition(n, mLoopStart);
    mLoopEndPosition = PointPosition(n, mLoopEnd);
    // A loop start after the loop end plays the loop backward.
    mLoopReverse = mLoopStartPosition > mLoopEndPosition;
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    if (display && display->Count() == kDisplayCount)
        display->SetDirty(kLoopEditor);
}

void OscROMpler::UpdateStartPosition()
{
    // The modulated start, clamped to the sample by PointPosition: start 0.2 with depth 0.5 and
    // input 1 gives 0.7.
    const double s = mStart + (mStartMod ? mStartModDepth * *mStartMod : 0.0);
    mStartPosition = PointPosition(mLength - 1, s);
    // A start point after the end point plays the sample backward toward the end.
    mReverse = mStartPosition > mEndPosition;
}

void OscROMpler::SetPreFilters(double cutoff)
{
    mPreCutoff = cutoff;
    mPreLeft.SetCoefficients(cutoff, 0.0, mSampleRate);
    mPreRight.SetCoefficients(cutoff, 0.0, mSampleRate);
}

void OscROMpler::ControlTick(bool sounding)
{
    if (!sounding || !mSample) {
        mState = kStopped;
        return;
    }
    // The start point moves between loads only while a start modulation is connected.
    if (mStartMod)
        UpdateStartPosition();

    if (mTrigger) {
        // A NaN trigger reads as 0: kept, it would make every later rise invisible.
        const double v = std::isnan(*mTrigger) ? 0.0 : *mTrigger;
        // A rise is any positive value above the previous one. 0 to 1 starts a note, and 0.5 to
        // 0.8 also restarts from the start point.
        if (v > 0.0 && v > mPreviousTrigger) {
            mPosition = mStartPosition;
            mState = kFromStart;
            // The pitch is latched at the rise, so keyed playback holds its note until the next
            // trigger.
            mLatchedPitch = mPitch ? *mPitch : mMiddleCPitch;
        } else if (v <= 0.0 && mGated && mState > kStopped) {
            mState = kPlayingOut;
        }
        mPreviousTrigger = v;
    } else {
        // With no trigger input connected, nothing plays.
        mState = kStopped;
    }

    // Fixed mode plays from middle C whatever note was latched, so only the tune and the
    // modulations move its pitch.
    const double pitch =
        mPitchMods.Apply(static_cast<double>(mTune) + static_cast<double>(mFixed ? mMiddleCPitch : mLatchedPitch));
    const std::int32_t e = SaturatingInt32(pitch);
    // The ratio, step and pre-filter cutoff are recomputed only when the integer pitch changes.
    if (e != mLastPitch) {
        mLastPitch = e;
        mRatio = PitchToFrequency(e) * mReciprocalRootFrequency;
        // The step is in 16.16 fixed point: ratio 2 gives 131072, two source samples per output
        // sample.
        mStep = static_cast<std::int64_t>(std::floor(mRatio * 65536.0));
        // Above ratio 1 the input cutoff falls in proportion, so ratio 2 gives 8 kHz and removes
        // content that skipping samples would fold down.
        SetPreFilters(mRatio > 1.0 ? kPostCutoff / mRatio : kPostCutoff);
    }
}

void OscROMpler::ProcessSample()
{
    if (!mSample || mState == kStopped) {
        // Nothing stale waits to be published when the next note starts.
        mAudioPending[0] = mAudioPending[1] = 0.0;
        PublishAudio();
        return;
    }
    // Publishing before rendering delays the output by one sample behind the render.
    PublishAudio();
    RenderSample();
    AdvancePosition();
}

void OscROMpler::RenderSample()
{
    // The integer part of the position, never past the last sample.
    std::int64_t i = std::min(mPosition >> 16, mLength - 1);
    if (!mResample) {
        // Sample Drop plays the sample under the position as it is, without filtering.
        mAudioPending[0] = mLeft[i];
        mAudioPending[1] = mRight[i];
        return;
    }
    // The pre-filters see every sample the position passes over.
    double l = mPreLeft.Process(mLeft[i]);
    double r = mStereo ? mPreRight.Process(mRight[i]) : 0.0;
    // Filters the source samples the step skips. A step of 3.5 (229376) sends two more neighbours
    // through the pre-filters, and the last one filtered is the one output.
    for (std::int64_t k = (mStep >> 16) - 1; k > 0; --k) {
        i = NeighbourIndex(i);
        l = mPreLeft.Process(mLeft[i]);
        if (mStereo)
            r = mPreRight.Process(mRight[i]);
    }
    l = mPostLeft.Process(mDcLeft.Process(l));
    // A mono sample is filtered once and copied to both outputs.
    r = mStereo ? mPostRight.Process(mDcRight.Process(r)) : l;
    mAudioPending[0] = l;
    mAudioPending[1] = r;
}

void OscROMpler::AdvancePosition()
{
    const std::int64_t d = mStep;
    std::int64_t& p = mPosition;
    switch (mState) {
    case kFromStart:
        // In forward play with looping on, reaching the loop start enters the loop before the end
        // point is checked.
        if (!mReverse) {
            p += d;
            if (mLoopOnFlag && p >= mLoopStartPosition)
                mState = kLooping;
            else if (p >= mEndPosition)
                mState = kStopped;
        } else {
            p -= d;
            if (mLoopOnFlag && p <= mLoopStartPosition)
                mState = kLooping;
            else if (p <= mEndPosition)
                mState = kStopped;
        }
        break;
    case kLooping: {
        bool reached;
        if (!mLoopReverse) {
            p += d;
            reached = p >= mLoopEndPosition;
        } else {
            p -= d;
            reached = p <= mLoopEndPosition;
        }
        // Turning looping off during the loop lets the sample play out to its end point.
        if (!mLoopOnFlag) {
            mState = kPlayingOut;
        } else if (reached) {
            if (mLoopMode == kLoopAlt) {
                mState = kLoopingBack;
                // In whole samples, loop end 100 and position 103 reflect to 97, which then runs
                // back toward the loop start.
                p = 2 * mLoopEndPosition - p; // the overshoot reflected
            } else {
                p = mLoopStartPosition; // the overshoot dropped
            }
        }
        break;
    }
    case kLoopingBack: {
        bool reached;
        if (!mLoopReverse) {
            p -= d;
            reached = p <= mLoopStartPosition;
        } else {
            p += d;
            reached = p >= mLoopStartPosition;
        }
        if (!mLoopOnFlag) {
            mState = kPlayingOut;
        } else if (reached) {
            mState = kLooping;
            // The position reflects about the loop start and runs forward again: loop start 20 and
            // position 18 give 22.
            p = 2 * mLoopStartPosition - p;
        }
        break;
    }
    case kPlayingOut:
        if (!mReverse) {
            p += d;
            if (p >= mEndPosition)
                mState = kStopped;
        } else {
            p -= d;
            if (p <= mEndPosition)
                mState = kStopped;
        }
        break;
    default:
        break;
    }
    // Keeps the position within the sample whatever the step or the reflections did.
    p = std::clamp<std::int64_t>(p, 0, mLastPosition);
}

std::int64_t OscROMpler::NeighbourIndex(std::int64_t i) const
{
    // Returns the next source index in the playing direction, with the same wraps and reflections
    // as AdvancePosition but at whole-sample resolution. RenderSample uses it to walk the skipped
    // samples.
    std::int64_t j = i;
    switch (mState) {
    case kFromStart:
    case kPlayingOut:
        j = mReverse ? i - 1 : i + 1;
        break;
    case kLooping: {
        const std::int64_t e = mLoopEndPosition >> 16;
        j = mLoopReverse ? i - 1 : i + 1;
        const bool reached = mLoopReverse ? j <= e : j >= e;
        if (mLoopOnFlag && reached)
            j = mLoopMode == kLoopAlt ? 2 * e - j : mLoopStartPosition >> 16;
        break;
    }
    case kLoopingBack: {
        const std::int64_t s = mLoopStartPosition >> 16;
        j = mLoopReverse ? i + 1 : i - 1;
        const bool reached = mLoopReverse ? j >= s : j <= s;
        if (mLoopOnFlag && reached)
            j = 2 * s - j;
        break;
    }
    default:
        break;
    }
    return std::clamp<std::int64_t>(j, 0, mLength - 1);
}

void OscROMpler::UpdateDisplay()
{
    SlotDisplay* display = mHost ? mHost->Display(mDesc->slot) : nullptr;
    if (!display || display->Count() != kDisplayCount)
        return;
    display->SetHidden(kRootKeySelector, mFixed);
    display->SetHidden(kTransposeKnob, !mFixed);
    display->SetHidden(kPlayMeter, mState == kStopped);
    display->SetHidden(kStereoLabel, !(mSample && mStereo));
    // The play position as a share of the sample; the meter's start, end and
    // loop marks are the knobs' values, which the panel reads from their records.
    if (mLastPosition > 0)
        display->SetValue(kPlayMeter, static_cast<double>(mPosition) / static_cast<double>(mLastPosition));
}

void DescribeOscROMpler(ModuleDescriptor& desc)
{
    using enum OscROMpler::Param;
    desc.audioOutputs = 2;
    std::strcpy(desc.audioLetters, "LR");
    desc.audioOutputNames = {"Left", "Right"};
    desc.paramsUsed = kParamCount;
    desc.extraParamsUsed = OscROMpler::kExtraCount;
    desc.SetPortParams(kSignalMod, {kStartMod, kPitchMod1, kPitchMod2});
    desc.SetPortParams(kSignalGate, {OscROMpler::kTriggerPort});
}

void SetUpOscROMplerParams(int firstParam, ModuleHost& host)
{
    using enum OscROMpler::Param;
    static const char* const kPitchModes[] = {"keyed", "fixed"};
    static const char* const kLoopModes[] = {"Off", "On", "Alt"};
    static const char* const kGateModes[] = {"infinite", "gated"};
    static const char* const kPlaybackModes[] = {"Resample", "Sample Drop"};
    ParamBlock b(host, firstParam);
    b.Clear();
    b.Enum(kPitchMode, 0, 2, kPitchModes);
    b.Integer(kTune, 0.0, -128.0, 128.0, DisplayPercentOf128);
    b.Integer(kRootKey, 60.0, 0.0, 127.0);
    b.Integer(kTranspose, 0.0, -48.0, 48.0);
    b.Double(kStart, 0.0, 0.0, 1.0, 0.01);
    b.Double(kStartModDepth, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kStartMod);
    b.Double(kEnd, 1.0, 0.0, 1.0, 0.01);
    b.Enum(kLoop, 0, 3, kLoopModes);
    b.Enum(kGateMode, 0, 2, kGateModes);
    b.Double(kLoopStart, 0.0, 0.0, 1.0, 0.01);
    b.Double(kLoopEnd, 1.0, 0.0, 1.0, 0.01);
    PitchMods::SetUp(b, kPitchMod1Depth);

    // Extra parameters 1 and 2; the load trigger (extra 0) is the core's record.
    ParamBlock extras(host, ExtraParamIndex(firstParam / kParamsPerSlot, 0));
    // Clears any display callback on the playback record before that record is set up as an enum.
    extras.Param(OscROMpler::kPlayback)->SetDisplayCallback(nullptr);
    extras.Enum(OscROMpler::kPlayback, 0, 2, kPlaybackModes);
    extras.Selector(OscROMpler::kTrigger);
}
