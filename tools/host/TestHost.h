// A scripted VST 2.4 host for tests and tools: loads a plug-in library, drives
// it through the dispatcher and the process calls, and records what the plug-in
// asks of the host.
#pragma once

#include "framework/vst/VstAbi.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tv::test {

// One MIDI message for SendMidi: its sample offset in the next process call
// and its bytes (a message starting with 0xF0 goes out as a SysEx event).
struct MidiMessage {
    std::int32_t delta = 0;
    std::vector<std::uint8_t> bytes;
};

// A parameter change the plug-in reported through the host callback.
struct Automation {
    std::int32_t index = 0;
    float value = 0.0f;
};

// A parameter message of the plug-in: kHostBeginEdit, kHostAutomate (with the
// value) or kHostEndEdit.
struct ParamMessage {
    vst::int32 opcode = 0;
    std::int32_t index = 0;
    float value = 0.0f;
};

// An event the plug-in sent to the host, copied out of its event list.
struct SentEvent {
    std::int32_t type = 0;
    std::int32_t delta = 0;
    std::vector<std::uint8_t> bytes; // MIDI bytes (4) or the SysEx dump
};

class TestHost {
public:
    static constexpr std::size_t kStringBufferSize = 256;
    static constexpr unsigned char kGuardByte = 0xA5;

    TestHost();
    ~TestHost(); // closes the plug-in if still open and unloads the library
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Loads the library and calls its entry point; false with Error() set on
    // any failure (library not found, no entry point, null effect, bad magic).
    bool Load(const std::string& path);
    const std::string& Error() const { return mError; }
    bool Loaded() const { return mEffect != nullptr; }
    vst::Effect* GetEffect() const { return mEffect; }

    vst::intptr Dispatch(vst::int32 opcode, vst::int32 index = 0, vst::intptr value = 0, void* ptr = nullptr,
                         float opt = 0.0f);

    // Lifecycle.
    void Open();
    void Close(); // kClose; the effect record is gone afterwards
    void SetSampleRate(double rate);
    void SetBlockSize(int frames);
    void Resume();  // kMainsChanged 1
    void Suspend(); // kMainsChanged 0
    void StartProcess();
    void StopProcess();
    double SampleRate() const { return mSampleRate; }
    int BlockSize() const { return mBlockSize; }

    // Parameters and programs.
    int NumParams() const;
    int NumPrograms() const;
    int NumInputs() const;
    int NumOutputs() const;
    vst::int32 Flags() const;
    float GetParameter(int index);
    void SetParameter(int index, float value);
    void SetProgram(int program);
    int GetProgram();

    // Strings; each query uses a 256-byte buffer prefilled with kGuardByte.
    std::string ParamName(int index);
    std::string ParamDisplay(int index);
    std::string ParamLabel(int index);
    std::string ProgramName();
    std::string ProgramNameIndexed(int index, int category = -1);
    std::string EffectName();
    std::string Vendor();
    std::string Product();
    // Bytes the last string query wrote into its buffer (up to the last byte
    // that no longer holds the guard, terminator included).
    std::size_t LastStringExtent() const { return mLastStringExtent; }

    std::optional<vst::PinProperties> InputProperties(int pin);
    std::optional<vst::PinProperties> OutputProperties(int pin);
    vst::intptr CanDo(const std::string& what);

    // The editor, as a host drives it: its rectangle (none when the plug-in
    // has no editor), opening it in a parent window (an X11 window id), the
    // idle calls and closing.
    std::optional<vst::Rect> EditorRect();
    bool OpenEditor(void* parent);
    void EditorIdle();
    void CloseEditor();

    // State chunks (program = true: the current program only, else the bank).
    std::vector<std::uint8_t> GetChunk(bool program);
    vst::intptr SetChunk(const std::vector<std::uint8_t>& data, bool program);

    // Events for the next process call; the list stays valid until the next
    // SendMidi. Returns the dispatcher's answer.
    vst::intptr SendMidi(const std::vector<MidiMessage>& messages);

    // Audio. Inputs are streams: each process call takes the next frames of
    // the channel's signal (zeros past its end). Channel counts are at least 2.
    void SetInput(int channel, std::vector<float> signal);
    void Process(int frames);       // processReplacing into Output()
    void ProcessDouble(int frames); // processDoubleReplacing into OutputDouble()
    const std::vector<float>& Output(int channel) const { return mOut[channel]; }
    const std::vector<double>& OutputDouble(int channel) const { return mOutD[channel]; }
    // Runs Process in blocks of BlockSize() and returns the concatenated outputs.
    std::array<std::vector<float>, 2> Render(int frames);
    // Paced, a process call of n frames comes n / rate seconds after the last
    // one, as an audio interface asks for them (a call that comes late is not
    // caught up on); unpaced (the default), at once, as in an export. With
    // `periodFrames`, the calls of each period of that many frames come back
    // to back at its start (a host serving a period as several calls).
    void SetPaced(bool paced, int periodFrames = 0);
    // Paced, the next period's first call wakes this much after it is due;
    // the period after it is due on time all the same (the interface's clock
    // does not move).
    void WakeLate(std::chrono::microseconds late) { mLate = late; }

    // Host-side settings.
    vst::TimeInfo& TimeInfo() { return mTimeInfo; }
    void SetNoTimeInfo(bool none) { mNoTimeInfo = none; } // kHostGetTime answers null
    void SetVendorString(std::string vendor) { mVendor = std::move(vendor); }
    // The answer to the plug-in's question what the calling thread does
    // (kHostGetCurrentProcessLevel): kLive as most hosts answer (real-time
    // audio inside a process call, the user's thread elsewhere), kUnknown 0
    // (not supported), kOffline 4 (a render).
    enum class ProcessLevel { kLive, kUnknown, kOffline };
    void SetProcessLevel(ProcessLevel level) { mProcessLevel = level; }

    // What the plug-in asked of the host.
    std::vector<Automation> Automations() const;
    std::vector<int> BeginEdits() const;
    std::vector<int> EndEdits() const;
    // Begin-edit, automation and end-edit messages in the order they came.
    std::vector<ParamMessage> ParamMessages() const;
    int UpdateDisplayCount() const;
    std::vector<SentEvent> SentEvents() const;
    int CallCount(vst::int32 hostOpcode) const;
    vst::int32 LastTimeRequestFlags() const;
    void ClearRecords();

    // The host callback handed to plug-ins.
    static vst::intptr Callback(vst::Effect* effect, vst::int32 opcode, vst::int32 index, vst::intptr value, void* ptr,
                                float opt);

private:
    vst::intptr HandleCallback(vst::int32 opcode, vst::int32 index, vst::intptr value, void* ptr, float opt);
    std::string QueryString(vst::int32 opcode, vst::int32 index, vst::intptr value = 0);
    std::optional<vst::PinProperties> QueryPin(vst::int32 opcode, int pin);
    void PrepareBuffers(int frames);
    void WaitForPeriod(int frames);
    void Unregister();

    void* mLibrary = nullptr;
    vst::Effect* mEffect = nullptr;
    std::string mError;
    double mSampleRate = 44100.0;
    int mBlockSize = 512;
    bool mResumed = false;
    std::atomic<bool> mInProcess{false};
    std::atomic<ProcessLevel> mProcessLevel{ProcessLevel::kLive};
    bool mPaced = false;
    std::chrono::steady_clock::time_point mNextCall; // paced: when the next period is due
    int mPeriodFrames = 0;                           // 0: each call its own period
    int mPeriodDone = 0;                             // frames of the period under way
    std::chrono::microseconds mLate{0};

    std::size_t mLastStringExtent = 0;

    int mInChannels = 2;
    int mOutChannels = 2;
    std::vector<std::vector<float>> mInSignal;
    std::size_t mInPos = 0;
    std::vector<std::vector<float>> mIn, mOut;
    std::vector<std::vector<double>> mInD, mOutD;
    std::vector<float*> mInPtr, mOutPtr;
    std::vector<double*> mInPtrD, mOutPtrD;

    // The last event list sent and the events it points at.
    std::vector<unsigned char> mEventList;
    std::vector<vst::MidiEvent> mMidiEvents;
    std::vector<vst::SysExEvent> mSysexEvents;
    std::vector<std::vector<char>> mSysexData;

    vst::TimeInfo mTimeInfo{};
    bool mNoTimeInfo = false;
    std::string mVendor = "Tarnvale Test Host";
    std::string mProduct = "Tarnvale Test Host";
    std::set<std::string> mCanDo;
    vst::int32 mCurrentId = 0;

    mutable std::mutex mRecordMutex;
    std::vector<Automation> mAutomations;
    std::vector<int> mBeginEdits, mEndEdits;
    std::vector<ParamMessage> mParamMessages;
    int mUpdateDisplayCount = 0;
    std::vector<SentEvent> mSentEvents;
    std::map<vst::int32, int> mCallCounts;
    vst::int32 mLastTimeRequestFlags = 0;
};

} // namespace tv::test
