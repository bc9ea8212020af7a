// Runs one module type on its own, for module tests and benchmarks.
//
// The module under test is voice 0's instance of slot 0 in a real plug-in
// object (tv::test::Engine: a temporary HOME, the sample rate and block size
// set through the dispatcher, the plug-in activated). The rig then drives that
// instance directly and nothing else in the engine runs: a control tick
// (ControlTick(sounding)) before every L-th sample, L being the control block
// length (sample rate / 1000, so 44 at 44.1 kHz), and ProcessSample for every
// sample.
//
//   ModuleRig rig(kTypeLadder, 48000.0);    // a "Filter (Ladder)" at 48 kHz
//   rig.SetParam(Ladder::kMode, 1.0);       // a block parameter, plain value
//   double& in = rig.Connect(Ladder::kInput1); // the selector now reads `in`
//   in = 0.5;
//   std::vector<double> y = rig.Run(4800);  // 4800 samples of audio output 0
//   y = rig.Run(480, kSignalAudio, 0, [&](long i) { in = x[i]; });  // feed per sample
//
// Parameters: SetParam(i, plain) stores the plain value in the slot's host
// record and runs the plug-in's change handler, which hands it to the module
// (SetParam of the module), as a host or the editor would; the value is stored
// as given, without clamping. SetExtraParam(j, plain) likewise for extra
// parameter j. To hand a module a value no record can hold, call
// Get().SetParam directly.
//
// Inputs: Connect(i) points source-selector parameter i (of any kind; the kind
// is taken from the slot's descriptor; i is the port value, a block index or
// -16..-1 for extra parameter i + 16) at a double that the rig owns and
// returns a reference to it, valid for the rig's lifetime: what you write
// there is what the module reads from then on. Each call takes a fresh value
// (eight per kind). Select(i, "Voice") chooses an engine source by its short
// name instead (e.g. "Voice" trigger, "Velo", "Note", "MID1", "On");
// Disconnect(i) selects "off", which reads 0. Behind Connect is a feeder
// instance in slot 17 (voice 0's) with eight outputs of each kind, whose
// published values the rig hands out; nothing ever runs it, so leave slot 17
// alone.
//
// Outputs: Output(kind, i) is the published value of output i of a kind
// (kSignalAudio, kSignalMod, kSignalGate, kSignalSync), which is what other
// modules and the voices sum read: an output computed per sample shows the
// value computed on the previous sample, one computed per control block the
// value of the previous block. Run records it after each sample.
//
// Pitch and key: the module reads the voice's; they start at note 60
// (FinePitch 7680, key 60). SetPitch takes a FinePitch (1/128 semitone).
// Voice() gives voice 0 for its source values (note, notePlus, velo, polyA,
// voiceTrigger); Plug() the plug-in object (e.g. GetMidiSources().value[n],
// the value of "MID<n+1>").
#pragma once

#include <functional>
#include <vector>

#include "core/EngineFixture.h"
#include "modules/faces/ModuleTypeIds.h"

class Module;
class PolyVoice;
class Tarnvale;

namespace tv::test {

class ModuleRig {
public:
    static constexpr int kSlot = 0;
    static constexpr int kFeederSlot = 17;
    static constexpr int kFeedsPerKind = 8;

    explicit ModuleRig(int type, double sampleRate = 44100.0);

    Tarnvale& Plug() { return mEngine.Plug(); }
    PolyVoice& Voice();
    Module& Get(); // the instance under test
    double SampleRate() const { return mSampleRate; }
    int BlockLength() const { return mBlockLength; }

    void SetParam(int i, double plain);
    void SetExtraParam(int j, double plain);

    double& Connect(int selector);
    void Select(int selector, const char* shortName);
    void Disconnect(int selector);

    void SetPitch(int finePitch);
    void SetKey(int key);
    // The flag handed to ControlTick (a voice's in-use flag); true by default.
    void SetSounding(bool sounding) { mSounding = sounding; }

    // One sample: the control tick first when a block starts, then ProcessSample.
    void Step();
    // n samples; returns the published value of one output after each sample.
    // beforeSample(i) runs before sample i (counted from this call's start).
    std::vector<double> Run(long n, int kind = kSignalAudio, int index = 0,
                            const std::function<void(long)>& beforeSample = nullptr);
    double Output(int kind, int index = 0);
    // Samples run so far; the next control tick comes when this is a multiple of L.
    long SamplesRun() const { return mSamples; }

private:
    int SelectorKind(int selector);
    int ParamIndex(int selector) const;

    Engine mEngine;
    double mSampleRate;
    int mBlockLength = 0;
    bool mSounding = true;
    long mSamples = 0;
    int mNextFeed[6] = {};
};

} // namespace tv::test
