/*
 * Adapts the base plug-in to the VST 2 callback interface. Static entry points recover the object
 * from the effect, stop exceptions at the boundary, and route calls to Dispatch, the process paths
 * or the parameter inbox. Dispatch runs most opcodes under the plug-in mutex. Chunk, program,
 * MIDI-event and editor calls take their own locks so the audio thread waits only for the final
 * exchange. Host parameter changes made without the lock, and MIDI that arrives while the audio
 * lock is busy, are queued. They are drained by the next lock holder or the next process call.
 * Audio runs through stereo double buffers unless the host's double buffers can be handed straight
 * to the engine.
 */
#include "framework/IPlugVST.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include <xmmintrin.h>

#include "platform/RealTimeThread.h"
#include "platform/Text.h"

namespace {

// Caps the staging buffers at 65536 frames; longer host blocks are processed in chunks of this
// size.
constexpr int kMaxBufferFrames = 1 << 16;
// Far above any audio interface's rate; a larger one would size delay lines
// of gigabytes. Refused like a non-finite rate.
constexpr double kMaxSampleRate = 1e6;
// NaN fails both comparisons, so a non-finite or non-positive rate is refused along with one that
// is too large.
bool UsableSampleRate(double sr)
{
    return sr > 0.0 && sr <= kMaxSampleRate;
}

// Flush-to-zero and denormals-are-zero for the length of a process call, the
// host's own setting restored after it: decaying filters and envelopes never
// reach the slow denormal range, and none reaches the host.
class DenormalsOff {
public:
    DenormalsOff() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero); }
    // Restores the whole saved control register, not just the two bits that were set.
    ~DenormalsOff() { _mm_setcsr(mSaved); }
    DenormalsOff(const DenormalsOff&) = delete;
    DenormalsOff& operator=(const DenormalsOff&) = delete;

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned mSaved;
};

int VendorVersionDecimal(int packed)
{
    // Example: packed 0x010203 gives 1*10000 + 2*100 + 3 = 10203.
    return ((packed >> 16) & 0xFF) * 10000 + ((packed >> 8) & 0xFF) * 100 + (packed & 0xFF);
}

} // namespace

IPlugVST::IPlugVST(vst::HostCallback host, const PluginIdentity& id)
    : IPlugBase(id), mHost(host), mParamInbox(id.nParams)
{
    // The next thread to take the mutex runs TakeHostParams on this object. That is how values
    // VSTSetParameter posts without the lock get applied.
    mMutex.SetArrivalWork(&IPlugVST::TakeHostParams, this);
    mEffect.magic = vst::kEffectMagic;
    mEffect.dispatcher = &IPlugVST::VSTDispatcher;
    mEffect.processAccumulating = &IPlugVST::VSTProcessAccumulating;
    mEffect.setParameter = &IPlugVST::VSTSetParameter;
    mEffect.getParameter = &IPlugVST::VSTGetParameter;
    mEffect.processReplacing = &IPlugVST::VSTProcessReplacing;
    mEffect.processDoubleReplacing = &IPlugVST::VSTProcessDoubleReplacing;
    mEffect.numPrograms = id.nPresets;
    mEffect.numParams = id.nParams;
    mEffect.numInputs = id.maxInputs;
    mEffect.numOutputs = id.maxOutputs;
    mEffect.flags = vst::kFlagCanReplacing | vst::kFlagCanDoubleReplacing;
    if (id.programsAsChunks)
        mEffect.flags |= vst::kFlagProgramChunks;
    if (id.isSynth)
        mEffect.flags |= vst::kFlagIsSynth;
    mEffect.ioRatio = 1.0f;
    // The static entry points find the plug-in through this field.
    mEffect.object = this;
    mEffect.uniqueId = id.uniqueId;
    mEffect.version = VendorVersionDecimal(id.vendorVersion); // hosts show it as the version
    // Gives the staging buffers a size before the host reports a block size.
    AllocateBuffers(1024);
}

IPlugVST::~IPlugVST()
{
    // Stops inbox draining before the object goes, then clears the effect's object pointer so it
    // no longer points at a destroyed plug-in.
    StopTakingHostParams();
    mEffect.object = nullptr;
}

void IPlugVST::HostHasEffect()
{
    // The acquire load is a fast path for later calls; the exchange lets exactly one caller go on
    // to send a display update that was deferred before the host held the effect.
    if (mHostHasEffect.load(std::memory_order_acquire) || mHostHasEffect.exchange(true, std::memory_order_acq_rel))
        return;
    if (mDisplayUpdatePending) {
        mDisplayUpdatePending = false;
        HostCall(vst::kHostUpdateDisplay);
    }
}

void IPlugVST::SetHasEditor(int width, int height)
{
    mEditorWidth = width;
    mEditorHeight = height;
    mEffect.flags |= vst::kFlagHasEditor;
}

void IPlugVST::AttachEditor(IPlugEditor* editor)
{
    mEditor = editor;
    if (editor) {
        SetHasEditor(editor->Width(), editor->Height());
    } else {
        mEditorWidth = mEditorHeight = 0;
        // Without an editor, the size and the editor flag are cleared, so GetEditorRect reports no
        // editor.
        mEffect.flags &= ~vst::kFlagHasEditor;
    }
}

void IPlugVST::SetParameterInEditorFromHost(int paramIdx, double normalized)
{
    if (mEditor)
        mEditor->SetParameterFromPlug(paramIdx, normalized);
}

bool IPlugVST::OpenEditorWindow(void* parent)
{
    // A null parent or a missing editor fails without calling the editor.
    return mEditor && parent && mEditor->OpenWindow(parent);
}

void IPlugVST::CloseEditorWindow()
{
    if (mEditor)
        mEditor->CloseWindow();
}

void IPlugVST::EditorIdle()
{
    if (mEditor)
        mEditor->Idle();
}

bool IPlugVST::GetEditorRect(vst::Rect* r) const
{
    if (!(mEffect.flags & vst::kFlagHasEditor))
        return false;
    r->top = 0;
    r->left = 0;
    // The editor size is narrowed to 16 bits for the host's rectangle.
    r->bottom = static_cast<std::int16_t>(mEditorHeight);
    r->right = static_cast<std::int16_t>(mEditorWidth);
    return true;
}

vst::intptr IPlugVST::HostCall(vst::int32 opcode, vst::int32 idx, vst::intptr value, void* ptr, float opt)
{
    // Without a host callback, every host call answers 0.
    if (!mHost)
        return 0;
    return mHost(&mEffect, opcode, idx, value, ptr, opt);
}

void IPlugVST::InformHostOfParamChange(int paramIdx, double normalized)
{
    // Automation raised before the host has the effect is not sent: the host
    // reads every parameter when it takes the effect.
    if (!mHostHasEffect || paramIdx < 0 || paramIdx >= NParams())
        return;
    HostCall(vst::kHostAutomate, paramIdx, 0, nullptr, static_cast<float>(normalized));
}

void IPlugVST::BeginInformHostOfParamChange(int paramIdx)
{
    // Begin and end are sent only for host parameters, and only once the host holds the effect.
    if (mHostHasEffect && paramIdx >= 0 && paramIdx < NParams())
        HostCall(vst::kHostBeginEdit, paramIdx);
}

void IPlugVST::EndInformHostOfParamChange(int paramIdx)
{
    if (mHostHasEffect && paramIdx >= 0 && paramIdx < NParams())
        HostCall(vst::kHostEndEdit, paramIdx);
}

void IPlugVST::InformHostOfProgramChange()
{
    if (!mHostHasEffect) {
        // Held back until the host has the effect; HostHasEffect sends it then.
        mDisplayUpdatePending = true;
        return;
    }
    HostCall(vst::kHostUpdateDisplay);
}

bool IPlugVST::SendMidiMsg(const MidiMessage& msg)
{
    if (!mHostHasEffect)
        return false;
    // A one-event list built on the stack, so the host must take the event during the call.
    vst::MidiEvent ev{};
    ev.type = vst::kEventMidi;
    ev.byteSize = sizeof(vst::MidiEvent);
    ev.deltaFrames = msg.offset;
    ev.midiData[0] = static_cast<char>(msg.status);
    ev.midiData[1] = static_cast<char>(msg.data1);
    ev.midiData[2] = static_cast<char>(msg.data2);
    vst::Events events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<vst::Event*>(&ev);
    return HostCall(vst::kHostProcessEvents, 0, 0, &events) != 0;
}

int IPlugVST::HostProcessLevel()
{
    return static_cast<int>(HostCall(vst::kHostGetCurrentProcessLevel));
}

bool IPlugVST::GetTime(ITimeInfo* info)
{
    const vst::int32 wanted =
        vst::kPpqPosValid | vst::kTempoValid | vst::kBarsValid | vst::kCyclePosValid | vst::kTimeSigValid;
    auto* ti = reinterpret_cast<vst::TimeInfo*>(HostCall(vst::kHostGetTime, 0, wanted));
    // Fails when the host returns nothing or none of the requested fields is valid.
    if (!ti || !(ti->flags & wanted))
        return false;
    info->samplePos = ti->samplePos;
    info->transportIsRunning = (ti->flags & vst::kTransportPlaying) != 0;
    // Each field is overwritten only when its flag is set and its value is usable, so the defaults
    // (positions -1, tempo 120, 4/4) remain otherwise. The sample position is copied in every
    // case.
    if ((ti->flags & vst::kPpqPosValid) && ti->ppqPos >= 0.0)
        info->ppqPos = ti->ppqPos;
    if ((ti->flags & vst::kTempoValid) && ti->tempo > 0.0)
        info->tempo = ti->tempo;
    if (ti->flags & vst::kBarsValid)
        info->lastBar = ti->barStartPos;
    if (ti->flags & vst::kCyclePosValid) {
        info->cycleStart = ti->cycleStartPos;
        info->cycleEnd = ti->cycleEndPos;
    }
    if ((ti->flags & vst::kTimeSigValid) && ti->timeSigNumerator > 0 && ti->timeSigDenominator > 0) {
        info->numerator = ti->timeSigNumerator;
        info->denominator = ti->timeSigDenominator;
    }
    return true;
}

const char* IPlugVST::GetHostVendor()
{
    // Chunk loads ask it outside the plug-in lock, on any host thread.
    std::lock_guard<std::mutex> hold(mHostVendorMutex);
    // Asked once the host holds the effect, then cached. Earlier calls return the empty cache and
    // ask again later. The last byte is forced to zero in case the host fills the whole buffer.
    if (!mHostVendorKnown && mHostHasEffect) {
        char buf[256] = {};
        HostCall(vst::kHostGetVendorString, 0, 0, buf);
        buf[sizeof(buf) - 1] = '\0';
        mHostVendor = buf;
        mHostVendorKnown = true;
    }
    return mHostVendor.c_str();
}

void IPlugVST::AllocateBuffers(int frames)
{
    // Buffers only grow. After 1024 frames, a request for 512 keeps 1024, and requests are clamped
    // to 1..65536 before the check.
    frames = std::clamp(frames, 1, kMaxBufferFrames);
    if (frames <= mBufFrames)
        return;
    for (int c = 0; c < 2; ++c) {
        mBufIn[c].assign(static_cast<std::size_t>(frames), 0.0);
        mBufOut[c].assign(static_cast<std::size_t>(frames), 0.0);
    }
    mZeroIn.assign(static_cast<std::size_t>(frames), 0.0);
    mBufFrames = frames;
}

void IPlugVST::SetSampleRate(double sr)
{
    // A refused rate changes nothing and does not reset the engine.
    if (!UsableSampleRate(sr))
        return;
    SetSampleRateFromHost(sr);
    Reset();
}

void IPlugVST::SetBlockSize(int bs)
{
    // Hosts send it again on every resume: the size set last changes nothing.
    if (bs <= 0 || (bs == GetBlockSize() && mBlockSizeSet))
        return;
    // The flag makes the first request apply even when it equals the 1024 the block size starts
    // at.
    mBlockSizeSet = true;
    SetBlockSizeFromHost(bs);
    AllocateBuffers(bs);
    Reset();
}

// Runs the engine through the double buffers, in chunks of at most the
// buffer length; unconnected inputs read silence.
template <typename T>
void IPlugVST::ProcessStaged(T** inputs, T** outputs, int frames, bool accumulate)
{
    int done = 0;
    while (done < frames) {
        // Example: 100000 frames with a 65536-frame buffer run as 65536 then 34464.
        const int n = std::min(frames - done, mBufFrames);
        double* in[2];
        double* out[2] = {mBufOut[0].data(), mBufOut[1].data()};
        for (int c = 0; c < 2; ++c) {
            // The engine always gets two inputs. Channels the host does not connect, or that lie
            // past numInputs, read the shared zero buffer.
            const T* src = (inputs && c < mEffect.numInputs) ? inputs[c] : nullptr;
            if (src) {
                for (int i = 0; i < n; ++i)
                    mBufIn[c][i] = src[done + i];
                in[c] = mBufIn[c].data();
            } else {
                in[c] = mZeroIn.data();
            }
        }
        ProcessBlock(in, out, n);
        for (int c = 0; c < 2; ++c) {
            // Outputs past numOutputs, or null ones, are computed but not written.
            T* dst = (outputs && c < mEffect.numOutputs) ? outputs[c] : nullptr;
            if (!dst)
                continue;
            // An accumulating call adds to the host's buffer instead of replacing it.
            if (accumulate)
                for (int i = 0; i < n; ++i)
                    dst[done + i] += static_cast<T>(out[c][i]);
            else
                for (int i = 0; i < n; ++i)
                    dst[done + i] = static_cast<T>(out[c][i]);
        }
        done += n;
    }
}

void IPlugVST::ProcessFloat(float** inputs, float** outputs, int frames, bool accumulate)
{
    const platform::RealTimeScope realTime;
    // The audio lock waits only up to a bound derived from the frame count and sample rate, and
    // nothing touches the engine unless it is held.
    const IAudioLock lock(mMutex, AudioLockBound(frames, GetSampleRate()));
    if (!lock.Held()) {
        SilenceOutputs(outputs, frames, accumulate); // the engine stands still for this call
        return;
    }
    const DenormalsOff noDenormals;
    // Events queued while the lock was busy reach the engine before this block's audio.
    DrainInbox();
    ProcessStaged(inputs, outputs, frames, accumulate);
}

void IPlugVST::ProcessDouble(double** inputs, double** outputs, int frames)
{
    const platform::RealTimeScope realTime;
    const IAudioLock lock(mMutex, AudioLockBound(frames, GetSampleRate()));
    if (!lock.Held()) {
        SilenceOutputs(outputs, frames, false);
        return;
    }
    const DenormalsOff noDenormals;
    DrainInbox();
    // When the host gives two double inputs and two double outputs and the plug-in declares at
    // least two of each, its buffers go straight to the engine without copying or chunking.
    const bool direct = inputs && outputs && inputs[0] && inputs[1] && outputs[0] && outputs[1] &&
                        mEffect.numInputs >= 2 && mEffect.numOutputs >= 2;
    if (direct)
        ProcessBlock(inputs, outputs, frames);
    else
        ProcessStaged(inputs, outputs, frames, false);
}

void IPlugVST::ProcessVstEvents(const vst::Events* events)
{
    if (!events)
        return;
    const platform::RealTimeScope realTime;
    // Bounded by the block size, because this call carries no frame count.
    const IAudioLock lock(mMutex, AudioLockBound(GetBlockSize(), GetSampleRate()));
    if (lock.Held())
        DrainInbox();
    // The host's list runs past the two entries the structure declares.
    const vst::Event* const* list = events->events;
    for (int i = 0; i < events->numEvents; ++i) {
        const vst::Event* ev = list[i];
        // Only MIDI events are taken; any other event type is skipped.
        if (!ev || ev->type != vst::kEventMidi)
            continue;
        const auto* me = reinterpret_cast<const vst::MidiEvent*>(ev);
        MidiMessage msg;
        msg.offset = me->deltaFrames;
        msg.status = static_cast<std::uint8_t>(me->midiData[0]);
        msg.data1 = static_cast<std::uint8_t>(me->midiData[1]);
        msg.data2 = static_cast<std::uint8_t>(me->midiData[2]);
        // With the lock, events go straight to the engine; without it, they wait in the inbox for
        // the next process call.
        if (lock.Held())
            ProcessMidiMsg(msg);
        else
            PostToInbox(msg);
    }
}

void IPlugVST::PostToInbox(const MidiMessage& msg)
{
    // The flag keeps pushes from different threads from interleaving; a second pusher yields until
    // the first is done.
    while (mInboxPushing.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    MidiMessage m = msg;
    mInbox.Push(std::move(m)); // a full inbox drops the newest, like a full queue
    mInboxPushing.clear(std::memory_order_release);
}

void IPlugVST::DrainInbox()
{
    MidiMessage msg;
    // Called only with the lock held, from the process and event paths.
    while (mInbox.Pop(msg))
        ProcessMidiMsg(msg);
}

bool IPlugVST::FillPinProperties(vst::PinProperties* props, int ch, bool input)
{
    const int count = input ? mEffect.numInputs : mEffect.numOutputs;
    if (!props || ch < 0 || ch >= count)
        return false;
    std::memset(props, 0, sizeof(*props));
    const char* label = input ? GetInputLabel(ch) : GetOutputLabel(ch);
    text::CopyString(props->label, label, sizeof(props->label));
    text::CopyString(props->shortLabel, label, sizeof(props->shortLabel));
    props->flags = vst::kPinIsActive;
    // Pins are flagged stereo only when there are exactly two of that direction.
    if (count == 2)
        props->flags |= vst::kPinIsStereo;
    return true;
}

vst::intptr IPlugVST::VSTDispatcher(vst::Effect* e, vst::int32 opcode, vst::int32 idx, vst::intptr value, void* ptr,
                                    float opt)
{
    IPlugVST* plug = FromEffect(e);
    if (!plug)
        return 0;
    // Closing skips both the lock and HostHasEffect. The delete's exceptions are swallowed and the
    // call still reports success.
    if (opcode == vst::kClose) {
        // The lock is not held for closing: the object goes away here.
        try {
            delete plug;
        } catch (...) {
        }
        return 1;
    }
    // No exception crosses into the host: a call that throws is a failed call.
    try {
        // Every call after close-handling marks the effect as held, so automation and display
        // updates start on the host's first call.
        plug->HostHasEffect();
        // Loading and saving chunks and programs prepare and serialise outside
        // the lock and take it only to exchange the result, so the audio
        // thread waits for the swap alone; the MIDI event call takes the
        // audio thread's lock (PluginLock.h). The editor's window work runs
        // without it too, as
        // window messages do: it takes the lock for painting, input and the
        // idle step itself, so an open menu never holds up the audio thread.
        const bool editorCall =
            plug->mEditor && (opcode == vst::kEditOpen || opcode == vst::kEditClose || opcode == vst::kEditIdle);
        const bool takesItsOwnLock = opcode == vst::kSetChunk || opcode == vst::kGetChunk ||
                                     opcode == vst::kSetProgram || opcode == vst::kSetProgramName ||
                                     opcode == vst::kProcessEvents;
        // These opcodes reach Dispatch without the mutex, because the code they run takes it
        // itself.
        if (takesItsOwnLock || editorCall)
            return plug->Dispatch(opcode, idx, value, ptr, opt);
        // Slow rate work runs before the lock, and only for a rate SetSampleRate will accept.
        if (opcode == vst::kSetSampleRate && UsableSampleRate(opt))
            plug->PrepareForRate(opt);
        vst::intptr result;
        {
            // The engine's own work: every module given the rate again,
            // every parameter sent to the voices.
            const bool longHold =
                opcode == vst::kSetSampleRate || opcode == vst::kSetBlockSize || opcode == vst::kMainsChanged;
            // Rate, block-size and activation changes redo the engine's setup, so they hold the
            // lock as a long hold.
            IMutexLock lock(plug->mMutex, longHold ? IMutexLock::kLong : IMutexLock::kShort);
            result = plug->Dispatch(opcode, idx, value, ptr, opt);
        }
        // Runs after the lock is released, for every rate request.
        if (opcode == vst::kSetSampleRate)
            plug->FinishRateChange();
        return result;
    } catch (...) {
        return 0;
    }
}

vst::intptr IPlugVST::Dispatch(vst::int32 opcode, vst::int32 idx, vst::intptr value, void* ptr, float opt)
{
    // Copies into the host's buffer cut to size bytes. With no buffer it answers 0, otherwise 1.
    auto copyOut = [ptr](const char* s, int size) -> vst::intptr {
        if (!ptr)
            return 0;
        text::CopyString(static_cast<char*>(ptr), s, static_cast<std::size_t>(size));
        return 1;
    };

    switch (opcode) {
    case vst::kOpen:
        return 0;
    case vst::kSetProgram:
        if (value >= 0 && value < NPresets()) {
            // The live state is saved into the program being left before the new one is applied,
            // so edits survive a program change.
            ModifyCurrentPreset(nullptr);
            ApplyPreset(static_cast<int>(value));
        }
        return 0;
    case vst::kGetProgram:
        return GetCurrentPresetIdx();
    case vst::kSetProgramName:
        if (ptr) {
            char name[PresetSlot::kNameLength];
            // Hosts pass short names; never read past a sane bound (a letter
            // the bound cuts is dropped where the name is stored).
            std::size_t n = 0;
            const char* s = static_cast<const char*>(ptr);
            // Reads at most 255 bytes of the host's name, stopping at its terminator.
            while (n + 1 < sizeof(name) && s[n])
                ++n;
            std::memcpy(name, s, n);
            name[n] = '\0';
            ModifyCurrentPreset(name);
            IMutexLock lock(mMutex);
            // The notification runs under the lock; the rename before it locks for itself.
            PresetsChangedByHost();
        }
        return 0;
    case vst::kGetProgramName:
        return copyOut(GetPresetName(GetCurrentPresetIdx()), vst::kMaxProgramNameLength);
    case vst::kGetProgramNameIndexed:
        if (idx < 0 || idx >= NPresets())
            return 0;
        return copyOut(GetPresetName(idx), vst::kMaxProgramNameLength);
    case vst::kGetParamLabel:
        if (IParameter* p = GetParam(idx))
            return copyOut(p->ParamLabelText(), vst::kMaxLabelLength);
        return 0;
    case vst::kGetParamDisplay:
        if (IParameter* p = GetParam(idx)) {
            char buf[IParameter::kDisplayBufferLength] = {};
            // The text is written into a full display buffer and then cut to the host's parameter
            // string length.
            p->ParamDisplayText(p->Value(), false, buf, true);
            return copyOut(buf, vst::kMaxParamStringLength);
        }
        return 0;
    case vst::kGetParamName:
        if (IParameter* p = GetParam(idx))
            return copyOut(p->GetNameForHost(), vst::kMaxParamStringLength);
        return 0;
    case vst::kSetSampleRate:
        SetSampleRate(opt);
        return 0;
    case vst::kSetBlockSize:
        SetBlockSize(static_cast<int>(value));
        return 0;
    case vst::kMainsChanged:
        OnActivate(value != 0);
        // Turning off also resets the engine.
        if (!value)
            Reset();
        return 0;
    case vst::kEditGetRect: {
        // The host receives a pointer, so the rectangle must outlive the call; each thread has its
        // own.
        static thread_local vst::Rect rect;
        if (!ptr || !GetEditorRect(&rect))
            return 0;
        *static_cast<vst::Rect**>(ptr) = &rect;
        return 1;
    }
    case vst::kEditOpen:
        return OpenEditorWindow(ptr) ? 1 : 0;
    case vst::kEditClose:
        CloseEditorWindow();
        return 0;
    case vst::kEditIdle:
        EditorIdle();
        return 0;
    case vst::kGetChunk: {
        if (!ptr)
            return 0;
        StateChunk out;
        out.PutChunkHeader();
        bool ok;
        // idx 0 asks for the bank: the current program first takes the live state, then every
        // program is written. Otherwise the chunk is the live state followed by the current
        // program's name.
        if (idx == 0) {
            ModifyCurrentPreset(nullptr);
            ok = SerializePresets(out);
        } else {
            CurrentProgram current;
            ok = SerializeCurrentProgram(out, current);
            out.PutString(current.name);
        }
        if (!ok || out.Empty())
            return 0;
        // The result is kept in mChunkOut because the host reads the bytes after this call
        // returns; they stay valid until the next get. The mutex guards the swap between threads.
        // Because hold is destroyed before out, the previous chunk is freed after the mutex is
        // released.
        std::lock_guard<std::mutex> hold(mChunkOutMutex);
        std::swap(mChunkOut, out);
        *static_cast<void**>(ptr) = mChunkOut.GetBytes();
        return mChunkOut.Size();
    }
    case vst::kSetChunk: {
        // Only sizes from 1 up to the int maximum are accepted.
        if (!ptr || value <= 0 || value > 0x7FFFFFFF)
            return 0;
        StateChunk in;
        in.Assign(ptr, static_cast<int>(value));
        const bool isBank = idx == 0;
        // Some hosts hand a bank where a program was asked for: under their
        // vendor string a program chunk that cannot be read is read again as
        // a bank, and a bank is taken only when it reads whole, to the
        // chunk's last byte (a program's bytes may pass for a short bank).
        const bool bankQuirk = std::strcmp(GetHostVendor(), "Native Instruments") == 0;
        int pos = 0;
        // Read as a bank only when idx is 0 and the header version exceeds 0xFFFF; otherwise the
        // header is read again from 0 and the chunk is treated as a program.
        if (isBank && in.GetChunkHeaderVersion(&pos) > 0xFFFF) {
            pos = UnserializePresets(in, pos, bankQuirk);
        } else {
            pos = 0;
            in.GetChunkHeaderVersion(&pos);
            // A program chunk is its state and, when anything follows, the
            // program's name ending the chunk. Anything else is refused
            // before the engine changes.
            StateChunk scratch;
            // Parses the state into scratch first, so a malformed chunk is refused without
            // touching the engine.
            const int stateEnd = ReadStoredState(in, pos, scratch);
            std::string name;
            // Bytes left after the state are taken as the program's name.
            const bool named = stateEnd >= 0 && stateEnd < in.Size();
            const int end = named ? in.GetString(&name, stateEnd, PresetSlot::kNameLength - 1) : stateEnd;
            // The state, plus the name if any, must end exactly at the chunk's last byte.
            if (end < 0 || end != in.Size()) {
                pos = -1;
            } else {
                pos = UnserializeState(in, pos);
                if (pos >= 0) {
                    pos = end;
                    // Once the state is live, it is stored in the current program, renamed when
                    // the chunk carried a name.
                    ModifyCurrentPreset(named ? name.c_str() : nullptr);
                }
            }
            int bankPos = 0;
            // Under the vendor string above, a program chunk that failed is tried once more as a
            // bank, which must then read to the last byte.
            if (bankQuirk && pos != in.Size() && in.GetChunkHeaderVersion(&bankPos) >= 0x10000)
                pos = UnserializePresets(in, bankPos, true);
        }
        if (pos < 0)
            return 0;
        // Controls are redrawn only after a chunk has been taken.
        RedrawParamControls();
        return 1;
    }
    case vst::kProcessEvents:
        ProcessVstEvents(static_cast<const vst::Events*>(ptr));
        return 1;
    case vst::kCanBeAutomated:
        // Only host parameters can be automated.
        return (idx >= 0 && idx < NParams()) ? 1 : 0;
    case vst::kGetInputProperties:
        return FillPinProperties(static_cast<vst::PinProperties*>(ptr), idx, true) ? 1 : 0;
    case vst::kGetOutputProperties:
        return FillPinProperties(static_cast<vst::PinProperties*>(ptr), idx, false) ? 1 : 0;
    case vst::kGetPlugCategory:
        return IsSynth() ? vst::kCategorySynth : vst::kCategoryEffect;
    case vst::kSetSpeakerArrangement:
        return 1;
    case vst::kGetEffectName:
        return copyOut(Identity().effectName, vst::kMaxEffectNameLength);
    case vst::kGetVendorString:
        return copyOut(Identity().vendorName, vst::kMaxVendorStringLength);
    case vst::kGetProductString:
        // An empty or missing product name answers 0 rather than copying an empty string.
        if (!Identity().productName || !Identity().productName[0])
            return 0;
        return copyOut(Identity().productName, vst::kMaxProductStringLength);
    case vst::kGetVendorVersion:
        return VendorVersionDecimal(Identity().vendorVersion);
    case vst::kCanDo: {
        const char* s = static_cast<const char*>(ptr);
        if (!s)
            return 0;
        static const char* const kYes[] = {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
                                           "sendVstEvents", "sendVstMidiEvent"};
        for (const char* y : kYes)
            if (std::strcmp(s, y) == 0)
                return 1;
        return 0;
    }
    case vst::kGetTailSize:
        return 0;
    case vst::kGetVstVersion:
        return vst::kVersion2400;
    case vst::kSetProcessPrecision:
        // Accepted for either precision, since both float and double process paths exist.
        return 1;
    default:
        return 0;
    }
}

// The process entry points answer a throwing call with silence.
template <typename T>
void IPlugVST::SilenceOutputs(T** outputs, int frames, bool accumulate)
{
    // An accumulating call, or one with no output list, gets nothing written.
    if (accumulate || !outputs)
        return;
    for (int c = 0; c < mEffect.numOutputs; ++c)
        if (outputs[c])
            std::fill(outputs[c], outputs[c] + frames, T(0));
}

void IPlugVST::VSTProcessReplacing(vst::Effect* e, float** inputs, float** outputs, vst::int32 frames)
{
    IPlugVST* plug = FromEffect(e);
    // Empty or negative blocks return before any lock or processing.
    if (!plug || frames <= 0)
        return;
    try {
        plug->ProcessFloat(inputs, outputs, frames, false);
    } catch (...) {
        plug->SilenceOutputs(outputs, frames, false);
    }
}

void IPlugVST::VSTProcessAccumulating(vst::Effect* e, float** inputs, float** outputs, vst::int32 frames)
{
    IPlugVST* plug = FromEffect(e);
    if (!plug || frames <= 0)
        return;
    try {
        plug->ProcessFloat(inputs, outputs, frames, true);
    } catch (...) {
    }
}

void IPlugVST::VSTProcessDoubleReplacing(vst::Effect* e, double** inputs, double** outputs, vst::int32 frames)
{
    IPlugVST* plug = FromEffect(e);
    if (!plug || frames <= 0)
        return;
    try {
        plug->ProcessDouble(inputs, outputs, frames);
    } catch (...) {
        plug->SilenceOutputs(outputs, frames, false);
    }
}

void IPlugVST::VSTSetParameter(vst::Effect* e, vst::int32 idx, float value)
{
    IPlugVST* plug = FromEffect(e);
    if (!plug)
        return;
    // Posted without the lock: the next holder (the audio thread at its next
    // call, or any thread before it reads or changes the engine) applies it.
    // A thread already holding the lock applies it in its place.
    if (!plug->mMutex.OwnedHere()) {
        plug->mParamInbox.Post(idx, value);
        return;
    }
    // The caller may be the host's audio thread, so the change runs in real-time mode.
    const platform::RealTimeScope mayBeAudio;
    plug->SetParamFromHost(idx, value);
}

void IPlugVST::TakeHostParams(void* object)
{
    auto* plug = static_cast<IPlugVST*>(object);
    // Hosts automate from their audio thread too, and whoever holds the lock
    // holds up that thread: the changes take what is at hand, never a file.
    const platform::RealTimeScope mayBeAudio;
    // Applies every posted value through SetParamFromHost.
    plug->mParamInbox.Take([plug](int idx, float value) { plug->SetParamFromHost(idx, value); });
}

void IPlugVST::SetParamFromHost(int idx, float value)
{
    try {
        IParameter* p = GetParam(idx);
        if (!p)
            return;
        p->SetParamNormalized(value);
        // The editor gets the value recomputed from the stored plain value. For an enum of 4
        // entries, host 0.4 gives 1.2, rounded to 1, so the editor sees 1/3.
        SetParameterInEditorFromHost(idx, p->GetNormalized());
        OnParamChange(idx);
    } catch (...) {
    }
}

float IPlugVST::VSTGetParameter(vst::Effect* e, vst::int32 idx)
{
    IPlugVST* plug = FromEffect(e);
    if (!plug)
        return 0.0f;
    try {
        // Taking the mutex runs the arrival work first, so values posted earlier are applied
        // before the value is read back.
        IMutexLock lock(plug->mMutex);
        IParameter* p = plug->GetParam(idx);
        return p ? static_cast<float>(p->GetNormalized()) : 0.0f;
    } catch (...) {
        return 0.0f;
    }
}
