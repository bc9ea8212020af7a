// Hard sync and the gate's restart at a settable phase for an oscillator with
// two read points: the run of four parameters (sync input, start phase, phase
// modulation, gate) the Oscillator and OscLinFM share.
#pragma once

#include <cstdint>

#include "core/Constants.h"
#include "dsp/GateRise.h"
#include "dsp/OscReadPoints.h"

class ParamBlock;

struct OscRestart {
    // The run's parameters as offsets from its first block index.
    enum Offset : unsigned { kSyncIn, kStartPhase, kPhaseMod, kGate, kRunLength };

    // True when a type's indices form the run.
    static constexpr bool IsRun(unsigned syncIn, unsigned startPhase, unsigned phaseMod, unsigned gate)
    {
        return startPhase == syncIn + kStartPhase && phaseMod == syncIn + kPhaseMod && gate == syncIn + kGate;
    }

    // Control rate: a rise of the gate arms a restart at the start phase plus
    // the phase modulation.
    void Tick()
    {
        if (!gate)
            return;
        if (GateRises(gate, lastGate))
            pending = true;
        resetPhase = osc::PhaseOfCycles(phaseMod ? startPhase + *phaseMod : startPhase);
    }

    // Each sample before the read: a sync pulse moves the read points to the
    // cycle's start, else an armed restart to its phase (a restart waits out
    // a sync pulse).
    void Apply(std::uint32_t& phase, std::uint32_t& second) { Apply(phase, second, syncIn ? *syncIn : 0.0); }
    // The same with the sync input's value (0 when it is not connected).
    void Apply(std::uint32_t& phase, std::uint32_t& second, double sync)
    {
        if (sync > 0.0) {
            osc::MovePhases(phase, second, 0);
        } else if (pending) {
            osc::MovePhases(phase, second, resetPhase);
            pending = false;
        }
    }

    // Takes parameter i of the run; resolve(position, kind) is the owning
    // module's ResolveInput.
    template <class Resolve>
    void SetParam(unsigned i, double value, Resolve resolve)
    {
        switch (i) {
        case kSyncIn:
            syncIn = resolve(value, kSignalSync);
            break;
        case kStartPhase:
            startPhase = value;
            break;
        case kPhaseMod:
            phaseMod = resolve(value, kSignalMod);
            break;
        case kGate:
            gate = resolve(value, kSignalGate);
            break;
        default:
            break;
        }
    }

    // The run's four records from block index `first`.
    static void SetUp(ParamBlock& b, int first);

    const double* syncIn = nullptr;
    double startPhase = 0.0; // 0..1 of a cycle
    const double* phaseMod = nullptr;
    const double* gate = nullptr;
    double lastGate = 0.0;
    std::uint32_t resetPhase = 0;
    bool pending = false;
};
