// The engine as the editor sees it: read-only views of the patch and the
// commands the editor may give. The editor reaches the engine through this
// header alone (plus the plain records it names); the engine never includes
// anything of the editor.
//
// Threads and lock: the editor calls from its own thread. Views read engine
// state that the audio thread changes (slot operations run there): read them
// while holding Lock(), and copy what must outlive the hold. Commands take
// the lock themselves; call them without holding it (they may read files or
// prepare module instances first), except where noted.
#pragma once

#include <string>

#include "core/Constants.h"

class IParameter;
class Module;
class ModuleCatalog;
class ModuleDescriptor;
class PluginMutex;
class SourceList;
class Tarnvale;
namespace platform {
class MessageUi;
}

class EngineView {
public:
    explicit EngineView(Tarnvale& plug) : mPlug(plug) {}

    PluginMutex& Lock();

    // Views (hold Lock()).
    const ModuleCatalog& Modules() const;
    const ModuleDescriptor& Descriptor(int slot) const;
    int PanelOrder(int position) const;
    const SourceList& VoiceSources() const;
    const SourceList& MasterSources() const;
    const SourceList& AllSources() const;
    // A parameter record of the signed index space; the spare record for
    // indexes outside it.
    const IParameter& Param(int index) const;
    int CurrentProgram() const;
    const char* ProgramName(int program) const;
    int MidiSourceController(int source) const;
    std::string TuningName() const;
    const char* VersionLabel() const;
    bool IsLearning() const;
    // The slot panels need rebuilding (set by slot changes, program loads).
    bool PanelRebuildPending() const;
    void ClearPanelRebuild();
    bool HighlightSources() const;
    void SetHighlightSources(bool on);
    // The instance whose display controls a slot's panel shows: the master
    // instance, else voice 0's.
    Module* DisplayModule(int slot) const;

    // Commands.
    // A parameter of the signed index space from a normalised value: the
    // record, the host (host parameters) and the change handler.
    void SetParam(int index, double normalized);
    // A slot change for the next process call (kinds of core/GuiRequest.h).
    void PostRequest(int kind, int slotOrPosition, int argument);
    // The drone: a note-on at the next control block, and all notes off.
    void PlayNote(int key, int velocity);
    void AllNotesOff();
    void ArmMidiLearn(bool on, bool unlearn);
    void SetMidiSourceController(int source, int controller);
    void SelectProgram(int program);
    // The live engine captured into the current program, which takes the
    // name unless it is empty; the host is told and gets every parameter.
    void RenameProgram(const char* name);
    // The live engine captured into the current program (before saving it).
    void CaptureProgram();
    void CopyProgram();
    void PasteProgram();
    // The copy buffer holds a program (Paste is possible).
    bool HasCopiedProgram() const;
    void InitProgram();
    bool LoadProgramFile(const std::string& path);
    bool SaveProgramFile(const std::string& path);
    bool LoadBankFile(const std::string& path);
    bool SaveBankFile(const std::string& path);
    // Settings kept in the settings file.
    std::string StartupBank() const;
    bool SetStartupBank(const std::string& path);
    bool ClearStartupBank();
    std::string WavFolder() const;
    bool MidiThru() const;
    bool IgnoreProgramChange() const;
    // The three settings above, stored in the settings file at once.
    bool SetWavFolderAndMidiOptions(const std::string& wavFolder, bool midiThru, bool ignoreProgramChange);
    void MakeRelativeWavPath(std::string& path) const;
    std::string SettingsFolder() const;
    // Tuning: 0 when the file was read, else the failure code.
    int LoadTuningFile(const std::string& path, bool exact);
    void ResetCustomTuning();
    // The server the update check asks (a setting).
    std::string UpdateServer() const;
    // The update check against server: blocks for up to 10 s, so run it off
    // the editor's thread. Touches no engine state and takes no lock, so a
    // thread that runs it never waits for the plug-in.
    static int CheckForUpdate(platform::MessageUi& ui, const std::string& server);
    // A slot's file (wave table or sample): reads it outside the plug-in
    // lock (a failed sample is tried again), gives it to the slot and hands
    // the slot's parameter the value that makes the modules take it.
    void SetSlotFile(int slot, const std::string& path, int paramIndex, double plainValue);

private:
    Tarnvale& mPlug;
};
