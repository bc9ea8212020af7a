// The VST 2.4 wrapper: the effect record, the dispatcher, parameter and
// process entry points, and the host callback.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "framework/IPlugBase.h"
#include "framework/ParamInbox.h"
#include "framework/SpscRing.h"
#include "framework/vst/VstAbi.h"

class IPlugVST : public IPlugBase {
public:
    IPlugVST(vst::HostCallback host, const PluginIdentity& id);
    ~IPlugVST() override;

    vst::Effect* GetEffect() { return &mEffect; }
    static IPlugVST* FromEffect(vst::Effect* e) { return e ? static_cast<IPlugVST*>(e->object) : nullptr; }

    // Called by the entry point once the host has the effect record; host
    // notifications raised before that are held back until then.
    void HostHasEffect();

    void InformHostOfParamChange(int paramIdx, double normalized) override;
    void InformHostOfProgramChange() override;
    bool SendMidiMsg(const MidiMessage& msg) override;
    bool GetTime(ITimeInfo* info) override;
    int HostProcessLevel() override;
    const char* GetHostVendor() override;
    void BeginInformHostOfParamChange(int paramIdx) override;
    void EndInformHostOfParamChange(int paramIdx) override;

    bool IsSynth() const { return (mEffect.flags & vst::kFlagIsSynth) != 0; }
    void SetHasEditor(int width, int height);
    // The editor the hooks below drive (not owned). Attaching one reports the
    // editor flag and its size to the host; null takes both back.
    void AttachEditor(IPlugEditor* editor);
    // Answers the editor's size query; false when there is no editor.
    bool GetEditorRect(vst::Rect* r) const;

protected:
    // The host's parameter changes are taken by whoever takes the lock next
    // (ParamInbox); a plug-in stops that first thing in its destructor, while
    // its change handler still works.
    void StopTakingHostParams() { mMutex.StopArrivalWork(); }
    // Editor hooks for the wrapper; they drive the attached editor, if any.
    virtual void SetParameterInEditorFromHost(int paramIdx, double normalized);
    virtual bool OpenEditorWindow(void* parent);
    virtual void CloseEditorWindow();
    virtual void EditorIdle();

private:
    static vst::intptr VSTDispatcher(vst::Effect* e, vst::int32 opcode, vst::int32 idx, vst::intptr value, void* ptr,
                                     float opt);
    static void VSTProcessReplacing(vst::Effect* e, float** inputs, float** outputs, vst::int32 frames);
    static void VSTProcessAccumulating(vst::Effect* e, float** inputs, float** outputs, vst::int32 frames);
    static void VSTProcessDoubleReplacing(vst::Effect* e, double** inputs, double** outputs, vst::int32 frames);
    static void VSTSetParameter(vst::Effect* e, vst::int32 idx, float value);
    static float VSTGetParameter(vst::Effect* e, vst::int32 idx);

    vst::intptr Dispatch(vst::int32 opcode, vst::int32 idx, vst::intptr value, void* ptr, float opt);
    vst::intptr HostCall(vst::int32 opcode, vst::int32 idx = 0, vst::intptr value = 0, void* ptr = nullptr,
                         float opt = 0.0f);
    void SetSampleRate(double sr);
    void SetBlockSize(int bs);
    void AllocateBuffers(int frames);
    template <typename T>
    void ProcessStaged(T** inputs, T** outputs, int frames, bool accumulate);
    void ProcessFloat(float** inputs, float** outputs, int frames, bool accumulate);
    void ProcessDouble(double** inputs, double** outputs, int frames);
    bool FillPinProperties(vst::PinProperties* props, int ch, bool input);
    // The host's MIDI events: run at once when the lock can be had within
    // the audio thread's bound, else kept in the inbox for the next process
    // call.
    void ProcessVstEvents(const vst::Events* events);
    void PostToInbox(const MidiMessage& msg);
    // Under the lock: the host's parameter changes posted since the last take.
    static void TakeHostParams(void* plug);
    void SetParamFromHost(int paramIdx, float value);
    // Under the lock: runs the events the inbox kept, in order.
    void DrainInbox();
    template <typename T>
    void SilenceOutputs(T** outputs, int frames, bool accumulate);

    vst::Effect mEffect{};
    vst::HostCallback mHost = nullptr;
    std::atomic<bool> mHostHasEffect{false};
    bool mDisplayUpdatePending = false;
    IPlugEditor* mEditor = nullptr;
    int mEditorWidth = 0;
    int mEditorHeight = 0;
    std::string mHostVendor; // asked once, then never changed
    bool mHostVendorKnown = false;
    std::mutex mHostVendorMutex;
    StateChunk mChunkOut; // the last chunk handed to the host
    std::mutex mChunkOutMutex;
    ParamInbox mParamInbox;
    SpscRing<MidiMessage, 1024> mInbox;
    std::atomic_flag mInboxPushing = ATOMIC_FLAG_INIT; // one producer at a time
    // Double buffers for the single-precision path, sized by the block size.
    std::vector<double> mBufIn[2];
    std::vector<double> mBufOut[2];
    std::vector<double> mZeroIn;
    int mBufFrames = 0;
    bool mBlockSizeSet = false; // by the host, under the lock
};
