// Base of every module's signal processing, and itself the empty module.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class ModuleDescriptor;
class ModuleHost;
class PolyVoice;
class RunBinder;

// Read by an unconnected input over a run.
inline constexpr double kRunZero = 0.0;

// An input's values during a run of samples: one per sample (step 1) or one
// for the whole run (step 0).
struct RunInput {
    const double* values = &kRunZero;
    std::ptrdiff_t step = 0;
    double operator[](int i) const { return values[i * step]; }
};

class Module {
public:
    Module(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);
    virtual ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    virtual void SetSampleRate(double /*sampleRate*/) {}
    virtual void ControlTick(bool /*sounding*/) {}
    virtual void ProcessSample() {}
    virtual void SetKeySource(const int* /*key*/) {}
    virtual void SetPitchSource(const int* /*pitch*/) {}
    virtual void SetParam(unsigned /*idx*/, double /*value*/) {}
    virtual void SetExtraInput(unsigned /*idx*/, double /*value*/) {}
    virtual void UpdateDisplay() {}

    // Idle ticks (ControlTick(false)) may wait: a voice that does not sound
    // holds them back while every module of its run list allows it, and
    // gives their count to CatchUpIdleTicks when it wakes (at a note, a
    // release, a change of its modules' parameters, slots or rate, and before
    // a display refresh). A module allows it when, in its present settings
    // and with its inputs as they are now, CatchUpIdleTicks(n) leaves it as n
    // idle ticks would, as long as its inputs change only through the calls
    // that wake its voice (see InputWaitsForWake). Modules that say nothing
    // get every idle tick.
    virtual bool IdleTicksCanWait() const { return false; }
    virtual void CatchUpIdleTicks(std::int64_t /*ticks*/) {}
    // The type keeps the base's empty ControlTick: its idle ticks can always
    // wait (set by CreateModule).
    bool EmptyControlTick() const { return mEmptyControlTick; }
    void SetEmptyControlTick() { mEmptyControlTick = true; }
    // The type keeps the base's empty ProcessSample: a voice need not call it
    // (set by CreateModule).
    bool EmptyProcessSample() const { return mEmptyProcessSample; }
    void SetEmptyProcessSample() { mEmptyProcessSample = true; }

    // Runs: a type with a run version processes up to kMaxRun samples in one
    // call, exactly as that many ProcessSample calls would (the type overrides
    // ProcessRun; HasRunVersion is set by CreateModule). BindRun declares
    // the kinds it writes per sample and binds its inputs (false: this voice
    // cannot run it, see RunBinder); the voice calls it again whenever
    // parameters, slots or the patch change.
    static constexpr int kMaxRun = 64;
    bool HasRunVersion() const { return mHasRunVersion; }
    virtual bool BindRun(RunBinder& /*binder*/) { return false; }
    // A setting other than a source selector that BindRun's answer depends
    // on: changing it plans the voices' runs again (a selector always does).
    virtual bool RunsDependOn(unsigned /*idx*/) const { return false; }
    virtual void ProcessRun(int /*n*/) {}
    // The same run of this instance and of `other`, the same slot's instance
    // in another voice (a type whose samples wait on each other may fill the
    // waits with the other voice's work).
    virtual void ProcessRunPair(Module& other, int n)
    {
        ProcessRun(n);
        other.ProcessRun(n);
    }
    // The same of four voices' instances: this and b, c and d go in pairs
    // unless the type fills its waits with more chains.
    virtual void ProcessRunQuad(Module& b, Module& c, Module& d, int n)
    {
        ProcessRunPair(b, n);
        c.ProcessRunPair(d, n);
    }
    // Output `index` of a kind as published at each sample of the last run,
    // at entry -1 as published before it, and at entry n the next value to
    // publish; null without run storage.
    double* RunValues(int kind, int index);
    // Run storage for every output (set by CreateModule for types with a run
    // version, never on the audio thread).
    void AllocateRuns();

    // Published output values of a kind (1 audio, 2 control, 3 gate, 5 sync).
    std::vector<double>* Published(int kind);
    double* PublishedValue(int kind, int index);

    ModuleDescriptor* Descriptor() const { return mDesc; }
    // Binds an instance made ahead with a scratch descriptor and host to its
    // slot's descriptor of the same type and the patch it joins (see
    // ModuleCatalog::Create).
    void Rebind(ModuleDescriptor* desc, ModuleHost* host)
    {
        mDesc = desc;
        mHost = host;
    }
    PolyVoice* Voice() const { return mVoice; }
    ModuleHost* Host() const { return mHost; }

    // A published value is finite: a module fed its own output (directly or
    // round a loop) cannot keep an overflow or a NaN going past the sample
    // that made it. (Written as a compare of the magnitude, which compiles
    // without a branch.)
    static double Finite(double v) { return std::fabs(v) <= std::numeric_limits<double>::max() ? v : 0.0; }

protected:
    // Resolves a source selector's position into a pointer to a published
    // value, in the voice's list for a voice instance, else in the master
    // list; null when nothing resolves.
    const double* ResolveInput(double position, int kind) const;
    static double Read(const double* input) { return input ? *input : 0.0; }
    // An unconnected input, or one of the voice's own values that change only
    // through calls that wake the voice (its note-on trigger).
    bool InputWaitsForWake(const double* input) const;

    // Copy pending values to the published ones (the publish rule). Modules
    // have few outputs: small sizes are stored directly.
    static void Copy(const std::vector<double>& from, std::vector<double>& to)
    {
        switch (from.size()) {
        case 0:
            return;
        case 1:
            to[0] = Finite(from[0]);
            return;
        case 2:
            to[0] = Finite(from[0]);
            to[1] = Finite(from[1]);
            return;
        default:
            for (std::size_t i = 0; i < from.size(); ++i)
                to[i] = Finite(from[i]);
        }
    }
    // A run of a kind's outputs starts with the published values (entry -1)
    // and the publish of the pending ones (entry 0), and ends with entry n - 1
    // published and entry n pending.
    void BeginRun(int kind);
    void EndRun(int kind, int n);
    std::vector<double>* PendingOf(int kind);

    void PublishAudio() { Copy(mAudioPending, mAudioOut); }
    void PublishMod() { Copy(mModPending, mModOut); }
    void PublishGate() { Copy(mGatePending, mGateOut); }
    void PublishSync() { Copy(mSyncPending, mSyncOut); }
    // The same rule for one output: output i of the kind takes `value` (0 when
    // it is not finite). For outputs published apart from the others (a mono
    // copy, a gate shown at once) and for one-output modules' sample loops.
    void PublishAudio(std::size_t i, double value) { mAudioOut[i] = Finite(value); }
    void PublishMod(std::size_t i, double value) { mModOut[i] = Finite(value); }
    void PublishGate(std::size_t i, double value) { mGateOut[i] = Finite(value); }
    void PublishSync(std::size_t i, double value) { mSyncOut[i] = Finite(value); }

public:
    std::vector<double> mAudioOut;
    std::vector<double> mModOut;
    std::vector<double> mGateOut;
    std::vector<double> mSyncOut;

protected:
    ModuleDescriptor* mDesc;
    ModuleHost* mHost;
    std::vector<double> mAudioPending;
    std::vector<double> mModPending;
    std::vector<double> mGatePending;
    std::vector<double> mSyncPending;
    PolyVoice* mVoice;
    static constexpr std::size_t kRunStride = kMaxRun + 2; // entries -1 .. kMaxRun
    std::vector<double> mRuns;     // kRunStride values per output, kinds in the order audio, mod, gate, sync
    std::size_t mRunFirst[6] = {}; // by kind: its first output's place in mRuns
    bool mEmptyControlTick = false;
    bool mEmptyProcessSample = false;
    bool mHasRunVersion = false;

    template <typename T>
    friend std::unique_ptr<Module> CreateModule(ModuleDescriptor*, PolyVoice*, ModuleHost*);
};
