// When queued MIDI messages run around a MIDI program change, and whether the
// audio thread waits for the change's patch. The one owner of:
// - the queue and its clock: at each control-block start the clock advances
//   one block and the due messages run, or, while a change waits for its
//   patch, it stands: every queued message keeps its place and spacing, and
//   the messages arriving meanwhile come behind them, as much later as the
//   clock has stood (the delay). The delay ends only when nothing waits and
//   no key or pedal is down, so no note or sustain begun late is shortened;
// - the changes' serials, which tell one queued change from another, and
//   their marks once acted on;
// - the host's pace: whether it certainly renders (it says so, or it has
//   asked for audio clearly faster than real time) or not, and then plays
//   live;
// - the wait and its bound: rendering, the audio thread waits for a change's
//   patch at the change's own block, so a render does not move; live it
//   never waits, the messages do.
// Its callers give it the time (OnCall, Reach, GivesUp), so its tests need
// no clock. Audio thread, under the plug-in lock; nothing here allocates
// after construction.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>

#include "framework/MidiQueue.h"

class ProgramChangeSchedule {
public:
    using Clock = std::chrono::steady_clock;
    // kDetect judges the host by its pace and its answer; the others are
    // fixed, for tests and benches.
    enum class Mode { kDetect, kLive, kRendering };

    // A live host runs ahead of the clock by at most its buffer, or a few
    // hundred ms when it processes ahead on threads of its own; one ahead by
    // this much more than its calls' spread is rendering.
    static constexpr double kAheadOfClockSeconds = 1.0;
    // The time over which a host must keep to the clock to count as live,
    // at least (four of its longest calls when longer).
    static constexpr double kLiveSpanSeconds = 0.5;
    // How far its audio may stray from the clock over that span: a period's
    // jitter and the calls' own spread (one period served as several calls
    // back to back, or calls in bursts).
    static constexpr double kLiveSpreadSeconds = 0.15;
    // The longest the queue waits for a change's patch (a worker that cannot
    // build): past it the messages after the change run on the program they
    // find.
    static constexpr Clock::duration kBuildBound = std::chrono::seconds(10);

    explicit ProgramChangeSchedule(int capacity = 1024) : mQueue(capacity) {}

    // The host's pace. At the start of each process call, before anything
    // else.
    void OnCall(Clock::time_point now, int frames, double sampleRate);
    // The host's answer to the process-level question (4: offline), asked at
    // most once a call and only when a change needs a decision (AsksHost).
    bool AsksHost() const { return mAnsweredAt != mCalls; }
    void HostAnswered(int processLevel);
    // The host certainly renders: the audio thread waits for a change's patch.
    bool Rendering() const;
    void SetMode(Mode mode) { mMode = mode; }

    // The queue. A message from the host or the editor, its offset counted
    // from the start of the coming call: queued after the messages waiting,
    // a program change numbered. False when dropped for want of room.
    // `samplesLeft`: of the control block the coming call continues.
    bool Queue(MidiMessage msg, int blockLength, int samplesLeft, int callFrames);
    MidiQueue& Messages() { return mQueue; }
    // The newest change's serial.
    std::uint32_t LastSerial() const { return mSerial; }
    const MidiQueue& Messages() const { return mQueue; }
    // Room for `capacity` messages (allocates: never while processing).
    void Resize(int capacity) { mQueue.Resize(capacity); }

    // At a control-block start: the clock advances one block, or stands while
    // a change waits (and in the block where its wait ends).
    void BlockStart(int blockLength);
    // The head message when it is due and nothing waits, else null; Pop
    // takes it from the queue.
    const MidiMessage* Due();
    void Pop() { mQueue.Remove(); }
    // After the due messages ran: the delay ends when nothing waits and no
    // key or pedal is down.
    void AfterMessages(bool keysOrPedalDown);

    // A program change that is still to act (not acted on ahead of its place
    // as part of an earlier change's run, not a number beyond the programs).
    static bool PendingChange(const MidiMessage& m, int programs)
    {
        return m.StatusType() == 0xC && m.data1 < programs;
    }
    // Marks the queued changes up to and including `serial` as acted on: the
    // messages between them have run on the patch installed for it.
    void MarkActedOn(std::uint32_t serial);

    // The wait: the queue waits from the block where the change `serial`
    // (taken from the queue) was reached until its patch is installed
    // (Installed) or the bound passes (GivesUp).
    void Reach(std::uint32_t serial, Clock::time_point now);
    bool Waiting() const { return mWaiting; }
    std::uint32_t WaitedSerial() const { return mWaitedSerial; }
    void Installed();
    // Past the bound: the wait ends without the patch.
    bool GivesUp(Clock::time_point now);
    // Until when the audio thread may wait for the patch now: rendering, the
    // bound; live, never (false).
    bool MayWait(Clock::time_point& until) const;

    // Samples the clock has stood (the delay of later arrivals), for tests.
    std::int32_t Delay() const { return mDelay; }

private:
    // The host's pace, kept per bucket of at least kBucketSeconds of calls:
    // the least and most its audio ran ahead of the clock (seconds of audio
    // asked for minus seconds passed), its longest call and its longest rest
    // (beyond the last call's audio) before a call.
    struct Bucket {
        double start = 0.0;
        double leastAhead = 0.0;
        double mostAhead = 0.0;
        double longestCall = 0.0;
        double longestRest = 0.0;
    };
    static constexpr double kBucketSeconds = 0.02;
    static constexpr std::size_t kBuckets = 1024; // 20 s and more of calls
    enum class Pace { kUnknown, kLive, kRendering };
    // At `now` (seconds since the first call), running `aheadNow` ahead of
    // the clock after a rest of `restNow`: the open bucket is complete.
    void CloseBucket(double now, double aheadNow, double restNow);

    MidiQueue mQueue;
    std::int32_t mDelay = 0;
    std::uint32_t mSerial = 0;

    bool mWaiting = false;
    std::uint32_t mWaitedSerial = 0;
    Clock::time_point mWaitSince{};

    Mode mMode = Mode::kDetect;
    Pace mPace = Pace::kUnknown;
    bool mHostRenders = false;
    long long mCalls = 0;
    long long mAnsweredAt = -1;
    Clock::time_point mFirstCall{};
    double mAudio = 0.0; // seconds of audio asked for since the first call
    double mLastCall = 0.0;
    double mLastCallAudio = 0.0;
    std::array<Bucket, kBuckets> mBuckets{};
    std::size_t mBucketCount = 0;
    std::size_t mNewest = 0; // the open bucket
    // The least the host ran ahead since it last kept to the clock, and the
    // spread its calls show.
    double mReference = std::numeric_limits<double>::max();
    double mSpread = kLiveSpreadSeconds;
};
