// One of the 64 voices: its module instances, key, pitch with glide, the
// voice-level sources and the output envelope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/Constants.h"
#include "core/Glide.h"
#include "core/Module.h"
#include "dsp/ExpEnvelope.h"

class Tarnvale;

// The voice's output envelope: attack, decay to the sustain level, release;
// a release setting of 1 ("HOLD") holds the level at 1 after the attack.
struct VoiceEnvelope : ExpEnvelope {
    double attack = 0.0;
    double decay = 0.0;
    double sustain = 0.0;
    double release = 0.0;
    double previousLevel = 0.0;
    double rateFactor = 0.0;

    // 10^(2.3 - 4.5 * setting) * rate factor
    double Coefficient(double setting) const { return ExpEnvelope::Coefficient(setting, rateFactor); }
    void StartAttack() { Attack(Coefficient(attack)); }
    void StartRelease()
    {
        Release(Coefficient(release));
        if (level <= 0.0)
            stage = kOff;
    }
    inline void Step()
    {
        if (stage == kOff)
            return;
        previousLevel = level;
        Move();
        if (stage == kAttack) {
            if (AttackEnded())
                Decay(Coefficient(decay), sustain);
        } else if (release == 1.0) {
            level = 1.0;
        } else {
            Ended();
        }
    }
};

class PolyVoice {
public:
    PolyVoice();
    ~PolyVoice();
    PolyVoice(const PolyVoice&) = delete;
    PolyVoice& operator=(const PolyVoice&) = delete;

    void Init(Tarnvale* plug, int index);
    void SetSampleRate(double sr);
    // Plays the live patch's instances of this voice (18, one per slot).
    void AttachModules(std::unique_ptr<Module>* row);
    Module* OwnModule(int slot) const { return mModules ? mModules[slot].get() : nullptr; }
    // Replaces the voice's instance of a slot (tests, benchmarks: a probe in
    // a slot); the replaced one is freed.
    void SetOwnModule(int slot, std::unique_ptr<Module> m)
    {
        Wake();
        mModules[slot] = std::move(m);
        RebuildRunList();
    }
    const double* ResolveSource(int position, int kind);
    void NoteOn(int key, int number, double velocity);
    void Release();
    void SetParam(int idx, double value);
    void ControlTick()
    {
        // A sleeping voice that stays asleep, with its pitch unchanged: the
        // tick is only counted (asleep implies a run list).
        if (asleep && env.stage == VoiceEnvelope::kOff && glide.ticksLeft == 0 && *pitchBendSource == pitchTerms[0] &&
            pbRange == pitchTerms[1] && glide.value == pitchTerms[2]) {
            voiceTriggerAtLastTick = voiceTrigger;
            inUse = false;
            ++heldIdleTicks;
            return;
        }
        FullControlTick();
    }
    void Render(double* sumLeft, double* sumRight, int count);
    // Whether Render will process in runs (planning them if due).
    bool RendersInRuns()
    {
        if (!runsPlanned)
            PlanRuns();
        return runs;
    }
    // Two voices that both render in runs, their modules' runs side by side:
    // what Render of one and then the other gives.
    static void RenderPair(PolyVoice& a, PolyVoice& b, double* sumLeft, double* sumRight, int count);
    // The same of four voices (a pair's chains may not fill its waits).
    static void RenderQuad(PolyVoice* const* v, double* sumLeft, double* sumRight, int count);
    void RebuildRunList();
    // Runs are planned again (see RunBinder) after a change to the modules,
    // their source selectors or what their runs depend on, the voice's
    // outputs or the rate.
    void ReplanRuns() { runsPlanned = false; }
    // Gives the idle ticks held back while the voice slept to its modules:
    // called before anything changes or shows their state.
    void Wake();
    // The voice's values that change only through calls that wake it.
    bool WakesOnChange(const double* value) const { return value == &voiceTrigger; }

    int index = -1;
    Tarnvale* plug = nullptr;
    VoiceEnvelope env;
    std::unique_ptr<Module>* mModules = nullptr; // the live patch's row of this voice
    std::vector<Module*> runList;
    std::vector<Module*> sampleList; // the run list but types without a ProcessSample of their own
    const double* outLeft = nullptr;
    const double* outRight = nullptr;
    const double* pitchBendSource = nullptr;
    double zero = 0.0;
    double voiceTrigger = 0.0;
    double note = 0.0;
    double notePlus = 0.0;
    double velo = 0.0;
    double polyA = 0.0;
    bool legato = false;
    bool outTriggerMultiple = false;
    double pbRange = 0.0;
    double glideTime = 0.0;
    bool inUse = false;
    bool gate = false;
    bool heldBySustain = false;
    int key = 48;
    int noteOnNumber = 0;
    double voiceTriggerAtLastTick = 0.0;
    bool runListNonEmpty = false;
    int pitch = 0;
    Glide glide;
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
    double pitchTerms[3] = {kUnset, kUnset, kUnset}; // bend, range and glide value of `pitch`
    double sampleRate = 44100.0;
    // Not sounding, with every module's idle ticks allowed to wait: the
    // control tick only counts them.
    bool asleep = false;
    std::int64_t heldIdleTicks = 0;
    // Processes its modules a run at a time where the patch allows it (tests
    // compare with one sample at a time).
    bool runsAllowed = true;
    bool runsPlanned = false;
    bool runs = false;                // the plan: every module of the sample list runs
    Module* runOrder[kNumSlots] = {}; // the sample list in the order of its runs
    RunInput runOutLeft, runOutRight;

private:
    void FullControlTick();
    void PlanRuns();
    void RenderRuns(double* sumLeft, double* sumRight, int count);
    // Whether b's plan runs the same types in the same order as this one's
    // (voices play one patch; a plan changed since differs).
    bool SamePlan(const PolyVoice& b) const;
    // The output envelope and the sums of a run; of G voices side by side,
    // each sample summing them in their order, as one after the other.
    void MixRun(double* sumLeft, double* sumRight, int n);
    template <std::size_t G>
    static void MixRunGroup(PolyVoice* const* v, double* sumLeft, double* sumRight, int n);
};
