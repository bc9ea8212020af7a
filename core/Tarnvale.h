// The plug-in object: the patch engine on top of Synth.
#pragma once

#include <atomic>
#include <chrono>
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
#include "core/Patch.h"
#include "core/PolyVoice.h"
#include "core/ProgramWorker.h"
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
    void PrepareForRate(double sampleRate) override;
    void FinishRateChange() override;
    void OnParamChange(int paramIdx) override;
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
    bool SerializeState(StateChunk& chunk) override;
    bool SerializeCurrentProgram(StateChunk& chunk, CurrentProgram& current) override;
    int UnserializeState(const StateChunk& chunk, int pos) override;
    int ApplyStoredState(const StateChunk& chunk) override;
    int ReadStoredState(const StateChunk& chunk, int pos, StateChunk& stored) override;
    void SetParamFromEditor(int paramIdx, double normalized) override;
    void RedrawParamControls() override;
    void ModifyCurrentPreset(const char* name = nullptr) override;
    void PresetsChangedByHost() override;

    // Synth overrides. All notes off (controllers 120 and 123, the voice
    // count, the drone) forgets the pedal with the keys.
    void AllNotesOff() override;
    void InitMasterParams() override;
    void SelectProgram(int idx) override;
    void InitProgram() override;
    int NoteToPitch(int note) override;

    // Parameters of the signed index space: -288..-1 extra, 0..299 host,
    // 301..303 own, every other index the spare record.
    IParameter* GetParamEx(int idx) override;

    // ModuleHost: the live patch's answers, for modules made with the plug-in
    // object as their host.
    const double* ResolveSource(PolyVoice* voice, int position, int kind) override;
    IParameter* Param(int index) override { return GetParamEx(index); }
    int ControlBlockLength() const override { return mBlockLength; }
    const TempoClock& Clock() const override { return *mTempoClock; }
    std::string WavFolder() const override { return mSettings.WavFolder(); }
    void MakeRelativeWavPath(std::string& path) const override { mSettings.MakeRelativeWavPath(path); }
    int VoiceIndex(const PolyVoice* voice) const override { return voice ? voice->index : 0; }
    bool VoiceInUse(const PolyVoice* voice) const override { return voice && voice->inUse; }
    SlotDisplay* Display(int slot) override;
    std::uint64_t SampleRoom(int slot) const override;

    // The live patch (under the lock).
    Patch& LivePatch() { return *mPatch; }
    // What modules made off the audio thread read of the engine, copied under
    // the lock. Makes no allocation (the audio thread takes one for a program
    // change).
    PatchSnapshot Snapshot();
    // Makes a built patch live: exchanges it with the live one under the lock
    // (microseconds), sets the voices from it and tells the host and the
    // editor what the build recorded. `patch` then holds the replaced patch,
    // to be freed off the audio thread. False (nothing changed, `patch` kept)
    // inside an answer whose program is no longer live (Synth::OnProgram).
    // load: the patch replaces the program's contents (a loaded state, Init)
    // rather than making a stored program live.
    bool InstallPatch(std::unique_ptr<Patch>& patch, bool load = false);

    // Makes the instances for the slot, type and mode and gives them the
    // plug-in's sample rate (their delay lines and tables are made here, not
    // on the audio thread); holds the lock only to copy what they read.
    PreparedSlot PrepareSlot(int slot, int type, bool master);
    // The file the user chose for a slot: read outside the lock (imported or
    // loaded), then given to the slot's file data under it.
    void ChooseSlotFile(int slot, const std::string& path);
    // The live slots' samples read again for a new rate, outside the lock;
    // the slots take them at once when the rate is set, else when Reset runs
    // at that rate, and the modules when they are given the rate.
    void ReadSlotSamplesAt(double rate);

    // Slot operations on the live patch. With prepared instances of the same
    // slot, type and mode the operation makes none itself; the replaced
    // instances are retired and freed later off the audio thread
    // (FreeRetiredModules).
    void InstantiateSlot(int slot, int type, bool master, PreparedSlot* prepared = nullptr);
    void SetModuleType(int slot, int type, bool master, bool rebuild, PreparedSlot* prepared = nullptr);
    void MoveSlot(int from, int to);
    void RouteSlotToOutputs(int position);
    // The editor's request for the next process call, about the program
    // `asked` (none: the live one); a request that finds another program
    // live is dropped and the editor told. A type or mode change has its
    // instances made here, on the caller's thread, so the audio thread only
    // swaps them in.
    void PostGuiRequest(int kind, int slotOrPosition, int argument, const ProgramStamp* asked = nullptr);
    void RunGuiRequest();
    // Keeps an instance a slot operation replaced, to be freed later.
    void Retire(std::unique_ptr<Module> m);
    // Frees the instances that slot operations replaced; never on the audio
    // thread.
    void FreeRetiredModules();
    void NumberModuleInstances();

    // Sources of the live patch.
    void RebuildSources();
    void InitSourceParam(int paramIdx, int kind, bool master);
    // A position in the master list resolved to a published value.
    const double* ResolveMasterSource(int position, int kind);
    const double* ControlSourceAddress(int index) const;
    const double* TriggerSourceAddress(const SignalSource& source) const;
    // Voices sum (1 left, 2 right) and external input (3, 4).
    const double* EngineAudioAddress(int index) const;
    SourceList& AllSources() { return mPatch->allSources; }
    SourceList& VoiceSources() { return mPatch->voiceSources; }
    SourceList& MasterSources() { return mPatch->masterSources; }

    // Notes.
    // Every voice silent at once for a new program: a program change resets
    // no controller, so a pedal still down holds the notes played after it.
    void EndProgramNotes();
    void NoteOn(int key, int velocity);
    void NoteOff(int key);
    void PolyAftertouch(int key, int value);
    void SustainPedal(int value);
    // The active voice for a key: the one that plays it, else the first idle
    // one, else the one started longest ago.
    PolyVoice& ChooseVoice(int key);

    void ResetCustomTuning();

    // Access for the modules, the editor and tests (the live patch's under
    // the lock).
    ModuleDescriptor& Descriptor(int slot) { return mPatch->descriptors[slot]; }
    PolyVoice& Voice(int v) { return mVoices[v]; }
    Module* MasterModule(int slot) const { return mPatch->masters[slot].get(); }
    int PanelOrder(int position) const { return mPatch->panelOrder[position]; }
    void SetPanelOrder(const int order[kNumSlots]);
    int ActiveVoiceCount() const { return mActiveVoices; }
    TempoClock& Clock() { return *mTempoClock; }
    const ModuleCatalog& Modules() const { return mModules; }
    int EnginePitch() const { return mEnginePitch; }
    double Volume() const { return mPatch->volume; }
    bool VoiceSlotsExist() const { return mPatch->voiceSlotsExist; }
    bool MasterSlotsExist() const { return mPatch->masterSlotsExist; }
    bool PanelRebuildPending() const { return mPanelRebuild; }
    void ClearPanelRebuild() { mPanelRebuild = false; }
    const char* VersionLabelText() const { return mVersionLabel; }
    bool HighlightSources() const { return mHighlightSources; }
    void SetHighlightSources(bool on) { mHighlightSources = on; }
    MidiSources& GetMidiSources() { return mMidiSources; }
    void SetMidiSourceController(int source, int controller);
    int RememberedBlockLength() const { return mRememberedBlockLength; }
    // Control blocks started since construction.
    long long ControlTickCount() const { return mControlTicks; }
    const double* VoicesSumBuffer(int ch) const { return ch == 0 ? mSumLeft.data() : mSumRight.data(); }
    // MIDI program changes prepared since construction (installed, or
    // found unreadable), for tests and benchmarks.
    long ProgramChangesDone() const { return mProgramChangesDone.load(std::memory_order_relaxed); }
    // Patches the program-change worker has built since construction.
    long ProgramBuilds() const;
    // How MIDI program changes are taken: kDetect (the default) judges the
    // host (ProgramChangeSchedule), the others fix it. For tests and benches.
    void SetRenderMode(ProgramChangeSchedule::Mode mode) { mSchedule.SetMode(mode); }

    // Engine control values published for the sources.
    struct EngineValues {
        double note = 0, notePlus = 0, velo = 0, pBend = 0, pBendPlus = 0, mw = 0, mwPlus = 0, chAft = 0;
        double single = 0, multi = 0, start = 0, stop = 0;
    };
    const EngineValues& Values() const { return mValues; }

protected:
    bool RunMidiMessage(const MidiMessage& msg) override;

private:
    // The live state as a program state (under the lock); SerializeState
    // writes it outside the lock.
    void CaptureState(ProgramState& state, CurrentProgram* current = nullptr);
    // Reads a state, builds it outside the lock and installs it (load: as a
    // load, UnserializeState; else as a change of program, ApplyStoredState).
    int MakeStateLive(const StateChunk& chunk, int pos, bool load);
    void SilenceVoices(bool keepPedal);
    void UpdateTransport();
    void EngineControlTick();
    void RunController(int controller, int value);
    // The voice count the "Voices" parameter sets (0: none valid).
    int VoiceCountSetting();
    // A change of "Voices": all notes off, every parameter to the voices
    // that are now active.
    void ChangeVoiceCount();
    // A master parameter to each active voice's own setting.
    void SetVoiceParam(int index, double value);

    // MIDI program changes (ProgramChange.cpp): built by the worker in their
    // order and installed at a control-block start; the schedule decides
    // when the messages after a change run and whether this thread waits.
    // A change reached in the queue (its head); false: it waits there.
    bool RunMidiProgramChange(const MidiMessage& msg);
    // At a block start, after the queue's clock moved: takes the built
    // patches, installs the one the queue waits for, posts the builds ahead.
    void PrepareProgramChanges();
    bool IsPendingChange(const MidiMessage& m) const;
    // The run of changes from the queue's change at `at` (changes with nothing
    // but changes between them): the place past it, and in `last` the place
    // of its last change still to act.
    int RunEnd(int at, int& last) const;
    // The place of the queued change `serial` still to act; -1: none.
    int QueuedChange(std::uint32_t serial) const;
    void PlanBuilds();
    // The change `serial` is posted to the worker or built.
    bool Posted(std::uint32_t serial) const;
    bool BuiltForThisRate(const ProgramWorker::Result& r) const;
    void TakeResult(ProgramWorker::Result* r);
    // Installs the latest built patch of the head change's run, if any.
    bool InstallReadyForHead();
    // Rendering, waits for the head change's patch (within the bound).
    void AwaitBuild();
    void InstallProgramResult(ProgramWorker::Result* r);

    const ModuleCatalog& mModules;
    std::unique_ptr<EditorLink> mOwnedEditor;
    std::unique_ptr<TempoClock> mTempoClock;
    PolyVoice mVoices[kNumVoices];
    std::unique_ptr<Patch> mPatch;
    // Replaced instances waiting to be freed off the audio thread; room for
    // a whole patch is reserved, so retiring never allocates.
    static constexpr std::size_t kRetiredRoom = static_cast<std::size_t>(kNumSlots) * (kNumVoices + 1);
    std::vector<std::unique_ptr<Module>> mRetired;
    PreparedSlot mPreparedRequest; // for the pending editor request
    // Samples read for a rate the host is changing to, until Reset takes
    // them at that rate (then the ones they replaced, freed after the change).
    struct SampleReread {
        int slot;
        int type;
        std::string path;                       // the slot's, as it was
        std::shared_ptr<const SampleData> held; // the slot's sample, as it was
        SlotFileData file;
    };
    std::vector<SampleReread> mRereads;
    double mRereadRate = 0.0;
    // Gives the slots that have not changed since their sample was read
    // their sample for the new rate; `rereads` gets the replaced ones.
    void TakeRereads(std::vector<SampleReread>& rereads);
    int mRememberedBlockLength = -1;
    std::vector<double> mSumLeft;
    std::vector<double> mSumRight;
    bool mHighlightSources = true;
    GuiRequest mGuiRequest;
    ProgramStamp mRequestProgram; // the pending request's program, under the lock
    int mActiveVoices = 1;
    std::atomic<bool> mPanelRebuild{false}; // set by any thread, read by the editor
    bool mBulkLoad = false;
    bool mLastTransport = false;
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
    MidiSources mMidiSources;
    double mMultiAtLastTick = 0.0;
    char mVersionLabel[16] = {};
    long long mControlTicks = 0;

    // Built patches whose changes are still to act, and the changes posted
    // whose builds are not yet taken (audio thread, under the lock).
    std::array<ProgramWorker::Result*, ProgramWorker::kQueueRoom> mReady{};
    int mReadyCount = 0;
    struct Posting {
        std::uint32_t serial, run;
    };
    std::array<Posting, ProgramWorker::kQueueRoom> mInFlight{};
    int mInFlightCount = 0;
    std::uint32_t mPlannedSerial = 0; // the newest change queued when builds were last planned
    bool mPlanBuilds = false;         // the builds to post may have changed
    std::atomic<long> mProgramChangesDone{0};
    std::unique_ptr<ProgramWorker> mWorker;

    friend class PolyVoice;
    friend class Patch;
};
