// The patch-independent part of the plug-in: MIDI queue and learn, held keys,
// host time information, settings, tuning and the program copy buffer.
#pragma once

#include <string>

#include "core/Constants.h"
#include "core/HeldKeyList.h"
#include "core/Settings.h"
#include "tuning/Tuning.h"
#include "framework/IPlugVST.h"

class EditorLink;

class Synth : public IPlugVST {
public:
    // settingsFile: the settings file to use (Settings::DefaultFile() for the
    // user's); empty keeps no settings.
    Synth(vst::HostCallback host, const std::string& settingsFile);
    ~Synth() override;

    void Reset() override;
    void OnParamChange(int paramIdx) override;
    void OnActivate(bool active) override;
    void ProcessMidiMsg(const MidiMessage& msg) override;

    virtual void AllNotesOff() = 0;
    virtual void InitMasterParams() = 0;
    virtual void SelectProgram(int idx);
    virtual void InitProgram();
    virtual bool MtsShouldFilterNote(int note);
    virtual int NoteToPitch(int note);

    // Enumeration set-up of a host parameter.
    void InitHostEnumParam(int hostIdx, const char* name, int defaultIdx, int count, const char* const* texts);
    void ReportAllParamsToHost();

    // MIDI learn.
    void ArmMidiLearn(bool on, bool unlearn);
    void CompleteMidiLearn();
    bool IsLearning() const { return mLearning; }
    int MidiLearnTarget(int controller) const
    {
        return (controller >= 0 && controller < kNumLearnControllers) ? mMidiLearnMap[controller] : -1;
    }
    void SetMidiLearnEntry(int controller, int param)
    {
        if (controller >= 0 && controller < kNumLearnControllers)
            mMidiLearnMap[controller] = param;
    }

    // Tuning.
    int LoadTuningFile(const char* path, bool exact);
    void ResetTuning();
    std::string TuningName();
    Tuning& GetTuning() { return mTuning; }

    // Programs and banks.
    void CopyProgram();
    void PasteProgram();
    // Under the lock: Paste has a program to paste.
    bool HasCopiedProgram() const { return !mCopyBuffer.Empty(); }
    void LoadStartupBank();
    bool ReadBankImage(const unsigned char* bytes, int size);
    bool SaveProgramFile(const char* path);
    bool SaveBankFile(const char* path);
    bool LoadProgramFile(const char* path);
    bool LoadBankFile(const char* path);

    Settings& GetSettings() { return mSettings; }
    const ITimeInfo& TimeInfo() const { return mTimeInfo; }
    int SamplesLeftInBlock() const { return mSamplesLeft; }
    int StateVersion() const { return mStateVersion; }
    void SetEditorLink(EditorLink* link) { mEditor = link; }
    EditorLink* GetEditorLink() const { return mEditor; }

protected:
    // Runs the queued messages that are due at a control-block start.
    void DispatchMidiEvents();
    // Runs a due message; false holds it, and every message after it, in the
    // queue until a later block start.
    virtual bool RunMidiMessage(const MidiMessage& msg) = 0;

    MidiQueue mMidiQueue{1024};
    ITimeInfo mTimeInfo;
    EditorLink* mEditor = nullptr;
    int mCopySource = -1;
    StateChunk mCopyBuffer;
    int mSamplesLeft = 0;
    int mBlockLength = 0;
    Settings mSettings;
    int mMidiLearnMap[kNumLearnControllers];
    Tuning mTuning;
    bool mLearning = false;
    bool mUnlearnMode = false;
    int mLearnedController = -1;
    int mLearnedParam = -1;
    HeldKeyList mHeldKeys;
    int mStateVersion = kStateVersion;
};
