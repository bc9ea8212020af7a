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

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Constants.h"
#include "core/ProgramStamp.h"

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

// What the editor draws of a slot's loaded sample: its left channel at the
// host rate and its lengths. `hold` keeps the buffers alive after the lock
// is let go; an empty view has no buffer.
struct SlotSampleView {
    std::shared_ptr<const void> hold;
    const float* left = nullptr;
    std::uint32_t length = 0;     // frames at the host rate
    std::uint32_t fileLength = 0; // frames in the file
    bool stereo = false;
    std::string path; // the full path the sample was loaded from
};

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
    // The live program, kept by a menu or dialog about the current program
    // when it asks.
    ProgramStamp LiveProgram() const;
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
    // The sample the slot holds now; an empty view when none.
    SlotSampleView SlotSample(int slot) const;

    // Commands.
    // Runs an answer's commands on the program its question was about: each
    // command that would make a program live, store or name the live
    // program, or change its tuning, MIDI sources or slot files then acts
    // only while that program is still live. False when one was refused (the
    // host changed or loaded the program meanwhile): it and the rest changed
    // nothing.
    bool OnProgram(const ProgramStamp& asked, const std::function<void()>& commands);
    // Hold Lock(), within OnProgram: the asked program is still live (for a
    // write of the answer's own, such as a parameter it sets).
    bool StillOnAskedProgram();
    // A parameter of the signed index space from a normalised value: the
    // record, the host (host parameters) and the change handler.
    void SetParam(int index, double normalized);
    // A slot change for the next process call (kinds of core/GuiRequest.h),
    // about the program `asked` (none: the live one); dropped, and the
    // editor told, when another program is live by then.
    void PostRequest(int kind, int slotOrPosition, int argument, const ProgramStamp* asked = nullptr);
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
    // program: a stored program; -1 the live one. Within OnProgram a stored
    // program is saved only while no load has replaced it since the question.
    bool SaveProgramFile(const std::string& path, int program = -1);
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
    // Frames of a WAV file as the WAV reader parses it; 0 when it cannot be
    // read (a file that is not regular included). Reads the file: no lock.
    static std::uint32_t WavFileFrames(const std::string& path);

private:
    Tarnvale& mPlug;
};
