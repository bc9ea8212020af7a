// The patch-independent part of the plug-in: MIDI queue and learn, held keys,
// host time information, settings, tuning and the program copy buffer.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "core/Constants.h"
#include "core/HeldKeyList.h"
#include "core/ProgramChangeSchedule.h"
#include "core/ProgramStamp.h"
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

    // Answers about the current program. A menu or dialog keeps the live
    // program when it asks (LiveProgram, under the lock); its answer runs
    // through OnProgram, so that each step of it that would make a program
    // live, store or name the live program, or change its tuning, MIDI
    // sources or slot files acts only while that program is still live. Once
    // another is (the host changed or loaded one), such steps do nothing and
    // OnProgram returns false. Call it without the lock; answers do not nest.
    ProgramStamp LiveProgram() const { return {GetCurrentPresetIdx(), mInstalls, mLoads}; }
    bool OnProgram(const ProgramStamp& asked, const std::function<void()>& answer);
    // Under the lock: false when the calling thread runs an answer whose
    // program is no longer live (the answer is then refused).
    bool StillOnAskedProgram();
    // Under the lock, for an answer about the asked program as stored: false
    // when a load has replaced programs' contents since the question (the
    // answer is then refused); a change of program leaves it as stored.
    bool StillHoldsAskedProgram();
    // Under the lock: a load replaced programs' contents (ProgramStamp::loads).
    void ProgramsLoaded() override;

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
    // program: a stored program; -1 the live one.
    bool SaveProgramFile(const char* path, int program = -1);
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
    // Under the lock: a program was made live; load: by a load.
    void ProgramInstalled(bool load);
    // At a control-block start, after the queue's clock moved (the
    // schedule's BlockStart): the messages that are due run, in order.
    void RunDueMidiMessages();
    // Runs a due message; false: it stays at the head of the queue, and the
    // messages after it wait (a program change waiting for its patch).
    virtual bool RunMidiMessage(const MidiMessage& msg) = 0;

    // Under the lock: the parameter changes made while one lives are the
    // plug-in's own (the change handler's re-sends, the learn map's): MIDI
    // learn captures only a parameter the host or the editor changed.
    class OwnChanges {
    public:
        explicit OwnChanges(Synth& synth) : mSynth(synth) { ++mSynth.mOwnChanges; }
        ~OwnChanges() { --mSynth.mOwnChanges; }
        OwnChanges(const OwnChanges&) = delete;
        OwnChanges& operator=(const OwnChanges&) = delete;

    private:
        Synth& mSynth;
    };

    // The MIDI queue, its clock around program changes and the host's pace.
    ProgramChangeSchedule mSchedule;
    ITimeInfo mTimeInfo;
    EditorLink* mEditor = nullptr;
    int mCopySource = -1;
    StateChunk mCopyBuffer;
    int mSamplesLeft = 0;
    int mBlockLength = 0;
    bool mSustainDown = false;
    Settings mSettings;
    int mMidiLearnMap[kNumLearnControllers];
    Tuning mTuning;
    bool mLearning = false;
    bool mUnlearnMode = false;
    int mLearnedController = -1;
    int mLearnedParam = -1;
    ProgramStamp mLearnProgram; // a learn ends unlearnt when the program changes
    HeldKeyList mHeldKeys;
    int mStateVersion = kStateVersion;

private:
    struct AnswerGuard {
        std::thread::id thread;
        ProgramStamp asked;
        bool refused = false;
    };
    // Under the lock: the answer the calling thread runs, if any, still
    // stands (asStored: only a load ends it); a refusal is final.
    bool AnswerStands(bool asStored);

    std::uint64_t mInstalls = 0;
    std::uint64_t mLoads = 0;
    int mOwnChanges = 0;            // OwnChanges scopes open
    AnswerGuard* mAnswer = nullptr; // the answer OnProgram runs, under the lock
};
