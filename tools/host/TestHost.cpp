/*
 * Hosts a plug-in shared library in-process for tests. Load opens the library, calls its entry
 * point with Callback and checks the effect record. The other methods wrap the dispatcher and
 * process entry points under a CurrentHostScope, so callbacks made on the calling thread can find
 * this host. Callback routes each host call through a process-wide registry keyed by effect
 * record, falling back to the thread-local current host. HandleCallback answers from this object's
 * settings and records automation, edits, sent events and call counts under mRecordMutex for the
 * getters. Process and ProcessDouble copy the next slice of each input signal, optionally sleep to
 * keep real-time pace, and call the plug-in.
 */
#include "tools/host/TestHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace tv::test {

namespace {

// Returned for kHostVersion both by a known host and when no host can be found.
constexpr vst::intptr kHostVersionAnswer = 2400;

// Hosts by effect record, for callbacks after creation.
std::mutex& RegistryMutex()
{
    // Function-local statics are built on first use, so callbacks that arrive during any load find
    // them ready.
    static std::mutex m;
    return m;
}

std::unordered_map<vst::Effect*, TestHost*>& Registry()
{
    static std::unordered_map<vst::Effect*, TestHost*> r;
    return r;
}

// The host calling into a plug-in on this thread; the only way to find the
// host while the entry point runs and the effect record is not known yet.
thread_local TestHost* tCurrentHost = nullptr;

// Saves and restores the previous current host, so a nested call made from inside a callback
// leaves the outer host in place when it returns.
class CurrentHostScope {
public:
    explicit CurrentHostScope(TestHost* host) : mPrevious(tCurrentHost) { tCurrentHost = host; }
    ~CurrentHostScope() { tCurrentHost = mPrevious; }
    CurrentHostScope(const CurrentHostScope&) = delete;
    CurrentHostScope& operator=(const CurrentHostScope&) = delete;

private:
    TestHost* mPrevious;
};

void CopyString(void* ptr, const std::string& text, int capacity)
{
    if (!ptr || capacity <= 0)
        return;
    // Capacity includes the terminator. With a capacity of 8, a 10-character text copies 7 bytes
    // and puts the NUL at index 7.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(ptr, text.data(), n);
    static_cast<char*>(ptr)[n] = '\0';
}

} // namespace

// Time info starts at 120 BPM in 4/4, with tempo, time signature and PPQ position flagged valid.
// mCanDo holds the strings kHostCanDo answers with 1.
TestHost::TestHost()
{
    mTimeInfo.sampleRate = mSampleRate;
    mTimeInfo.tempo = 120.0;
    mTimeInfo.timeSigNumerator = 4;
    mTimeInfo.timeSigDenominator = 4;
    mTimeInfo.flags = vst::kTempoValid | vst::kTimeSigValid | vst::kPpqPosValid;
    for (const char* s : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
                          "receiveVstMidiEvent", "sizeWindow", "startStopProcess"})
        mCanDo.insert(s);
}

// Suspends before closing, and closes before dlclose. Unregister runs again for the case where no
// effect was ever registered.
TestHost::~TestHost()
{
    if (mEffect) {
        if (mResumed)
            Suspend();
        Close();
    }
    Unregister();
    if (mLibrary)
        dlclose(mLibrary);
}

bool TestHost::Load(const std::string& path)
{
    // One plug-in per TestHost. A second Load fails and leaves the first untouched.
    if (mLibrary) {
        mError = "a plug-in is already loaded";
        return false;
    }
    mError.clear();
    // Clears any stale loader error, so a message read below belongs to this dlopen.
    dlerror();
    // Kept in memory once loaded, as hosts keep plug-in libraries: the C++
    // runtime linked into a plug-in sets up process-wide pools at load that
    // an unload would strand (and the leak checker would report). Hosts on
    // several threads load one at a time: the loader serialises loads (and
    // the library's static set-up) by a lock of its own, which
    // ThreadSanitizer does not see, so the test host's lock says so.
    {
        static std::mutex loading;
        const std::lock_guard<std::mutex> hold(loading);
        mLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
    if (!mLibrary) {
        const char* why = dlerror();
        mError = "cannot load " + path + ": " + (why ? why : "unknown error");
        return false;
    }
    void* symbol = dlsym(mLibrary, "VSTPluginMain");
    // Falls back to the older entry point name.
    if (!symbol)
        symbol = dlsym(mLibrary, "main");
    // Shared by every failure after dlopen. It clears mEffect so the destructor dispatches
    // nothing, and closes the library so a later Load may try again.
    auto fail = [&](std::string message) {
        mError = std::move(message);
        mEffect = nullptr;
        dlclose(mLibrary);
        mLibrary = nullptr;
        return false;
    };
    if (!symbol)
        return fail(path + " exports neither VSTPluginMain nor main");

    vst::PluginMainProc entry = nullptr;
    static_assert(sizeof(entry) == sizeof(symbol));
    // Copying the bytes turns the object pointer into a function pointer without a cast. The
    // static_assert guarantees the two sizes match.
    std::memcpy(&entry, &symbol, sizeof(entry));
    {
        // The effect record does not exist yet, so callbacks made during the entry point can only
        // find this host through the thread-local.
        CurrentHostScope scope(this);
        mEffect = entry(&TestHost::Callback);
    }
    if (!mEffect)
        return fail("the entry point of " + path + " returned no effect");
    if (mEffect->magic != vst::kEffectMagic)
        return fail("the effect record of " + path + " has a bad magic number");
    if (!mEffect->dispatcher)
        return fail("the effect record of " + path + " has no dispatcher");

    {
        // Registered only after every check has passed, so a failed load leaves no registry entry.
        std::lock_guard<std::mutex> lock(RegistryMutex());
        Registry()[mEffect] = this;
    }
    // At least two channels each way, so Output(0), Output(1) and Render's stereo reads exist even
    // for a mono plug-in or one with no outputs.
    mInChannels = std::max(2, mEffect->numInputs);
    mOutChannels = std::max(2, mEffect->numOutputs);
    mInSignal.assign(mInChannels, {});
    mIn.assign(mInChannels, {});
    mInD.assign(mInChannels, {});
    mOut.assign(mOutChannels, {});
    mOutD.assign(mOutChannels, {});
    mInPtr.assign(mInChannels, nullptr);
    mInPtrD.assign(mInChannels, nullptr);
    mOutPtr.assign(mOutChannels, nullptr);
    mOutPtrD.assign(mOutChannels, nullptr);
    // Input signals start again from their first frame.
    mInPos = 0;
    return true;
}

void TestHost::Unregister()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // Erasing while iterating removes every entry that maps to this host.
    for (auto it = Registry().begin(); it != Registry().end();) {
        if (it->second == this)
            it = Registry().erase(it);
        else
            ++it;
    }
}

vst::intptr TestHost::Dispatch(vst::int32 opcode, vst::int32 index, vst::intptr value, void* ptr, float opt)
{
    // Before Load or after Close, every dispatcher call returns 0.
    if (!mEffect)
        return 0;
    CurrentHostScope scope(this);
    return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

void TestHost::Open()
{
    Dispatch(vst::kOpen);
}

void TestHost::Close()
{
    if (!mEffect)
        return;
    // kClose goes out while the host is still registered, so callbacks during close still find it.
    // Clearing mEffect afterwards makes later dispatches return 0.
    Dispatch(vst::kClose);
    Unregister();
    mEffect = nullptr;
    mResumed = false;
}

void TestHost::SetSampleRate(double rate)
{
    mSampleRate = rate;
    // Kept in the time info, so kHostGetTime reports the same rate.
    mTimeInfo.sampleRate = rate;
    Dispatch(vst::kSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void TestHost::SetBlockSize(int frames)
{
    mBlockSize = frames;
    Dispatch(vst::kSetBlockSize, 0, frames);
}

void TestHost::Resume()
{
    // A value of 1 resumes and 0 suspends. mResumed tells the destructor whether to suspend first.
    Dispatch(vst::kMainsChanged, 0, 1);
    mResumed = true;
}

void TestHost::Suspend()
{
    Dispatch(vst::kMainsChanged, 0, 0);
    mResumed = false;
}

void TestHost::StartProcess()
{
    Dispatch(vst::kStartProcess);
}
void TestHost::StopProcess()
{
    Dispatch(vst::kStopProcess);
}

int TestHost::NumParams() const
{
    // These counts read 0 when no effect is loaded.
    return mEffect ? mEffect->numParams : 0;
}
int TestHost::NumPrograms() const
{
    return mEffect ? mEffect->numPrograms : 0;
}
int TestHost::NumInputs() const
{
    return mEffect ? mEffect->numInputs : 0;
}
int TestHost::NumOutputs() const
{
    return mEffect ? mEffect->numOutputs : 0;
}
vst::int32 TestHost::Flags() const
{
    return mEffect ? mEffect->flags : 0;
}

float TestHost::GetParameter(int index)
{
    if (!mEffect || !mEffect->getParameter)
        return 0.0f;
    CurrentHostScope scope(this);
    return mEffect->getParameter(mEffect, index);
}

void TestHost::SetParameter(int index, float value)
{
    if (!mEffect || !mEffect->setParameter)
        return;
    CurrentHostScope scope(this);
    mEffect->setParameter(mEffect, index, value);
}

void TestHost::SetProgram(int program)
{
    Dispatch(vst::kSetProgram, 0, program);
}
int TestHost::GetProgram()
{
    return static_cast<int>(Dispatch(vst::kGetProgram));
}

std::string TestHost::QueryString(vst::int32 opcode, vst::int32 index, vst::intptr value)
{
    char buffer[kStringBufferSize];
    // The buffer is filled with a guard byte first, so the extent of what the plug-in wrote can be
    // measured.
    std::memset(buffer, kGuardByte, sizeof buffer);
    Dispatch(opcode, index, value, buffer);
    mLastStringExtent = 0;
    // Scans from the end. The extent is one past the last byte that differs from the guard.
    for (std::size_t i = sizeof buffer; i > 0; --i) {
        if (static_cast<unsigned char>(buffer[i - 1]) != kGuardByte) {
            mLastStringExtent = i;
            break;
        }
    }
    // An untouched buffer reads as empty.
    if (mLastStringExtent == 0)
        return {};
    // strnlen stops at the buffer's end if the plug-in left no terminator.
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

std::string TestHost::ParamName(int index)
{
    return QueryString(vst::kGetParamName, index);
}
std::string TestHost::ParamDisplay(int index)
{
    return QueryString(vst::kGetParamDisplay, index);
}
std::string TestHost::ParamLabel(int index)
{
    return QueryString(vst::kGetParamLabel, index);
}
std::string TestHost::ProgramName()
{
    return QueryString(vst::kGetProgramName, 0);
}
std::string TestHost::ProgramNameIndexed(int index, int category)
{
    return QueryString(vst::kGetProgramNameIndexed, index, category);
}
std::string TestHost::EffectName()
{
    return QueryString(vst::kGetEffectName, 0);
}
std::string TestHost::Vendor()
{
    return QueryString(vst::kGetVendorString, 0);
}
std::string TestHost::Product()
{
    return QueryString(vst::kGetProductString, 0);
}

std::optional<vst::PinProperties> TestHost::QueryPin(vst::int32 opcode, int pin)
{
    vst::PinProperties props{};
    // A zero answer means the plug-in does not describe this pin.
    if (Dispatch(opcode, pin, 0, &props) == 0)
        return std::nullopt;
    return props;
}

std::optional<vst::Rect> TestHost::EditorRect()
{
    vst::Rect* rect = nullptr;
    // The plug-in stores a pointer to its own rect in rect. The rect is copied out, and a null
    // pointer counts as no answer.
    if (Dispatch(vst::kEditGetRect, 0, 0, &rect) == 0 || !rect)
        return std::nullopt;
    return *rect;
}

bool TestHost::OpenEditor(void* parent)
{
    return Dispatch(vst::kEditOpen, 0, 0, parent) != 0;
}

void TestHost::EditorIdle()
{
    Dispatch(vst::kEditIdle);
}

void TestHost::CloseEditor()
{
    Dispatch(vst::kEditClose);
}

std::optional<vst::PinProperties> TestHost::InputProperties(int pin)
{
    return QueryPin(vst::kGetInputProperties, pin);
}
std::optional<vst::PinProperties> TestHost::OutputProperties(int pin)
{
    return QueryPin(vst::kGetOutputProperties, pin);
}

vst::intptr TestHost::CanDo(const std::string& what)
{
    // The dispatcher takes a non-const pointer, so a writable NUL-terminated copy is passed.
    std::string copy = what;
    return Dispatch(vst::kCanDo, 0, 0, copy.data());
}

std::vector<std::uint8_t> TestHost::GetChunk(bool program)
{
    void* data = nullptr;
    // Index 1 asks for a program chunk and 0 for a bank. The plug-in returns the size and points
    // data at its own memory, which is copied out at once.
    const vst::intptr size = Dispatch(vst::kGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

vst::intptr TestHost::SetChunk(const std::vector<std::uint8_t>& data, bool program)
{
    std::vector<std::uint8_t> copy = data;
    // An empty chunk passes a null pointer with size 0.
    return Dispatch(vst::kSetChunk, program ? 1 : 0, static_cast<vst::intptr>(copy.size()),
                    copy.empty() ? nullptr : copy.data());
}

vst::intptr TestHost::SendMidi(const std::vector<MidiMessage>& messages)
{
    const std::size_t n = messages.size();
    mMidiEvents.clear();
    mSysexEvents.clear();
    mSysexData.clear();
    // Reserving n slots before any push_back keeps each event's address fixed, so the pointers
    // stored in slots and in sysexDump stay valid.
    mMidiEvents.reserve(n);
    mSysexEvents.reserve(n);
    mSysexData.reserve(n);

    // Enough bytes for the header plus n slot pointers, and never less than the declared struct.
    // The list lives in a member, so it outlives this call until the next SendMidi.
    const std::size_t listBytes =
        std::max(sizeof(vst::Events), offsetof(vst::Events, events) + n * sizeof(vst::Event*));
    mEventList.assign(listBytes, 0);
    auto* list = reinterpret_cast<vst::Events*>(mEventList.data());
    list->numEvents = static_cast<vst::int32>(n);
    list->reserved = 0;
    vst::Event** slots = list->events;

    for (std::size_t i = 0; i < n; ++i) {
        const MidiMessage& m = messages[i];
        // A message starting with 0xF0 is sent whole as sysex from its own copy. Any other message
        // fills at most three MIDI bytes: extra bytes are dropped and missing ones stay zero.
        if (!m.bytes.empty() && m.bytes[0] == 0xF0) {
            mSysexData.emplace_back(m.bytes.begin(), m.bytes.end());
            vst::SysExEvent e{};
            e.type = vst::kEventSysEx;
            // byteSize is the struct's size less two 32-bit fields.
            e.byteSize = static_cast<vst::int32>(sizeof(vst::SysExEvent) - 2 * sizeof(vst::int32));
            e.deltaFrames = m.delta;
            e.dumpBytes = static_cast<vst::int32>(m.bytes.size());
            e.sysexDump = mSysexData.back().data();
            mSysexEvents.push_back(e);
            slots[i] = reinterpret_cast<vst::Event*>(&mSysexEvents.back());
        } else {
            vst::MidiEvent e{};
            e.type = vst::kEventMidi;
            e.byteSize = static_cast<vst::int32>(sizeof(vst::MidiEvent) - 2 * sizeof(vst::int32));
            e.deltaFrames = m.delta;
            for (std::size_t b = 0; b < m.bytes.size() && b < 3; ++b)
                e.midiData[b] = static_cast<char>(m.bytes[b]);
            mMidiEvents.push_back(e);
            slots[i] = reinterpret_cast<vst::Event*>(&mMidiEvents.back());
        }
    }
    return Dispatch(vst::kProcessEvents, 0, 0, list);
}

void TestHost::SetInput(int channel, std::vector<float> signal)
{
    // An out-of-range channel is ignored. Since the read position is shared, a new signal rewinds
    // every channel to frame 0.
    if (channel < 0 || channel >= static_cast<int>(mInSignal.size()))
        return;
    mInSignal[channel] = std::move(signal);
    mInPos = 0;
}

void TestHost::PrepareBuffers(int frames)
{
    // Negative frame counts are treated as zero.
    const auto count = static_cast<std::size_t>(std::max(frames, 0));
    for (int ch = 0; ch < mInChannels; ++ch) {
        mIn[ch].assign(count, 0.0f);
        mInD[ch].assign(count, 0.0);
        const std::vector<float>& signal = mInSignal[ch];
        // Past a signal's end the buffer keeps its zeros, so short signals are padded with
        // silence.
        for (std::size_t i = 0; i < count && mInPos + i < signal.size(); ++i) {
            mIn[ch][i] = signal[mInPos + i];
            mInD[ch][i] = signal[mInPos + i];
        }
        mInPtr[ch] = mIn[ch].data();
        mInPtrD[ch] = mInD[ch].data();
    }
    // The shared position advances by the full block even after every signal has run out.
    mInPos += count;
}

void TestHost::SetPaced(bool paced, int periodFrames)
{
    mPaced = paced;
    // A period of 0 makes each call its own period. Negative values are clamped to 0.
    mPeriodFrames = std::max(periodFrames, 0);
    mPeriodDone = 0;
    // The first paced call is due at once.
    mNextCall = std::chrono::steady_clock::now();
}

void TestHost::WaitForPeriod(int frames)
{
    if (!mPaced)
        return;
    // Example: a 512-frame period at 48000 Hz wakes every 10.67 ms. With 128-frame calls only the
    // first of each four waits, as mPeriodDone runs 128, 256, 384, then 512, which resets it to 0.
    const int period = mPeriodFrames > 0 ? mPeriodFrames : std::max(frames, 0);
    if (mPeriodDone == 0) {
        const auto now = std::chrono::steady_clock::now();
        // mLate delays only this wake. mNextCall advances from the scheduled time, not from the
        // late wake, so the next period stays on schedule.
        const auto wake = mNextCall + mLate;
        if (wake > now)
            std::this_thread::sleep_until(wake);
        else
            mNextCall = now; // late: the interface would have dropped the period
        mNextCall += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(period / mSampleRate));
    }
    // Cleared on every call, so a late wake set between calls applies to just one.
    mLate = std::chrono::microseconds{0};
    mPeriodDone += std::max(frames, 0);
    if (mPeriodDone >= period)
        mPeriodDone = 0;
}

void TestHost::Process(int frames)
{
    if (!mEffect || !mEffect->processReplacing || frames < 0)
        return;
    PrepareBuffers(frames);
    WaitForPeriod(frames);
    for (int ch = 0; ch < mOutChannels; ++ch) {
        // Outputs are resized and zeroed each call, so Output holds only this block, and channels
        // the plug-in leaves alone read as silence.
        mOut[ch].assign(static_cast<std::size_t>(frames), 0.0f);
        mOutPtr[ch] = mOut[ch].data();
    }
    CurrentHostScope scope(this);
    // While set, kHostGetCurrentProcessLevel answers realtime, unless the level is set to unknown
    // or offline.
    mInProcess = true;
    mEffect->processReplacing(mEffect, mInPtr.data(), mOutPtr.data(), frames);
    mInProcess = false;
}

void TestHost::ProcessDouble(int frames)
{
    if (!mEffect || !mEffect->processDoubleReplacing || frames < 0)
        return;
    PrepareBuffers(frames);
    WaitForPeriod(frames);
    for (int ch = 0; ch < mOutChannels; ++ch) {
        mOutD[ch].assign(static_cast<std::size_t>(frames), 0.0);
        mOutPtrD[ch] = mOutD[ch].data();
    }
    CurrentHostScope scope(this);
    mInProcess = true;
    mEffect->processDoubleReplacing(mEffect, mInPtrD.data(), mOutPtrD.data(), frames);
    mInProcess = false;
}

std::array<std::vector<float>, 2> TestHost::Render(int frames)
{
    std::array<std::vector<float>, 2> result;
    // A block of at least 1 keeps a zero block size from looping forever. 1000 frames with a block
    // of 256 run as calls of 256, 256, 256 and 232.
    const int block = std::max(1, mBlockSize);
    for (int done = 0; done < frames;) {
        const int n = std::min(block, frames - done);
        Process(n);
        for (int ch = 0; ch < 2; ++ch) {
            // Whichever branch runs, each channel gains n samples, so each result channel ends
            // with exactly frames samples.
            if (ch < static_cast<int>(mOut.size()) && mOut[ch].size() == static_cast<std::size_t>(n))
                result[ch].insert(result[ch].end(), mOut[ch].begin(), mOut[ch].end());
            else
                result[ch].insert(result[ch].end(), static_cast<std::size_t>(n), 0.0f);
        }
        done += n;
    }
    return result;
}

std::vector<Automation> TestHost::Automations() const
{
    // Each getter returns a copy taken under the lock, because callbacks may record from other
    // threads at the same time.
    std::lock_guard<std::mutex> lock(mRecordMutex);
    return mAutomations;
}

std::vector<int> TestHost::BeginEdits() const
{
    std::lock_guard<std::mutex> lock(mRecordMutex);
    return mBeginEdits;
}

std::vector<int> TestHost::EndEdits() const
{
    std::lock_guard<std::mutex> lock(mRecordMutex);
    return mEndEdits;
}

std::vector<ParamMessage> TestHost::ParamMessages() const
{
    std::lock_guard<std::mutex> lock(mRecordMutex);
    return mParamMessages;
}

int TestHost::UpdateDisplayCount() const
{
    std::lock_guard<std::mutex> lock(mRecordMutex);
    return mUpdateDisplayCount;
}

std::vector<SentEvent> TestHost::SentEvents() const
{
    std::lock_guard<std::mutex> lock(mRecordMutex);
    return mSentEvents;
}

int TestHost::CallCount(vst::int32 hostOpcode) const
{
    std::lock_guard<std::mutex> lock(mRecordMutex);
    const auto it = mCallCounts.find(hostOpcode);
    return it == mCallCounts.end() ? 0 : it->second;
}

vst::int32 TestHost::LastTimeRequestFlags() const
{
    std::lock_guard<std::mutex> lock(mRecordMutex);
    return mLastTimeRequestFlags;
}

void TestHost::ClearRecords()
{
    // Clears only what callbacks recorded. Settings such as the time info and can-do strings stay.
    std::lock_guard<std::mutex> lock(mRecordMutex);
    mAutomations.clear();
    mBeginEdits.clear();
    mEndEdits.clear();
    mParamMessages.clear();
    mUpdateDisplayCount = 0;
    mSentEvents.clear();
    mCallCounts.clear();
    mLastTimeRequestFlags = 0;
}

vst::intptr TestHost::Callback(vst::Effect* effect, vst::int32 opcode, vst::int32 index, vst::intptr value, void* ptr,
                               float opt)
{
    TestHost* host = nullptr;
    if (effect) {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // The registry lookup comes first. tCurrentHost covers calls made before registration,
        // such as during the entry point, or made with a null effect.
        const auto it = Registry().find(effect);
        if (it != Registry().end())
            host = it->second;
    }
    if (!host)
        host = tCurrentHost;
    // With no host found, only the version query gets an answer.
    if (!host)
        return opcode == vst::kHostVersion ? kHostVersionAnswer : 0;
    return host->HandleCallback(opcode, index, value, ptr, opt);
}

vst::intptr TestHost::HandleCallback(vst::int32 opcode, vst::int32 index, vst::intptr value, void* ptr, float opt)
{
    // The whole handler runs under the lock. Every opcode is counted, including ones answered with
    // the default 0.
    std::lock_guard<std::mutex> lock(mRecordMutex);
    ++mCallCounts[opcode];
    switch (opcode) {
    case vst::kHostAutomate:
        mAutomations.push_back({index, opt});
        mParamMessages.push_back({opcode, index, opt});
        return 0;
    case vst::kHostVersion:
        return kHostVersionAnswer;
    case vst::kHostCurrentId:
        return mCurrentId;
    case vst::kHostGetTime:
        // Like most hosts, fill every field whatever the request asks for.
        mLastTimeRequestFlags = static_cast<vst::int32>(value);
        // Returns the address of the member time info, which stays valid for the host's life.
        // mNoTimeInfo makes the answer 0.
        return mNoTimeInfo ? 0 : reinterpret_cast<vst::intptr>(&mTimeInfo);
    case vst::kHostProcessEvents: {
        const auto* list = static_cast<const vst::Events*>(ptr);
        if (!list)
            return 0;
        // Null slots are skipped. A MIDI event records all its midiData bytes, and sysex records
        // its dump when one is present.
        vst::Event* const* slots = list->events;
        for (vst::int32 i = 0; i < list->numEvents; ++i) {
            const vst::Event* e = slots[i];
            if (!e)
                continue;
            SentEvent sent;
            sent.type = e->type;
            sent.delta = e->deltaFrames;
            if (e->type == vst::kEventMidi) {
                const auto* m = reinterpret_cast<const vst::MidiEvent*>(e);
                for (char c : m->midiData)
                    sent.bytes.push_back(static_cast<std::uint8_t>(c));
            } else if (e->type == vst::kEventSysEx) {
                const auto* s = reinterpret_cast<const vst::SysExEvent*>(e);
                if (s->sysexDump && s->dumpBytes > 0)
                    sent.bytes.assign(s->sysexDump, s->sysexDump + s->dumpBytes);
            }
            mSentEvents.push_back(std::move(sent));
        }
        return 1;
    }
    case vst::kHostIOChanged:
    case vst::kHostSizeWindow:
        return 1;
    case vst::kHostGetSampleRate:
        // The rate is truncated to an integer, so 44100.5 becomes 44100.
        return static_cast<vst::intptr>(mSampleRate);
    case vst::kHostGetBlockSize:
        return mBlockSize;
    case vst::kHostGetCurrentProcessLevel:
        // Unknown and offline are reported as set. Otherwise the answer is realtime inside a
        // process call and user outside one.
        switch (mProcessLevel.load()) {
        case ProcessLevel::kUnknown:
            return vst::kProcessLevelUnknown;
        case ProcessLevel::kOffline:
            return vst::kProcessLevelOffline;
        default:
            return mInProcess ? vst::kProcessLevelRealtime : vst::kProcessLevelUser;
        }
    case vst::kHostGetVendorString:
        CopyString(ptr, mVendor, vst::kMaxVendorStringLength);
        return 1;
    case vst::kHostGetProductString:
        CopyString(ptr, mProduct, vst::kMaxProductStringLength);
        return 1;
    case vst::kHostGetVendorVersion:
        return 1;
    case vst::kHostCanDo:
        // A null string answers 0. Other strings answer 1 only if they are in mCanDo.
        return ptr && mCanDo.count(static_cast<const char*>(ptr)) ? 1 : 0;
    case vst::kHostGetLanguage:
        return 1; // English
    case vst::kHostUpdateDisplay:
        ++mUpdateDisplayCount;
        return 1;
    case vst::kHostBeginEdit:
        mBeginEdits.push_back(index);
        // Edits are kept in their own lists and also, with automation, in mParamMessages, whose
        // single order lets tests check how they interleave.
        mParamMessages.push_back({opcode, index, 0.0f});
        return 1;
    case vst::kHostEndEdit:
        mEndEdits.push_back(index);
        mParamMessages.push_back({opcode, index, 0.0f});
        return 1;
    default:
        return 0;
    }
}

} // namespace tv::test
