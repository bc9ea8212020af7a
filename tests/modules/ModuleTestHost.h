// Runs one module type on its own, without a plug-in object: the host answers
// the module's questions (sources, parameter records, tuning, block length,
// tempo clock, display controls) from fields the test sets.
//
//   ModuleTestHost m(kTypeLadder, 48000.0);  // a "Filter (Ladder)" at 48 kHz
//   m.SetParam(Ladder::kCutoff, 0.5);        // plain value, straight to SetParam
//   double& in = m.Connect(Ladder::kInput1); // the selector now reads `in`
//   in = 0.5;
//   std::vector<double> y = m.Run(4800);     // audio output 0 after each sample
//
// Timing is the engine's: ControlTick(sounding) before every L-th sample (L =
// rate / 1000), ProcessSample every sample; with RunClock(true) the tempo
// clock ticks at block starts and counts every sample, as for a master slot.
// Parameters: SetParam(i, plain) stores the plain value in the block's record
// (unclamped) and hands it to the module; SetExtraParam(j, plain) likewise for
// extra parameter j. Inputs: Connect(i) points selector i (a block index, or
// -16..-1 for extra parameter i + 16) at a double the host owns; selector
// positions here are the host's own (0 "off", p > 0 the p-th feed of the
// kind). Outputs: Output(kind, i) is the published value, one step old.
// Pitch and key start at note 60; NoteToPitch is equal temperament.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/PolyVoice.h"
#include "core/SlotDisplay.h"
#include "core/TempoClock.h"
#include "framework/IParameter.h"
#include "modules/faces/ModuleTypeIds.h"

class Module;

namespace tv::test {

// Display controls that record what a module shows.
class RecordingDisplay : public SlotDisplay {
public:
    int Type() const override { return type; }
    int Count() const override { return static_cast<int>(hidden.size()); }
    void SetValue(int i, double v) override { values.at(static_cast<std::size_t>(i)) = v; }
    void SetText(int i, const char* t) override { texts.at(static_cast<std::size_t>(i)) = t; }
    void SetHidden(int i, bool h) override { hidden.at(static_cast<std::size_t>(i)) = h; }
    void SetDirty(int i) override { ++dirty.at(static_cast<std::size_t>(i)); }
    bool TakeClick(int i) override
    {
        const bool c = clicked.at(static_cast<std::size_t>(i));
        clicked.at(static_cast<std::size_t>(i)) = false;
        return c;
    }
    // A panel of n display controls, all shown.
    void Resize(int n);

    std::vector<double> values;
    std::vector<std::string> texts;
    std::vector<bool> hidden;
    std::vector<int> dirty;
    std::vector<bool> clicked; // set by a test: a click on button i waits
    int type = 0;
};

class ModuleTestHost final : public ModuleHost {
public:
    static constexpr int kSlot = 0;
    static constexpr int kFeedsPerKind = 16;

    // A voice instance (or the master instance) of the type, created and
    // given the sample rate and every parameter's default as the engine does.
    explicit ModuleTestHost(int type, double sampleRate = 44100.0, bool master = false);
    ~ModuleTestHost();

    Module& Get() { return *mModule; }
    ModuleDescriptor& Descriptor() { return mDesc; }
    IParameter& Record(int i) { return *Param(kSlot * kParamsPerSlot + i); }
    double SampleRate() const { return mSampleRate; }
    int BlockLength() const { return mBlockLength; }

    void SetParam(int i, double plain);
    void SetExtraParam(int j, double plain);
    // The same by selector numbering: block index i, or extra parameter
    // i + 16 for i < 0.
    IParameter& RecordAt(int i) { return *Param(ParamIndex(i)); }
    void SetAt(int i, double plain) { i >= 0 ? SetParam(i, plain) : SetExtraParam(i + kParamsPerSlot, plain); }
    // The selector's kind from the descriptor; kSignalNone when i selects nothing.
    int SelectorKind(int selector) const;
    double& Connect(int selector);
    void Disconnect(int selector);
    // Every selector of the type connected to a fresh feed; returns the feeds.
    std::vector<double*> ConnectAll();
    // Points gate selector i at the voice's trigger (VoiceTrigger()), a
    // value that only the calls that wake a voice change.
    void ConnectTrigger(int selector);
    double& VoiceTrigger() { return mVoice.voiceTrigger; }
    // From now on selectors resolve to the published outputs of a plain
    // module (kFeedsPerKind of each kind, with run storage) instead of the
    // host's own values, so that a run test can bind the module's inputs to
    // its run values. Call before the first Connect.
    Module& UseFeeder();

    void SetPitch(int finePitch) { mPitch = finePitch; }
    void SetKey(int key) { mKey = key; }
    void SetSounding(bool sounding) { mSounding = sounding; }
    void RunClock(bool on) { mRunClock = on; }
    TempoClock& Clock() { return mClock; }
    void SetWavFolder(const std::string& folder) { mWavFolder = folder; }
    // The sample memory the host says the slot's sample may take.
    void SetSampleRoom(std::uint64_t bytes) { mSampleRoom = bytes; }
    // The slot panel's display controls; none until ShowPanel.
    RecordingDisplay& ShowPanel(int controls);

    void Step();
    std::vector<double> Run(long n, int kind = kSignalAudio, int index = 0,
                            const std::function<void(long)>& beforeSample = nullptr);
    double Output(int kind, int index = 0);
    long SamplesRun() const { return mSamples; }
    // The kind of every source the module asked to resolve, in order.
    std::vector<int> resolvedKinds;
    // The records the parameter set-up made source selectors.
    std::vector<int> selectorRecords;

    // ModuleHost.
    const double* ResolveSource(PolyVoice* voice, int position, int kind) override;
    int NoteToPitch(int note) override { return note * 128; }
    IParameter* Param(int index) override;
    int ControlBlockLength() const override { return mBlockLength; }
    const TempoClock& Clock() const override { return mClock; }
    std::string WavFolder() const override { return mWavFolder; }
    void MakeRelativeWavPath(std::string& path) const override;
    int VoiceIndex(const PolyVoice* voice) const override { return voice ? voice->index : 0; }
    bool VoiceInUse(const PolyVoice* voice) const override { return voice && voice->inUse; }
    SlotDisplay* Display(int slot) override { return slot == kSlot && mDisplayShown ? &mDisplay : nullptr; }
    void SelectorSetUp(int index) override { selectorRecords.push_back(index); }
    std::uint64_t SampleRoom(int) const override { return mSampleRoom; }

private:
    int ParamIndex(int selector) const;

    double mSampleRate;
    int mBlockLength;
    std::array<IParameter, kNumExtraParams + kParamMasterOutRight + 1> mRecords;
    ModuleDescriptor mDesc;
    PolyVoice mVoice;
    std::unique_ptr<Module> mModule;
    TempoClock mClock;
    double* FeedAt(int kind, int k);

    double mFeeds[kSignalSync + 1][kFeedsPerKind] = {};
    ModuleDescriptor mFeederDesc;
    std::unique_ptr<Module> mFeeder;
    int mNextFeed[kSignalSync + 1] = {};
    int mPitch = 60 * 128;
    int mKey = 60;
    bool mSounding = true;
    bool mRunClock = false;
    std::uint64_t mSampleRoom = std::numeric_limits<std::uint64_t>::max();
    long mSamples = 0;
    std::string mWavFolder;
    RecordingDisplay mDisplay;
    bool mDisplayShown = false;
};

// The built types (a DSP class in the registry) whose fresh voice instance
// (48 kHz, default settings, inputs unconnected) answers `has` true: the
// catalogue-wide tests take their types from here, never from a list.
std::vector<int> TypesWhose(bool (*has)(Module& m));
// Their display names, comma-separated.
std::string TypeNames(const std::vector<int>& types);
// Whether the module binds a run on its own settings (its inputs read no
// other module's runs).
bool BindsAlone(Module& m);

} // namespace tv::test
