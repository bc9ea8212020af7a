// MIDI program changes, on the audio thread. The program's patch is built by
// the worker (ProgramWorker) and installed at a control-block start; the
// audio thread only posts, looks and swaps, and never allocates or builds.
//
// A change acts in its place in the MIDI stream: the messages after it wait
// for its patch, and when it is installed they run on it, in order and at
// their spacing (the queue's clock stands meanwhile, Synth::HoldMidiQueue).
// No note is played on the program a change replaces, and none is cut by the
// change it followed.
//
// Offline (the host says it renders, or its calls have not kept real-time
// pace) the audio thread waits for the build at the change's own block: the
// render does not move and two renders are identical. Live, waiting would
// stall the audio: the audio thread waits only within a quarter of its call
// (and not in calls too short for a wait to pay), then the queue waits
// instead, for as long as the build takes, while the audio goes on.
//
// Builds are planned ahead: the first change still to act in the queue is
// built as soon as it arrives, so it is often ready when it is reached. Of
// changes with nothing but changes between them only the last is built (a
// program knob swept); live also of changes closer than a build takes (a
// storm): the messages between them run on the last one's patch, which is
// installed when the first is reached, so the queue never falls behind by
// more than a build or two.
#include <algorithm>

#include "core/Tarnvale.h"

namespace {

// The longest a change waits for its build (a worker that cannot build);
// past it, the messages after it run on the program they find.
constexpr std::chrono::seconds kBuildBound{10};
// A change acted on ahead of its place: program numbers above 63 change
// nothing.
constexpr std::uint8_t kActedOn = 0xFF;
// The least distance at which changes are built one by one, live.
constexpr double kCloseChangeSeconds = 0.05;
// Live, the share of a call's audio the audio thread may wait for a build,
// and the least wait worth a system call.
constexpr double kLiveWaitShare = 0.25;
constexpr std::chrono::milliseconds kLeastLiveWait{2};

std::int32_t Position(const MidiMessage& m)
{
    return m.offset + m.lag;
}

} // namespace

long Tarnvale::ProgramBuilds() const
{
    return mWorker ? mWorker->Builds() : 0;
}

bool Tarnvale::IsPendingChange(const MidiMessage& m) const
{
    return m.StatusType() == 0xC && m.data1 < NPresets();
}

template <class Visit>
const MidiMessage* Tarnvale::FollowChanges(const MidiMessage& first, int at, bool live, Visit visit)
{
    const MidiMessage* last = &first;
    if (!visit(first))
        return last;
    const double closeSeconds = std::max(kCloseChangeSeconds, 2.0 * mLastBuildSeconds);
    const auto close = static_cast<std::int32_t>(closeSeconds * GetSampleRate());
    bool between = false; // a message other than a change since the last
    for (int i = at + 1; i < mMidiQueue.Size(); ++i) {
        const MidiMessage& m = mMidiQueue.At(i);
        if (!IsPendingChange(m)) {
            between = between || m.StatusType() != 0xC;
            continue;
        }
        if (between && (!live || Position(m) - Position(*last) > close))
            break;
        last = &m;
        between = false;
        if (!visit(m))
            break;
    }
    return last;
}

bool Tarnvale::InChangesFrom(const MidiMessage& first, int at, std::uint32_t serial)
{
    bool found = false;
    FollowChanges(first, at, !RenderingOffline(), [&](const MidiMessage& m) {
        found = m.serial == serial;
        return !found;
    });
    return found;
}

const MidiMessage* Tarnvale::FirstQueuedChange(int& at)
{
    for (at = 0; at < mMidiQueue.Size(); ++at)
        if (IsPendingChange(mMidiQueue.At(at)))
            return &mMidiQueue.At(at);
    at = -1;
    return nullptr;
}

bool Tarnvale::ReceiveProgramChange(const MidiMessage& msg)
{
    if (!IsPendingChange(msg))
        return true; // acted on already, or a number that changes nothing
    mPlanBuilds = true;
    if (mReady && InChangesFrom(msg, -1, static_cast<std::uint32_t>(mReady->serial))) {
        ProgramWorker::Result* r = mReady;
        mReady = nullptr;
        InstallProgramResult(r);
        return true;
    }
    mWait.waiting = true;
    mWait.change = msg;
    mWait.since = std::chrono::steady_clock::now();
    PostNextBuild();
    AwaitProgramBuild();
    return !mWait.waiting;
}

bool Tarnvale::PrepareProgramChanges()
{
    if (!mWorker)
        return false;
    while (ProgramWorker::Result* r = mWorker->TakeResult())
        TakeProgramResult(r);
    if (mProgramChangeSerial != mBuildsSeenSerial) {
        mBuildsSeenSerial = mProgramChangeSerial;
        mPlanBuilds = true;
    }
    PostNextBuild();
    if (mWait.waiting)
        AwaitProgramBuild();
    if (mWait.waiting && std::chrono::steady_clock::now() - mWait.since > kBuildBound)
        mWait = ChangeWait{}; // the messages go on without it
    return mWait.waiting;
}

void Tarnvale::PostNextBuild()
{
    if (!mPlanBuilds || !mWorker)
        return;
    int at = -1;
    const MidiMessage* first = mWait.waiting ? &mWait.change : FirstQueuedChange(at);
    if (!first) {
        mPlanBuilds = false;
        return;
    }
    const MidiMessage* target = FollowChanges(*first, at, !RenderingOffline(), [](const MidiMessage&) { return true; });
    if ((mReady && static_cast<std::uint32_t>(mReady->serial) == target->serial) || mPostedSerial == target->serial) {
        mPlanBuilds = false;
        return;
    }
    const PresetSlot* preset = GetPreset(target->data1);
    ProgramWorker::Request r;
    r.serial = static_cast<int>(target->serial);
    r.program = target->data1;
    r.initialized = preset && preset->initialized;
    if (preset)
        r.state = preset->chunk; // shared, not copied; the program keeps its own reference
    r.snapshot = Snapshot();
    if (mWorker->Post(r)) { // a full queue: again at the next block start
        mPostedSerial = target->serial;
        mPlanBuilds = false;
    }
}

void Tarnvale::AwaitProgramBuild()
{
    // A program never stored is applied by the worker under the plug-in
    // lock, which this thread holds: it cannot be waited for.
    const bool live = !RenderingOffline();
    const MidiMessage* target = FollowChanges(mWait.change, -1, live, [](const MidiMessage&) { return true; });
    const PresetSlot* preset = GetPreset(target->data1);
    if (!preset || !preset->initialized)
        return;
    const auto start = std::chrono::steady_clock::now();
    auto deadline = mWait.since + kBuildBound;
    if (live) {
        const auto share = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kLiveWaitShare * mCallFrames / GetSampleRate()));
        deadline = std::min(deadline, mCallStart + share);
        if (deadline - start < kLeastLiveWait)
            return;
    }
    for (auto now = start; mWait.waiting && now < deadline; now = std::chrono::steady_clock::now()) {
        PostNextBuild();
        mWorker->Wake();
        // Not posted (the queue was full): the worker empties it meanwhile.
        if (ProgramWorker::Result* r = mWorker->WaitResult(mPlanBuilds ? now + ProgramWorker::kPollPeriod : deadline))
            TakeProgramResult(r);
    }
    mBuildWait += std::chrono::steady_clock::now() - start; // not the host's pace
}

void Tarnvale::TakeProgramResult(ProgramWorker::Result* r)
{
    if (static_cast<std::uint32_t>(r->serial) == mPostedSerial)
        mPostedSerial = 0;
    mLastBuildSeconds = std::chrono::duration<double>(r->took).count();
    const std::uint32_t serial = static_cast<std::uint32_t>(r->serial);
    if (r->patch &&
        (r->patch->Snapshot().sampleRate != GetSampleRate() || r->patch->Snapshot().blockLength != mBlockLength)) {
        mPlanBuilds = true; // built for another rate: built again
        mWorker->Retire(r);
        return;
    }
    if (mWait.waiting && InChangesFrom(mWait.change, -1, serial)) {
        InstallProgramResult(r);
        return;
    }
    int at = -1;
    const MidiMessage* first = mWait.waiting ? nullptr : FirstQueuedChange(at);
    if (first && InChangesFrom(*first, at, serial)) {
        if (mReady) // an earlier one of the same changes
            mWorker->Retire(mReady);
        mReady = r;
        return;
    }
    mWorker->Retire(r); // its change was passed
}

void Tarnvale::InstallProgramResult(ProgramWorker::Result* r)
{
    if (r->patch) {
        InstallPatch(r->patch);
        SetCurrentPresetIdx(r->program);
        PresetsChangedByHost();
        RedrawParamControls();
    }
    mProgramChangesDone.fetch_add(1, std::memory_order_relaxed);
    // The changes up to this one have acted: the messages between them run
    // on its patch.
    for (int i = 0; i < mMidiQueue.Size(); ++i)
        if (mMidiQueue.At(i).serial == static_cast<std::uint32_t>(r->serial)) {
            for (int k = 0; k <= i; ++k)
                if (IsPendingChange(mMidiQueue.At(k)))
                    mMidiQueue.At(k).data1 = kActedOn;
            break;
        }
    mWait = ChangeWait{};
    mPlanBuilds = true;
    mWorker->Retire(r); // with the patch it replaced, or its own unused
    int at = -1;
    const MidiMessage* first = FirstQueuedChange(at);
    if (mReady && !(first && InChangesFrom(*first, at, static_cast<std::uint32_t>(mReady->serial)))) {
        mWorker->Retire(mReady); // one of the changes just passed
        mReady = nullptr;
    }
}

bool Tarnvale::RenderingOffline()
{
    if (mRenderMode != RenderMode::kDetect)
        return mRenderMode == RenderMode::kOffline;
    if (mLevelAskedAt != mCalls) { // once a call at most
        mLevelAskedAt = mCalls;
        mHostOffline = HostProcessLevel() == vst::kProcessLevelOffline;
    }
    return mHostOffline || !mPace.Live();
}
