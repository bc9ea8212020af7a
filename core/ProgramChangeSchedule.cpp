#include "core/ProgramChangeSchedule.h"

#include <algorithm>
#include <limits>

namespace {

// A change acted on ahead of its place: program numbers beyond the
// programs change nothing.
constexpr std::uint8_t kActedOn = 0xFF;
constexpr int kProcessLevelOffline = 4;

double Seconds(ProgramChangeSchedule::Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

// The host's pace

void ProgramChangeSchedule::OnCall(Clock::time_point now, int frames, double sampleRate)
{
    if (++mCalls == 1)
        mFirstCall = now;
    const double t = Seconds(now - mFirstCall);
    const double call = sampleRate > 0.0 && frames > 0 ? frames / sampleRate : 0.0;
    // How long the host rested beyond the last call's audio.
    const double rest = mCalls > 1 ? std::max(t - mLastCall - mLastCallAudio, 0.0) : 0.0;
    mLastCall = t;
    mLastCallAudio = call;
    mAudio += call;
    // How far the audio asked for so far runs ahead of the clock.
    const double ahead = mAudio - t;
    if (mBucketCount == 0 || t - mBuckets[mNewest].start >= kBucketSeconds) {
        if (mBucketCount > 0) {
            CloseBucket(t, ahead, rest);
            mNewest = (mNewest + 1) % kBuckets;
        }
        mBucketCount = std::min(mBucketCount + 1, kBuckets);
        mBuckets[mNewest] = {t, ahead, ahead, call, rest};
    } else {
        Bucket& b = mBuckets[mNewest];
        b.leastAhead = std::min(b.leastAhead, ahead);
        b.mostAhead = std::max(b.mostAhead, ahead);
        b.longestCall = std::max(b.longestCall, call);
        b.longestRest = std::max(b.longestRest, rest);
    }
    mReference = std::min(mReference, ahead);
    // Ahead of the clock by more than a live host can be: rendering, until
    // the host keeps to the clock again (CloseBucket).
    if (ahead - mReference > kAheadOfClockSeconds + mSpread)
        mPace = Pace::kRendering;
}

// A bucket is complete: over the latest span of calls up to now (at least
// kLiveSpanSeconds, and four of its longest calls), did the host's audio
// never run ahead of the clock beyond its calls' spread, and the host never
// rest longer than that? Then it plays live: one too slow for real time
// included (an overloaded live host is not certainly rendering), a render
// that pauses not. How far a live host runs ahead is counted from there on.
void ProgramChangeSchedule::CloseBucket(double now, double aheadNow, double restNow)
{
    std::size_t count = 0;
    double longest = 0.0;
    bool covered = false;
    for (; count < mBucketCount && !covered; ++count) {
        const Bucket& b = mBuckets[(mNewest + kBuckets - count) % kBuckets];
        longest = std::max(longest, b.longestCall);
        covered = now - b.start >= std::max(kLiveSpanSeconds, 4.0 * longest);
    }
    mSpread = kLiveSpreadSeconds + 1.5 * longest;
    if (!covered)
        return;
    // Oldest first: the most the audio rose above the least before it.
    double least = std::numeric_limits<double>::max();
    double rise = 0.0;
    double rest = restNow;
    for (std::size_t k = count; k-- > 0;) {
        const Bucket& b = mBuckets[(mNewest + kBuckets - k) % kBuckets];
        least = std::min(least, b.leastAhead);
        rise = std::max(rise, b.mostAhead - least);
        rest = std::max(rest, b.longestRest);
    }
    rise = std::max(rise, aheadNow - least);
    if (rise <= mSpread && rest <= mSpread) {
        mPace = Pace::kLive;
        mReference = std::min(least, aheadNow);
    }
}

void ProgramChangeSchedule::HostAnswered(int processLevel)
{
    mAnsweredAt = mCalls;
    mHostRenders = processLevel == kProcessLevelOffline;
}

bool ProgramChangeSchedule::Rendering() const
{
    if (mMode != Mode::kDetect)
        return mMode == Mode::kRendering;
    // Before its pace is known (a new instance's first calls) the host is
    // taken to render: a live host rarely changes programs there.
    return mHostRenders || mPace != Pace::kLive;
}

// The queue

bool ProgramChangeSchedule::Queue(MidiMessage msg, int blockLength, int samplesLeft, int callFrames)
{
    // One time base for every queued message: offsets count from the coming
    // control-block start. The host counts from the start of the call; when
    // a block runs on from the previous call, the coming block start lies
    // that many samples into this one. An offset beyond the call (a
    // misbehaving host) is taken as its last sample.
    const int callEnd = std::max(callFrames, 1) - 1;
    msg.offset = std::clamp<std::int32_t>(msg.offset, 0, callEnd) - samplesLeft;
    // A message in the coming block runs at its start; a later one at the
    // block start nearest to it. The queue stays sorted by the true offsets,
    // so messages run in the host's order even when rounding brings a later
    // one into the same block as an earlier one.
    msg.lag = msg.offset > blockLength ? blockLength / 2 : 0;
    // One in the block under way runs at the next block start, behind the
    // messages still waiting at the host's spacing.
    msg.offset = std::max<std::int32_t>(msg.offset, 1) + mDelay;
    if (msg.StatusType() == 0xC) {
        if (++mSerial == 0)
            ++mSerial; // 0 numbers nothing
        msg.serial = mSerial;
    }
    return mQueue.Add(msg);
}

void ProgramChangeSchedule::BlockStart(int blockLength)
{
    if (mWaiting) {
        mDelay += blockLength;
        return;
    }
    mQueue.ForEach([blockLength](MidiMessage& m) { m.offset -= blockLength; });
}

const MidiMessage* ProgramChangeSchedule::Due()
{
    if (mWaiting || mQueue.Empty())
        return nullptr;
    const MidiMessage& head = mQueue.Peek();
    return head.offset + head.lag <= 0 ? &head : nullptr;
}

void ProgramChangeSchedule::AfterMessages(bool keysOrPedalDown)
{
    // Nothing waits and nothing is held: the next message can come at its
    // own time without shortening a note (or a sustain) begun late.
    if (!mWaiting && mQueue.Empty() && !keysOrPedalDown)
        mDelay = 0;
}

void ProgramChangeSchedule::MarkActedOn(std::uint32_t serial)
{
    for (int i = 0; i < mQueue.Size(); ++i)
        if (mQueue.At(i).serial == serial) {
            for (int k = 0; k <= i; ++k)
                if (mQueue.At(k).StatusType() == 0xC)
                    mQueue.At(k).data1 = kActedOn;
            return;
        }
}

// The wait

void ProgramChangeSchedule::Reach(std::uint32_t serial, Clock::time_point now)
{
    mWaiting = true;
    mWaitedSerial = serial;
    mWaitSince = now;
}

void ProgramChangeSchedule::Installed()
{
    mWaiting = false;
    mWaitedSerial = 0;
}

bool ProgramChangeSchedule::GivesUp(Clock::time_point now)
{
    if (!mWaiting || now - mWaitSince <= kBuildBound)
        return false;
    Installed();
    return true;
}

bool ProgramChangeSchedule::MayWait(Clock::time_point& until) const
{
    if (!mWaiting || !Rendering())
        return false;
    until = mWaitSince + kBuildBound;
    return true;
}
