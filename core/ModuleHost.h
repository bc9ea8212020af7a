// What a module may ask of the engine that owns it. The plug-in object
// implements it; module tests can run a module with a small host of their own.
// Every call comes under the plug-in lock, like the module operations.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "dsp/SineMemo.h"

class IParameter;
class PolyVoice;
class SlotDisplay;
class TempoClock;

class ModuleHost {
public:
    // The published value a selector position resolves to: in the voice's
    // source list for a voice instance, else in the master list; null when
    // nothing resolves (reads as 0).
    virtual const double* ResolveSource(PolyVoice* voice, int position, int kind) = 0;
    // The tuned FinePitch of a MIDI note.
    virtual int NoteToPitch(int note) = 0;
    // A parameter record of the signed index space (extra -288..-1, host
    // 0..299, own 300..303).
    virtual IParameter* Param(int index) = 0;
    // Samples per control block: (integer sample rate) / 1000.
    virtual int ControlBlockLength() const = 0;
    virtual const TempoClock& Clock() const = 0;
    // The user's folder for samples; empty when none is set.
    virtual std::string WavFolder() const = 0;
    // Shortens a path under the WAV folder to the part below it, by the
    // settings' rule; other paths stay as they are.
    virtual void MakeRelativeWavPath(std::string& path) const = 0;
    // A voice's place among the voices (0 for none, the master instance's)
    // and whether it holds a note now. A voice's place never changes, so a
    // module may ask for it from its constructor.
    virtual int VoiceIndex(const PolyVoice* voice) const = 0;
    virtual bool VoiceInUse(const PolyVoice* voice) const = 0;
    // The display controls of a slot's panel; null while the editor shows none.
    virtual SlotDisplay* Display(int slot) = 0;
    // The sample memory (bytes) the other slots' samples leave for a slot's.
    virtual std::uint64_t SampleRoom(int /*slot*/) const { return std::numeric_limits<std::uint64_t>::max(); }
    // A parameter set-up made record `index` a source selector. Nothing for
    // the plug-in to do (the descriptor's port lists drive the source lists);
    // a checking host compares the two.
    virtual void SelectorSetUp(int /*index*/) {}

    // The sines its modules remember: theirs alone, as they run under its
    // lock (a thread's own memo would be allocated on a host's audio thread
    // the first time it calls).
    SineMemo& Sines() { return mSines; }

protected:
    ~ModuleHost() = default;

private:
    SineMemo mSines;
};
