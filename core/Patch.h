// A patch: what a program makes of the engine. The 18 slots' descriptions and
// module instances (a master instance and one instance per voice), the panel
// order, the source lists, the parameter records and the engine values that
// follow from the parameters.
//
// The plug-in object plays one live patch. Slot operations and parameter
// changes work on it in place, under the plug-in lock. A whole program (a
// state read, a program change, Init Program) is built into a new patch
// outside the lock, on the caller's thread or on the program-change worker,
// and made live by Tarnvale::InstallPatch, which exchanges pointers under the
// lock; the patch it replaces is freed after that, off the audio thread.
//
// A patch being built reads no live engine state: what its modules ask of
// their host (block length, tuned pitches, the WAV folder) comes from a
// PatchSnapshot copied under the lock when the build began, and what a live
// patch would tell the host and the editor (automation, control values) is
// recorded and told when the patch is installed.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/ProgramState.h"
#include "core/SignalSource.h"
#include "framework/IParameter.h"

class PolyVoice;
class Tarnvale;
class Tuning;

// What modules made off the audio thread read of the plug-in object: copies
// (and shared, never-changed data), taken under the lock. Copying one makes no
// allocation, so the audio thread can hand one to the program-change worker.
struct PatchSnapshot {
    double sampleRate = 44100.0;
    int blockLength = 0;
    bool customTuningOn = false;
    std::array<std::int32_t, 128> customTable{};
    std::shared_ptr<const std::string> wavFolder; // never null once taken
    const Tuning* tuning = nullptr;               // asked only for MTS-ESP pitches, which any thread may do

    // The tuned pitch of a note with the custom tuning on or off.
    int NoteToPitch(int note, bool customOn) const;
};

// A module host answering from a snapshot: for instances made ahead of a slot
// change (Tarnvale::PrepareSlot), until they are bound to the live patch.
class SnapshotHost final : public ModuleHost {
public:
    SnapshotHost(Tarnvale& plug, const PatchSnapshot& snapshot) : mPlug(plug), mSnapshot(snapshot) {}
    const double* ResolveSource(PolyVoice*, int, int) override { return nullptr; }
    int NoteToPitch(int note) override { return mSnapshot.NoteToPitch(note, mSnapshot.customTuningOn); }
    IParameter* Param(int) override { return &mSpare; }
    int ControlBlockLength() const override { return mSnapshot.blockLength; }
    const TempoClock& Clock() const override;
    std::string WavFolder() const override { return *mSnapshot.wavFolder; }
    void MakeRelativeWavPath(std::string& path) const override;
    int VoiceIndex(const PolyVoice* voice) const override;
    bool VoiceInUse(const PolyVoice*) const override { return false; }
    SlotDisplay* Display(int) override { return nullptr; }
    double SampleRate() const { return mSnapshot.sampleRate; }

private:
    Tarnvale& mPlug;
    PatchSnapshot mSnapshot;
    IParameter mSpare;
};

// Module instances of one slot made ahead, outside the plug-in lock (and off
// the audio thread), for a slot operation that follows.
struct PreparedSlot {
    int slot = -1;
    int type = kTypeEmpty;
    bool master = false;
    std::unique_ptr<SnapshotHost> host;             // the instances' host until they are installed
    std::vector<std::unique_ptr<Module>> instances; // one per voice, or the master instance
    bool Matches(int s, int t, bool m) const { return slot == s && type == t && master == m; }
};

class Patch final : public ModuleHost {
public:
    // A patch to be built (it goes live when installed), as a new plug-in
    // object's starts: every slot Empty and a voice slot, every parameter set
    // up at its default, the sources listed, the master outputs on the voice
    // sums. Instances are made when the slots are instantiated (Build,
    // BuildInit, BuildEmpty).
    Patch(Tarnvale& plug, const PatchSnapshot& snapshot);
    ~Patch();
    Patch(const Patch&) = delete;
    Patch& operator=(const Patch&) = delete;

    const PatchSnapshot& Snapshot() const { return mSnapshot; }
    // The rate instances are given: the snapshot's while building.
    double SampleRate() const;

    // ModuleHost.
    const double* ResolveSource(PolyVoice* voice, int position, int kind) override;
    int NoteToPitch(int note) override;
    IParameter* Param(int index) override;
    int ControlBlockLength() const override;
    const TempoClock& Clock() const override;
    std::string WavFolder() const override;
    void MakeRelativeWavPath(std::string& path) const override;
    int VoiceIndex(const PolyVoice* voice) const override;
    // No voice holds a note for a patch being built.
    bool VoiceInUse(const PolyVoice* voice) const override;
    SlotDisplay* Display(int slot) override;
    std::uint64_t SampleRoom(int slot) const override;

    // Slot operations (live: under the plug-in lock).
    void InstantiateSlot(int slot, int type, bool master, PreparedSlot* prepared = nullptr);
    // The type or mode change with the keep-values rule; the caller flags
    // the panels.
    void SetModuleType(int slot, int type, bool master, PreparedSlot* prepared = nullptr);
    // False when nothing moved.
    bool MoveSlot(int from, int to);
    // False when the slot has no audio outputs.
    bool RouteSlotToOutputs(int position);
    void NumberModuleInstances();
    void SetPanelOrder(const int order[kNumSlots]);

    // Sources.
    void RebuildSources();
    void InitSourceParam(int paramIdx, int kind, bool master);
    const double* ResolveMasterSource(int position, int kind);
    const double* ResolveVoiceSource(PolyVoice& voice, int position, int kind);

    // Parameters. The set-up of the master parameters 288..299 and 301..303.
    void SetUpMasterParams();
    // The change handler's work on this patch, the voice count aside: a slot
    // parameter reaches the slot's instances (all 64 voices' while building,
    // the active ones' when live); a master parameter sets its engine value
    // and, when live, the active voices.
    void ParamChanged(int index);
    // The change handler: the plug-in object's when live; while building,
    // ParamChanged with the first and last index remembered for MIDI learn.
    void Changed(int index);
    // The editor's setter: the record, the host told (recorded while
    // building) and the change handler.
    void SetParamFromEditor(int index, double normalized);
    // A control of the editor shows a value (recorded while building).
    void ShowOnEditor(int index, double normalized);

    // Building. The patch of a state.
    void Build(ProgramState&& state);
    // One slot of Build: its file data (path and words taken from `slot`)
    // read, and its instances made.
    void BuildSlot(int i, ProgramState::Slot& slot);
    // Every slot instantiated Empty (a new plug-in object's patch).
    void BuildEmpty();
    // Init Program's patch: every slot Empty, every parameter at its
    // default, set as the editor's setter sets them.
    void BuildInit();
    // The live patch's part of a program state.
    void Capture(ProgramState& state) const;

    // What the plug-in object takes from a built patch when installing it.
    struct Report {
        int index;
        double normalized;
        bool host;   // automation to the host
        bool editor; // a control of the editor
    };
    const std::vector<Report>& Reports() const { return mReports; }
    // The first and last index the change handler ran for while building
    // (INT_MIN: none).
    int FirstChanged() const { return mFirstChanged; }
    int LastChanged() const { return mLastChanged; }
    // The state it was built from (tuning, MIDI sources, learn map,
    // version); null for Init Program's patch.
    const ProgramState* State() const { return mState.get(); }
    // The tuning was reset by the state: the editor's tuning control is
    // told when installed.
    bool TuningReset() const { return mTuningReset; }
    // Installing (Tarnvale::InstallPatch): the host parameter records are
    // exchanged with the plug-in object's; then the patch answers from the
    // live engine. Keep holds what must not be freed on the installing thread
    // (the audio thread, for a program change) until the patch is.
    std::vector<std::unique_ptr<IParameter>>& HostRecords() { return mHostParams; }
    void GoLive();
    void Keep(std::shared_ptr<const void> p) { mKept = std::move(p); }

    // Slots.
    ModuleDescriptor descriptors[kNumSlots];
    std::unique_ptr<Module> masters[kNumSlots];
    std::unique_ptr<Module> voiceModules[kNumVoices][kNumSlots];
    std::vector<Module*> activeMasters; // master instances of the master slots that are not Empty
    bool voiceSlotsExist = false;
    bool masterSlotsExist = false;
    int panelOrder[kNumSlots] = {};

    // Sources.
    SourceList allSources;
    SourceList voiceSources;
    SourceList masterSources;

    // Engine values of the master parameters.
    double volume = 0.5;
    double glideTime = 0.0;
    double pbRange = 256.0;
    bool legato = false;
    bool customTuningOn = false;
    const double* masterOutLeft = nullptr;
    const double* masterOutRight = nullptr;

private:
    // The record of an index of the signed index space (see Param).
    const IParameter* Record(int index) const;
    void UpdateSlotFlags();
    void Retire(std::unique_ptr<Module> m);
    int VoicesReached() const;

    Tarnvale& mPlug;
    bool mBuilding;
    PatchSnapshot mSnapshot;
    std::vector<std::unique_ptr<IParameter>> mHostParams; // while building
    IParameter mOwnParams[4];                             // 300..303
    IParameter mExtraParams[kNumExtraParams];
    SourceRecords mSourceRecords;
    // The source chosen by each selector, by id, kept across a rebuild;
    // indexed by parameter index + 288.
    std::array<std::int32_t, kNumExtraParams + kParamMasterOutRight + 1> mSelectorSourceIds{};
    std::vector<Report> mReports;
    int mFirstChanged = INT_MIN;
    int mLastChanged = INT_MIN;
    std::unique_ptr<ProgramState> mState;
    bool mTuningReset = false;
    std::shared_ptr<const void> mKept;
};
