/*
 * Acts as the module host of one patch. While the patch is being built, each query is answered
 * from the snapshot and the patch's own parameter records, and host or editor messages are kept in
 * mReports. After GoLive the same calls go to the plug-in object. The constructor sets every slot
 * up Empty, sets up the master parameters and the source lists, and puts the master outputs on
 * their defaults without leaving any reports. SnapshotHost's out-of-line members answer the same
 * way, but take the clock and the voice index from the plug-in.
 */
#include "core/Patch.h"

#include "core/EditorLink.h"
#include "core/ModuleCatalog.h"
#include "core/ProgramState.h"
#include "core/Tarnvale.h"
#include "platform/Folders.h"
#include "tuning/Tuning.h"

// With the custom tuning on, notes 0..127 read the copied table and any other note gives 0.
// Otherwise the tuning object answers when set. Without one, a note maps to 128 pitch units per
// step, so note 60 gives 7680.
int PatchSnapshot::NoteToPitch(int note, bool customOn) const
{
    if (customOn)
        return (note >= 0 && note < 128) ? customTable[static_cast<std::size_t>(note)] : 0;
    return tuning ? tuning->NoteToPitch(note) : note * 128;
}

const TempoClock& SnapshotHost::Clock() const
{
    return mPlug.Clock();
}

void SnapshotHost::MakeRelativeWavPath(std::string& path) const
{
    // This dereferences wavFolder, so the snapshot must have been taken before a path is made
    // relative.
    platform::MakeRelativePath(path, *mSnapshot.wavFolder);
}

int SnapshotHost::VoiceIndex(const PolyVoice* voice) const
{
    return mPlug.VoiceIndex(voice);
}

Patch::Patch(Tarnvale& plug, const PatchSnapshot& snapshot) : mPlug(plug), mBuilding(true), mSnapshot(snapshot)
{
    // While building, Record answers host indices from these records instead of the plug-in's.
    mHostParams.reserve(kNumHostParams);
    for (int i = 0; i < kNumHostParams; ++i)
        mHostParams.push_back(std::make_unique<IParameter>());
    for (IParameter& p : mOwnParams)
        p.InitDoubleParam("", 0.0, 0.0, 1.0, 1.0);
    // Pointing at the plug-in's constant zero keeps both outputs readable before the output
    // parameters resolve them.
    masterOutLeft = masterOutRight = &plug.mConstZero;
    activeMasters.reserve(kNumSlots);
    mReports.reserve(2 * kNumHostParams);

    for (int s = 0; s < kNumSlots; ++s) {
        panelOrder[s] = s;
        // Each slot starts Empty, and its panel position equals its index.
        plug.Modules().SetupSlot(descriptors[s], *this, s, kTypeEmpty);
    }
    SetUpMasterParams();
    // The lists exist even before a slot is instantiated; the master outputs
    // then stand on their defaults, the voice sums.
    RebuildSources();
    // ParamChanged is called directly, not Changed, so FirstChanged and LastChanged stay INT_MIN
    // for set-up work.
    for (int idx : {static_cast<int>(kParamMasterOutLeft), static_cast<int>(kParamMasterOutRight)}) {
        Param(idx)->Set(Param(idx)->GetDefault());
        ParamChanged(idx);
    }
    // Setting up is not a change the host or the editor is told of.
    mReports.clear();
}

Patch::~Patch() = default;

// From here every branch on mBuilding forwards to the plug-in object; the host records must
// already have been exchanged.
void Patch::GoLive()
{
    mBuilding = false;
}

const double* Patch::ResolveSource(PolyVoice* voice, int position, int kind)
{
    return voice ? ResolveVoiceSource(*voice, position, kind) : ResolveMasterSource(position, kind);
}

int Patch::NoteToPitch(int note)
{
    // While building, this uses the patch's own customTuningOn, which a state may have set, rather
    // than the snapshot's flag.
    return mBuilding ? mSnapshot.NoteToPitch(note, customTuningOn) : mPlug.NoteToPitch(note);
}

IParameter* Patch::Param(int idx)
{
    return const_cast<IParameter*>(Record(idx));
}

// Indices -kNumExtraParams..-1 map to the extra records, so -1 gives the last one. Indices below
// kNumHostParams map to host records, the patch's own while building and the plug-in's once live.
// kParamSpare..kParamMasterOutRight map to the four own records. Any other index falls back to the
// first own record, so a caller never gets null.
const IParameter* Patch::Record(int idx) const
{
    if (idx < 0)
        return idx >= -kNumExtraParams ? &mExtraParams[idx + kNumExtraParams] : &mOwnParams[0];
    if (idx < kNumHostParams)
        return mBuilding ? mHostParams[static_cast<std::size_t>(idx)].get() : mPlug.GetParam(idx);
    if (idx >= kParamSpare && idx <= kParamMasterOutRight)
        return &mOwnParams[idx - kParamSpare];
    return &mOwnParams[0];
}

int Patch::ControlBlockLength() const
{
    return mBuilding ? mSnapshot.blockLength : mPlug.ControlBlockLength();
}

const TempoClock& Patch::Clock() const
{
    return mPlug.Clock();
}

std::string Patch::WavFolder() const
{
    return mBuilding ? *mSnapshot.wavFolder : mPlug.WavFolder();
}

void Patch::MakeRelativeWavPath(std::string& path) const
{
    platform::MakeRelativePath(path, WavFolder());
}

int Patch::VoiceIndex(const PolyVoice* voice) const
{
    return mPlug.VoiceIndex(voice);
}

bool Patch::VoiceInUse(const PolyVoice* voice) const
{
    return !mBuilding && mPlug.VoiceInUse(voice);
}

SlotDisplay* Patch::Display(int slot)
{
    return mBuilding ? nullptr : mPlug.Display(slot);
}

double Patch::SampleRate() const
{
    return mBuilding ? mSnapshot.sampleRate : mPlug.GetSampleRate();
}

// While building, only the first index ever passed and the latest one are kept, then the work
// stays on this patch.
void Patch::Changed(int index)
{
    if (!mBuilding) {
        mPlug.OnParamChange(index);
        return;
    }
    if (mFirstChanged == INT_MIN)
        mFirstChanged = index;
    mLastChanged = index;
    ParamChanged(index);
}

void Patch::SetParamFromEditor(int index, double normalized)
{
    if (!mBuilding) {
        mPlug.SetParamFromEditor(index, normalized);
        return;
    }
    // Every index updates its record, but only host parameter indices are queued as host
    // automation.
    Param(index)->SetParamNormalized(normalized);
    if (index >= 0 && index < kNumHostParams)
        mReports.push_back({index, normalized, true, false});
    Changed(index);
}

void Patch::ShowOnEditor(int index, double normalized)
{
    // This is queued with host false, so installing replays it to the editor alone.
    if (mBuilding)
        mReports.push_back({index, normalized, false, true});
    else if (EditorLink* editor = mPlug.GetEditorLink())
        editor->SetControlFromPlug(index, normalized);
}

void Patch::Retire(std::unique_ptr<Module> m)
{
    if (!mBuilding)
        mPlug.Retire(std::move(m));
    // else freed here: a patch is built off the audio thread
}

int Patch::VoicesReached() const
{
    // A patch being built gives every voice its values: which voices will be
    // active is known only when it is installed.
    return mBuilding ? kNumVoices : mPlug.ActiveVoiceCount();
}
