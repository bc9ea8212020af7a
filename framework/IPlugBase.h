// The plug-in base: parameter records, program records, state chunks and the
// operations a host or editor reaches through the wrapper.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/IParameter.h"
#include "framework/MidiQueue.h"
#include "framework/PluginLock.h"
#include "framework/StateChunk.h"

// The host's time information as the plug-in keeps it.
struct ITimeInfo {
    double tempo = 120.0;
    double samplePos = -1.0;
    double ppqPos = -1.0;
    double lastBar = -1.0;
    double cycleStart = -1.0;
    double cycleEnd = -1.0;
    int numerator = 4;
    int denominator = 4;
    bool transportIsRunning = false;
};

struct PresetSlot {
    static constexpr int kNameLength = 256;
    bool initialized = false;
    char name[kNameLength] = {};
    // The stored state. A stored state is never changed (a capture stores a
    // new one), so it is shared, not copied, by whoever reads it.
    std::shared_ptr<const StateChunk> chunk;
    // The stored state; empty when none is stored.
    const StateChunk& State() const;
    // Every name comes in here, from a host, a file or the editor: it is
    // stored as valid UTF-8, cut before a letter.
    void SetName(const char* n);
};

// The editor as the plug-in wrapper drives it. The graphics layer implements
// it; the wrapper works without one (no editor flag, no window).
class IPlugEditor {
public:
    virtual ~IPlugEditor() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // parent: the host's window (an X11 window id); false when no window could
    // be made in it.
    virtual bool OpenWindow(void* parent) = 0;
    virtual void CloseWindow() = 0;
    virtual bool WindowIsOpen() const = 0;
    // The host's editor-idle call: window events, redraw timer, idle step.
    virtual void Idle() = 0;
    // Any thread, under the plug-in lock: every control bound to the parameter
    // shows the value; drawing follows on the editor's thread.
    virtual void SetParameterFromPlug(int paramIdx, double normalized) = 0;
};

struct PluginIdentity {
    const char* effectName;
    const char* productName;
    const char* vendorName;
    int vendorVersion; // packed 0xMMmmpp
    std::int32_t uniqueId;
    std::int32_t manufacturerId;
    int nParams;
    int nPresets;
    int maxInputs;
    int maxOutputs;
    bool isSynth;
    bool programsAsChunks;
};

class IPlugBase {
public:
    explicit IPlugBase(const PluginIdentity& id);
    virtual ~IPlugBase();
    IPlugBase(const IPlugBase&) = delete;
    IPlugBase& operator=(const IPlugBase&) = delete;

    // Overridden by the plug-in, in this order.
    virtual void Reset() {}
    // The slow part of a change to `sampleRate` (tables, files read at the
    // rate), run before the lock is taken for the change; Reset finds it done.
    virtual void PrepareForRate(double /*sampleRate*/) {}
    // After the change, outside the lock: frees what it replaced.
    virtual void FinishRateChange() {}
    virtual void OnParamChange(int /*paramIdx*/) {}
    virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
    virtual void OnIdle() {}
    virtual void OnActivate(bool /*active*/) {}
    virtual void ProcessMidiMsg(const MidiMessage& /*msg*/) {}
    // Appends the live state. Takes the lock only to copy what it writes.
    virtual bool SerializeState(StateChunk& chunk) { return SerializeParams(chunk); }
    // The current program's index and name, taken with the live state.
    struct CurrentProgram {
        int index = -1;
        std::string name;
    };
    // Appends the live state, the current program taken in the same hold of
    // the lock (a program change on another thread falls before or after
    // both).
    virtual bool SerializeCurrentProgram(StateChunk& chunk, CurrentProgram& current);
    // Reads a state and makes it live; -1 when it cannot be read (a plug-in
    // may then leave everything as it was). Callers need not hold the lock.
    virtual int UnserializeState(const StateChunk& chunk, int pos) { return UnserializeParams(chunk, pos); }
    // Makes a stored program's state live for a change of program
    // (ApplyPreset), which a plug-in may tell from a load (UnserializeState).
    virtual int ApplyStoredState(const StateChunk& chunk) { return UnserializeState(chunk, 0); }
    // Reads the state at pos into `stored` in the form a program stores it,
    // without touching the live engine; the position after it, or -1. Runs
    // without the lock.
    virtual int ReadStoredState(const StateChunk& chunk, int pos, StateChunk& stored);
    // Under the lock: set from a normalised value, tell the host (host
    // parameters only), run the change handler.
    virtual void SetParamFromEditor(int paramIdx, double normalized);
    virtual void RedrawParamControls() {}
    // Stores the live state in the current program (renamed unless the name
    // is null or empty); serialised outside the lock.
    virtual void ModifyCurrentPreset(const char* name = nullptr);
    virtual void PresetsChangedByHost() {}
    // Under the lock, in the hold that replaces them: a load has replaced
    // programs' contents (a bank's programs here; a plug-in tells the states
    // it loads itself). A change of program is not one.
    virtual void ProgramsLoaded() {}

    // Host side, implemented by the wrapper.
    virtual void InformHostOfParamChange(int /*paramIdx*/, double /*normalized*/) {}
    // The user's touch of a host parameter: the changes of one gesture (a
    // drag, a click, a wheel notch, a menu choice) come between these two.
    virtual void BeginInformHostOfParamChange(int /*paramIdx*/) {}
    virtual void EndInformHostOfParamChange(int /*paramIdx*/) {}
    virtual void InformHostOfProgramChange() {}
    virtual bool SendMidiMsg(const MidiMessage& /*msg*/) { return false; }
    virtual bool GetTime(ITimeInfo* /*info*/) { return false; }
    virtual const char* GetHostVendor() { return ""; }
    // The host's answer to what its calling thread is doing: 0 unknown, 1
    // user, 2 real-time audio, 3 sequencer, 4 offline (a render).
    virtual int HostProcessLevel() { return 0; }

    // Parameters.
    int NParams() const { return static_cast<int>(mParams.size()); }
    IParameter* GetParam(int idx) { return (idx >= 0 && idx < NParams()) ? mParams[idx].get() : nullptr; }
    // Every parameter the editor can bind, host parameters and the plug-in's
    // own beyond them; the base knows only the host parameters.
    virtual IParameter* GetParamEx(int idx) { return GetParam(idx); }
    bool SerializeParams(StateChunk& chunk);
    int UnserializeParams(const StateChunk& chunk, int pos);

    // Programs.
    // Fixed when the plug-in is made (a bank load exchanges the whole list
    // under the lock): read without it.
    int NPresets() const { return mIdentity.nPresets; }
    int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
    void SetCurrentPresetIdx(int idx) { mCurrentPresetIdx = idx; }
    PresetSlot* GetPreset(int idx) { return (idx >= 0 && idx < NPresets()) ? &mPresets[idx] : nullptr; }
    const char* GetPresetName(int idx) const;
    bool ApplyPreset(int idx);
    void FillEmptyPresets(int n);
    // Appends the 64 programs; copies them (names and shared states) under
    // the lock and writes outside it.
    bool SerializePresets(StateChunk& chunk);
    // Reads all programs of a bank chunk and applies the current one; a bank
    // that cannot be read completely (with `whole`: one that bytes follow)
    // changes nothing (-1). The parsing runs outside the lock; only the
    // exchange and the apply take it.
    int UnserializePresets(const StateChunk& chunk, int pos, bool whole = false);

    // Host state.
    // Read without the lock by the audio thread (for its lock's bound).
    double GetSampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }
    int GetBlockSize() const { return mBlockSize.load(std::memory_order_relaxed); }
    const PluginIdentity& Identity() const { return mIdentity; }
    const char* GetInputLabel(int ch) const;
    const char* GetOutputLabel(int ch) const;
    void SetInputLabel(int ch, const char* label);
    void SetOutputLabel(int ch, const char* label);

    PluginMutex& Mutex() { return mMutex; }

protected:
    // Under the lock: the host parameter records become `records`, which
    // gets the ones they replace (records are exchanged, not copied).
    void ExchangeParams(std::vector<std::unique_ptr<IParameter>>& records) { mParams.swap(records); }
    void SetSampleRateFromHost(double sr) { mSampleRate = sr; }
    void SetBlockSizeFromHost(int bs) { mBlockSize = bs; }

    PluginMutex mMutex;

private:
    PluginIdentity mIdentity;
    std::vector<std::unique_ptr<IParameter>> mParams;
    std::vector<PresetSlot> mPresets;
    int mCurrentPresetIdx = 0;
    std::atomic<double> mSampleRate{44100.0};
    std::atomic<int> mBlockSize{1024};
    std::string mInputLabels[2];
    std::string mOutputLabels[2];
};
