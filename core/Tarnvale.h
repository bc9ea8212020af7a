// The plug-in object: the patch engine on top of Synth.
#pragma once

#include <atomic>
#include <functional>
#include <array>
#include <memory>
#include <vector>

#include "core/Constants.h"
#include "core/EditorLink.h"
#include "core/GuiRequest.h"
#include "core/Module.h"
#include "core/ModuleCatalog.h"
#include "core/ModuleHost.h"
#include "core/ModuleDescriptor.h"
#include "core/PolyVoice.h"
#include "core/SignalSource.h"
#include "core/Synth.h"
#include "core/TempoClock.h"

struct ProgramState;

struct MidiSources {
    int controller[kNumMidiSources];
    double value[kNumMidiSources];
};

class Tarnvale : public Synth, public ModuleHost {
public:
    // Makes the editor for a plug-in object, during its construction (after
    // the master parameters, before the startup bank): the editor builds its
    // fixed controls then. The plug-in object owns it.
    using EditorFactory = std::function<std::unique_ptr<EditorLink>(Tarnvale&)>;

    // modules: the module types the slots can hold; settingsFile as for
    // Synth; makeEditor: none for a plug-in object without an editor (tools,
    // most tests).
    Tarnvale(vst::HostCallback host, const ModuleCatalog& modules, const std::string& settingsFile,
             const EditorFactory& makeEditor = nullptr);
    ~Tarnvale() override;

    // Framework overrides.
    void Reset() override;
    void OnParamChange(int paramIdx) override;
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
    bool SerializeState(StateChunk& chunk) override;
    int UnserializeState(const StateChunk& chunk, int pos) override;
    int ReadStoredState(const StateChunk& chunk, int pos, StateChunk& stored) override;
    void SetParamFromEditor(int paramIdx, double normalized) override;
    void RedrawParamControls() override;
    void ModifyCurrentPreset(const char* name = nullptr) override;
    void PresetsChangedByHost() override;

    // Synth overrides.
    void AllNotesOff() override;
    void InitMasterParams() override;
    void SelectProgram(int idx) override;
    void InitProgram() override;
    int NoteToPitch(int note) override;

    // Parameters of the signed index space: -288..-1 extra, 0..299 host,
    // 301..303 own, every other index the spare record.
    IParameter* GetParamEx(int idx) override;

    // ModuleHost.
    const double* ResolveSource(PolyVoice* voice, int position, int kind) override;
    IParameter* Param(int index) override { return GetParamEx(index); }
    int ControlBlockLength() const override { return mBlockLength; }
    const TempoClock& Clock() const override { return *mTempoClock; }
    std::string WavFolder() const override { return mSettings.WavFolder(); }
    void MakeRelativeWavPath(std::string& path) const override { mSettings.MakeRelativeWavPath(path); }
    int VoiceIndex(const PolyVoice* voice) const override { return voice ? voice->index : 0; }
    bool VoiceInUse(const PolyVoice* voice) const override { return voice && voice->inUse; }
    SlotDisplay* Display(int slot) override;

    // Module instances of one slot made ahead, outside the plug-in lock (and
    // off the audio thread), for a slot operation that follows.
    struct PreparedSlot {
        int slot = -1;
        int type = kTypeEmpty;
        bool master = false;
        double sampleRate = 0.0;                        // the rate the instances were given (their buffers sized)
        std::vector<std::unique_ptr<Module>> instances; // one per voice, or the master instance
        // The slot's file read ahead (PrepareSlotFile): path, pending flag
        // and loaded sample, for the slot's file data.
        bool fileRead = false;
        SlotFileData file;
        bool Matches(int s, int t, bool m) const { return slot == s && type == t && master == m; }
    };
    // Makes the instances for the slot, type and mode and gives them the
    // plug-in's sample rate (their delay lines and tables are made here, not
    // on the audio thread); holds the lock only to read the rate.
    PreparedSlot PrepareSlot(int slot, int type, bool master);
    // Reads the file a slot of the prepared type names at path (its sample),
    // outside the plug-in lock, into prepared.file.
    void PrepareSlotFile(PreparedSlot& prepared, const std::string& path);
    // The file the user chose for a slot: read outside the lock (imported or
    // loaded), then given to the slot's file data under it.
    void ChooseSlotFile(int slot, const std::string& path);

    // Slot operations. With prepared instances of the same slot, type and
    // mode the operation makes none itself; the replaced instances are
    // retired and freed later off the audio thread (FreeRetiredModules).
    void InstantiateSlot(int slot, int type, bool master, PreparedSlot* prepared = nullptr);
    void SetModuleType(int slot, int type, bool master, bool rebuild, PreparedSlot* prepared = nullptr);
    void MoveSlot(int from, int to);
    void RouteSlotToOutputs(int position);
    // The editor's request for the next process call. A type or mode change
    // has its instances made here, on the caller's thread, so the audio
    // thread only swaps them in.
    void PostGuiRequest(int kind, int slotOrPosition, int argument);
    void RunGuiRequest();
    // Frees the instances that slot operations replaced; never on the audio
    // thread.
    void FreeRetiredModules();
    void NumberModuleInstances();

    // Sources.
    void RebuildSources();
    void InitSourceParam(int paramIdx, int kind, bool master);
    // A position in the master list resolved to a published value.
    const double* ResolveMasterSource(int position, int kind);
    const double* ControlSourceAddress(int index) const;
    const double* TriggerSourceAddress(const SignalSource& source) const;
    SourceList& AllSources() { return mAllSources; }
    SourceList& VoiceSources() { return mVoiceSources; }
    SourceList& MasterSources() { return mMasterSources; }

    // Notes.
    void NoteOn(int key, int velocity);
    void NoteOff(int key);
    void PolyAftertouch(int key, int value);
    void SustainPedal(int value);
    // The active voice for a key: the one that plays it, else the first idle
    // one, else the one started longest ago.
    PolyVoice& ChooseVoice(int key);

    void ResetCustomTuning();

    // Access for the modules, the editor and tests.
    ModuleDescriptor& Descriptor(int slot) { return mDescriptors[slot]; }
    PolyVoice& Voice(int v) { return mVoices[v]; }
    Module* MasterModule(int slot) const { return mMasterModules[slot].get(); }
    int PanelOrder(int position) const { return mPanelOrder[position]; }
    void SetPanelOrder(const int order[kNumSlots]);
    int ActiveVoiceCount() const { return mActiveVoices; }
    TempoClock& Clock() { return *mTempoClock; }
    const ModuleCatalog& Modules() const { return mModules; }
    int EnginePitch() const { return mEnginePitch; }
    double Volume() const { return mVolume; }
    bool VoiceSlotsExist() const { return mVoiceSlotsExist; }
    bool MasterSlotsExist() const { return mMasterSlotsExist; }
    bool PanelRebuildPending() const { return mPanelRebuild; }
    void ClearPanelRebuild() { mPanelRebuild = false; }
    bool BulkLoading() const { return mBulkLoad; }
    const char* VersionLabelText() const { return mVersionLabel; }
    bool HighlightSources() const { return mHighlightSources; }
    void SetHighlightSources(bool on) { mHighlightSources = on; }
    MidiSources& GetMidiSources() { return mMidiSources; }
    void SetMidiSourceController(int source, int controller);
    int RememberedBlockLength() const { return mRememberedBlockLength; }
    // Control blocks started since construction.
    long long ControlTickCount() const { return mControlTicks; }
    const double* VoicesSumBuffer(int ch) const { return ch == 0 ? mSumLeft.data() : mSumRight.data(); }

    // Engine control values published for the sources.
    struct EngineValues {
        double note = 0, notePlus = 0, velo = 0, pBend = 0, pBendPlus = 0, mw = 0, mwPlus = 0, chAft = 0;
        double single = 0, multi = 0, start = 0, stop = 0;
    };
    const EngineValues& Values() const { return mValues; }

protected:
    void RunMidiMessage(const MidiMessage& msg) override;

private:
    // The live engine as a state, and a whole state made live (both under
    // the lock); SerializeState and UnserializeState wrap them.
    void CaptureState(ProgramState& state);
    void ApplyState(ProgramState& state, PreparedSlot* prepared);
    void Retire(std::unique_ptr<Module> m);
    void UpdateTransport();
    void EngineControlTick();
    void RunController(int controller, int value);
    void UpdateSlotFlags();
    int SlotOfParamIndex(int paramIdx) const;

    const ModuleCatalog& mModules;
    std::unique_ptr<EditorLink> mOwnedEditor;
    std::unique_ptr<TempoClock> mTempoClock;
    PolyVoice mVoices[kNumVoices];
    std::unique_ptr<Module> mMasterModules[kNumSlots];
    // Replaced instances waiting to be freed off the audio thread; room for
    // a whole patch is reserved, so retiring never allocates.
    std::vector<std::unique_ptr<Module>> mRetired;
    PreparedSlot mPreparedRequest; // for the pending editor request
    std::vector<Module*> mActiveMasters;
    ModuleDescriptor mDescriptors[kNumSlots];
    int mPanelOrder[kNumSlots] = {};
    SourceList mAllSources;
    SourceList mVoiceSources;
    SourceList mMasterSources;
    SourceRecords mSourceRecords;
    // The source chosen by each selector, by id, kept across a rebuild;
    // indexed by parameter index + 288.
    std::array<std::int32_t, kNumExtraParams + kParamMasterOutRight + 1> mSelectorSourceIds{};
    IParameter mOwnParams[4]; // 300..303
    IParameter mExtraParams[kNumExtraParams];
    int mRememberedBlockLength = -1;
    std::vector<double> mSumLeft;
    std::vector<double> mSumRight;
    bool mHighlightSources = true;
    GuiRequest mGuiRequest;
    int mActiveVoices = 1;
    double mVolume = 0.5;
    double mGlideTime = 0.0;
    double mPBRange = 256.0;
    bool mLegato = false;
    bool mCustomTuningOn = false;
    std::atomic<bool> mPanelRebuild{false}; // set by any thread, read by the editor
    bool mBulkLoad = false;
    bool mLastTransport = false;
    bool mVoiceSlotsExist = false;
    bool mMasterSlotsExist = false;
    Glide mGlide;
    int mLastKey = 48;
    int mEnginePitch = 0;
    int mNoteOnCounter = 0;
    const double mConstZero = 0.0;
    const double mConstOne = 1.0;
    EngineValues mValues;
    double mVoicesSumLeft = 0.0;
    double mVoicesSumRight = 0.0;
    double mExtInLeft = 0.0;
    double mExtInRight = 0.0;
    const double* mMasterOutLeft = nullptr;
    const double* mMasterOutRight = nullptr;
    MidiSources mMidiSources;
    double mMultiAtLastTick = 0.0;
    char mVersionLabel[16] = {};
    long long mControlTicks = 0;

    friend class PolyVoice;
};
