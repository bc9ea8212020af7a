/*
 * Passes the editor's views and commands through to the Tarnvale plug-in. Slot, panel-position and
 * MIDI-source indexes are range-checked here, and a few calls take the plug-in lock themselves:
 * settings reads, the copy-buffer check and all-notes-off. Settings changes go through
 * ChangedSettings, which edits under the lock and hands back a copy; the file write then runs on
 * that copy after the lock is released. A chosen slot file is read before the lock is taken, and
 * the slot's parameter is set only if the asked program is still live. The update check and the
 * WAV frame count touch no plug-in state.
 */
#include "core/EngineView.h"

#include "core/Tarnvale.h"
#include "core/UpdateCheck.h"
#include "dsp/SamplePool.h"
#include "dsp/WavReader.h"

PluginMutex& EngineView::Lock()
{
    return mPlug.Mutex();
}

const ModuleCatalog& EngineView::Modules() const
{
    return mPlug.Modules();
}

const ModuleDescriptor& EngineView::Descriptor(int slot) const
{
    // An out-of-range slot, such as -1 or kNumSlots, reads slot 0's descriptor, so callers always
    // get a reference back.
    return mPlug.Descriptor(slot < 0 || slot >= kNumSlots ? 0 : slot);
}

int EngineView::PanelOrder(int position) const
{
    // A position outside 0..kNumSlots-1 answers 0 instead of reaching the plug-in.
    return (position >= 0 && position < kNumSlots) ? mPlug.PanelOrder(position) : 0;
}

const SourceList& EngineView::VoiceSources() const
{
    return mPlug.VoiceSources();
}

const SourceList& EngineView::MasterSources() const
{
    return mPlug.MasterSources();
}

const SourceList& EngineView::AllSources() const
{
    return mPlug.AllSources();
}

const IParameter& EngineView::Param(int index) const
{
    return *mPlug.GetParamEx(index);
}

int EngineView::CurrentProgram() const
{
    return mPlug.GetCurrentPresetIdx();
}

const char* EngineView::ProgramName(int program) const
{
    return mPlug.GetPresetName(program);
}

int EngineView::MidiSourceController(int source) const
{
    // A source outside 0..kNumMidiSources-1 answers -1 without reading the controller table.
    return (source >= 0 && source < kNumMidiSources) ? mPlug.GetMidiSources().controller[source] : -1;
}

std::string EngineView::TuningName() const
{
    return mPlug.TuningName();
}

const char* EngineView::VersionLabel() const
{
    return mPlug.VersionLabelText();
}

bool EngineView::IsLearning() const
{
    return mPlug.IsLearning();
}

bool EngineView::PanelRebuildPending() const
{
    return mPlug.PanelRebuildPending();
}

void EngineView::ClearPanelRebuild()
{
    mPlug.ClearPanelRebuild();
}

bool EngineView::HighlightSources() const
{
    return mPlug.HighlightSources();
}

void EngineView::SetHighlightSources(bool on)
{
    mPlug.SetHighlightSources(on);
}

Module* EngineView::DisplayModule(int slot) const
{
    if (slot < 0 || slot >= kNumSlots)
        return nullptr;
    // A master slot's display shows its master instance, which no voice owns.
    if (mPlug.Descriptor(slot).master)
        return mPlug.MasterModule(slot);
    // Other slots show voice 0's instance. Waking it first lets the idle ticks it held back be
    // caught up before the display reads its state.
    PolyVoice& voice = mPlug.Voice(0);
    voice.Wake(); // the display shows the instance as its idle ticks left it
    return voice.OwnModule(slot);
}

void EngineView::SetParam(int index, double normalized)
{
    mPlug.SetParamFromEditor(index, normalized);
}

void EngineView::PostRequest(int kind, int slotOrPosition, int argument, const ProgramStamp* asked)
{
    mPlug.PostGuiRequest(kind, slotOrPosition, argument, asked);
}

void EngineView::PlayNote(int key, int velocity)
{
    // A note-on on the first channel, with key and velocity masked to 7 bits. For example, key 200
    // becomes 200 & 0x7F = 72.
    MidiMessage m;
    m.status = 0x90;
    m.data1 = static_cast<std::uint8_t>(key & 0x7F);
    m.data2 = static_cast<std::uint8_t>(velocity & 0x7F);
    mPlug.ProcessMidiMsg(m);
}

void EngineView::AllNotesOff()
{
    // Unlike PlayNote, which hands its message to ProcessMidiMsg, this call takes the lock itself
    // around the engine's AllNotesOff.
    IMutexLock lock(mPlug.Mutex());
    mPlug.AllNotesOff();
}

void EngineView::ArmMidiLearn(bool on, bool unlearn)
{
    mPlug.ArmMidiLearn(on, unlearn);
}

void EngineView::SetMidiSourceController(int source, int controller)
{
    mPlug.SetMidiSourceController(source, controller);
}

void EngineView::SelectProgram(int program)
{
    mPlug.SelectProgram(program);
}

void EngineView::RenameProgram(const char* name)
{
    // The capture and rename happen first. The host is told of the program change under the lock,
    // and every parameter is reported to it after the lock has been released.
    mPlug.ModifyCurrentPreset(name);
    {
        IMutexLock lock(mPlug.Mutex());
        mPlug.InformHostOfProgramChange();
    }
    mPlug.ReportAllParamsToHost();
}

void EngineView::CaptureProgram()
{
    // A null name captures the live engine into the current program without renaming it.
    mPlug.ModifyCurrentPreset(nullptr);
}

void EngineView::CopyProgram()
{
    mPlug.CopyProgram();
}

void EngineView::PasteProgram()
{
    mPlug.PasteProgram();
}

bool EngineView::HasCopiedProgram() const
{
    // The copy buffer is read while the lock is held.
    IMutexLock lock(mPlug.Mutex());
    return mPlug.HasCopiedProgram();
}

void EngineView::InitProgram()
{
    mPlug.InitProgram();
}

bool EngineView::LoadProgramFile(const std::string& path)
{
    return mPlug.LoadProgramFile(path.c_str());
}

bool EngineView::SaveProgramFile(const std::string& path, int program)
{
    return mPlug.SaveProgramFile(path.c_str(), program);
}

ProgramStamp EngineView::LiveProgram() const
{
    return mPlug.LiveProgram();
}

bool EngineView::OnProgram(const ProgramStamp& asked, const std::function<void()>& commands)
{
    return mPlug.OnProgram(asked, commands);
}

bool EngineView::StillOnAskedProgram()
{
    return mPlug.StillOnAskedProgram();
}

bool EngineView::LoadBankFile(const std::string& path)
{
    return mPlug.LoadBankFile(path.c_str());
}

bool EngineView::SaveBankFile(const std::string& path)
{
    return mPlug.SaveBankFile(path.c_str());
}

std::string EngineView::StartupBank() const
{
    IMutexLock lock(mPlug.Mutex());
    return mPlug.GetSettings().StartupBank();
}

// A settings write syncs the file to disk, and processing waits for the
// plug-in lock: the change is made under the lock, the file is written from a
// copy after it.
template <typename Change>
static Settings ChangedSettings(Tarnvale& plug, Change change)
{
    IMutexLock lock(plug.Mutex());
    change(plug.GetSettings());
    // The return is by value, so the copy is taken before the lock is released. The caller's file
    // write then reads this snapshot even if the engine's settings change afterwards.
    return plug.GetSettings();
}

bool EngineView::SetStartupBank(const std::string& path)
{
    // The lambda holds path by reference. That is valid because ChangedSettings runs it before
    // returning; the write runs on the returned copy.
    return ChangedSettings(mPlug, [&](Settings& s) { s.SetStartupBankPath(path); }).WriteStartupBank();
}

bool EngineView::ClearStartupBank()
{
    return ChangedSettings(mPlug, [](Settings& s) { s.ForgetStartupBank(); }).ClearStartupBank();
}

std::string EngineView::WavFolder() const
{
    IMutexLock lock(mPlug.Mutex());
    return mPlug.GetSettings().WavFolder();
}

bool EngineView::MidiThru() const
{
    IMutexLock lock(mPlug.Mutex());
    return mPlug.GetSettings().MidiThru();
}

bool EngineView::IgnoreProgramChange() const
{
    IMutexLock lock(mPlug.Mutex());
    return mPlug.GetSettings().IgnoreProgramChange();
}

bool EngineView::SetWavFolderAndMidiOptions(const std::string& wavFolder, bool midiThru, bool ignoreProgramChange)
{
    // All three settings change under one hold of the lock and reach the file in a single
    // WriteSettings.
    return ChangedSettings(mPlug,
                           [&](Settings& s) {
                               s.SetWavFolder(wavFolder);
                               s.SetMidiThru(midiThru);
                               s.SetIgnoreProgramChange(ignoreProgramChange);
                           })
        .WriteSettings();
}

void EngineView::MakeRelativeWavPath(std::string& path) const
{
    IMutexLock lock(mPlug.Mutex());
    // The path is rewritten in place while the lock is held.
    mPlug.GetSettings().MakeRelativeWavPath(path);
}

std::string EngineView::SettingsFolder() const
{
    IMutexLock lock(mPlug.Mutex());
    return mPlug.GetSettings().SettingsFolder();
}

int EngineView::LoadTuningFile(const std::string& path, bool exact)
{
    return mPlug.LoadTuningFile(path.c_str(), exact);
}

void EngineView::ResetCustomTuning()
{
    mPlug.ResetCustomTuning();
}

std::string EngineView::UpdateServer() const
{
    IMutexLock lock(mPlug.Mutex());
    return mPlug.GetSettings().UpdateServer();
}

int EngineView::CheckForUpdate(platform::MessageUi& ui, const std::string& server)
{
    // The global qualifier calls the free CheckForUpdate, not this static member of the same name.
    return ::CheckForUpdate(ui, server);
}

void EngineView::SetSlotFile(int slot, const std::string& path, int paramIndex, double plainValue)
{
    // An out-of-range slot does nothing: no file is read and no parameter changes.
    if (slot < 0 || slot >= kNumSlots)
        return;
    // Runs before the lock is taken, so reading the file does not hold up processing.
    mPlug.ChooseSlotFile(slot, path);
    IMutexLock lock(mPlug.Mutex());
    // If another program went live after the question, the slot's parameter is left alone.
    if (!mPlug.StillOnAskedProgram())
        return;
    IParameter* p = mPlug.GetParamEx(paramIndex);
    // The plain value goes through the parameter's own mapping to get the normalised value that
    // SetParamFromEditor expects.
    mPlug.SetParamFromEditor(paramIndex, p->ParamNormalized(plainValue));
}

SlotSampleView EngineView::SlotSample(int slot) const
{
    SlotSampleView v;
    if (slot < 0 || slot >= kNumSlots)
        return v;
    // This reference points into the descriptor, so it is read while the caller holds the lock.
    const std::shared_ptr<const SampleData>& s = mPlug.Descriptor(slot).fileData.loadedSample;
    // The sample is refused when it is absent or empty, or when left holds fewer than length
    // frames. For example, length 48000 with left.size() 1000 gives an empty view, so
    // left[0..length) is always readable.
    if (!s || s->length == 0 || s->left.size() < s->length)
        return v;
    // hold shares ownership of the SampleData, so left stays valid after the lock is released even
    // if the slot loads another sample.
    v.hold = s;
    v.left = s->left.data();
    v.length = s->length;
    v.fileLength = s->fileLength;
    v.stereo = s->stereo;
    v.path = s->path;
    return v;
}

std::uint32_t EngineView::WavFileFrames(const std::string& path)
{
    WavReader reader;
    // A file that Open refuses reports 0 frames.
    return reader.Open(path) ? reader.Frames() : 0;
}
