// Wavetable oscillator (type 26): plays one 2048-sample waveform built from
// the slot's stored spectra. A position picks a point in the run of tables;
// the two neighbouring tables are mixed bin by bin, the harmonics are limited
// to those below the Nyquist frequency at the current pitch and softened
// towards that limit, and one inverse FFT gives the playing waveform. The
// rebuild runs at control rate, only when the pitch crosses into another
// harmonic count or the position moves; per sample the waveform is read at a
// 27-bit phase without interpolation. Hard-sync input, sync output, and a gate
// that resets the phase to a settable point.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Module.h"
#include "dsp/BlockPool.h"
#include "modules/faces/OscWavetableFace.h"
#include "modules/oscillators/OscTuning.h"

struct SlotFileData;
struct WavetableIncrements;

class OscWavetable : public Module, public OscWavetableFace {
public:
    enum Mode : int { kInterpolate = 0, kRaw = 1 };

    static constexpr int kWaveSize = 2048;
    static constexpr int kHarmonicLimit = 1024;
    static constexpr int kIncrementShift = 16;              // waveform index = phase >> 16
    static constexpr std::uint32_t kPhaseWrap = 0x8000000u; // one period, 2^27
    static constexpr std::uint32_t kPhaseMask = 0x7FFFFFFu;

    OscWavetable(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);
    ~OscWavetable() override;
    // An instance holds three waveforms (48 KiB): taken from the shared pool
    // of large blocks, whose pages a build finds in place.
    static void* operator new(std::size_t bytes) { return BlockPool::Allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) { BlockPool::Deallocate(p, bytes); }

    void SetSampleRate(double sampleRate) override;
    void ControlTick(bool sounding) override;
    void ProcessSample() override;
    void SetPitchSource(const int* pitch) override { mPitch = pitch; }
    void SetParam(unsigned idx, double value) override;

    // Imports the slot's pending file, if any (not on the audio thread), and
    // recounts its tables.
    void LoadFile();
    // Imports the pending file of a slot's file data into its words; a
    // failure empties the path. False when nothing was pending. Reads files:
    // best outside the plug-in lock.
    static bool ImportPending(SlotFileData& file);

    // Harmonics (bins 0..h-1, bin 0 the DC) a waveform keeps at a phase
    // increment: every one below half the sample rate, at most 1024.
    static int HarmonicCount(std::int32_t increment);

    int TableCount() const { return mTableCount; }
    // Harmonics of the last rebuild; -1 when a rebuild is due.
    int LastHarmonicCount() const { return mLastHarmonics; }
    const double* Waveform() const { return mWaveform; }
    std::int32_t Increment() const { return mIncrement; }
    std::uint32_t PhaseCounter() const { return mPhase; }

private:
    void Rebuild(double position, int harmonics);
    // Band-limited spectrum of table `table` (or, with `next`, the mix with the
    // table after it by f) into a buffer, then the inverse transform.
    void Synthesize(double* out, int table, bool next, double f, int harmonics) const;

    std::shared_ptr<const WavetableIncrements> mIncrements;
    const int* mPitch = nullptr;
    double mStartPhase = 0.0;
    const double* mSyncIn = nullptr;
    const double* mPhaseMod = nullptr;
    const double* mGate = nullptr;
    double mPosition = 0.0;
    const double* mPositionMod = nullptr;
    double mPositionModDepth = 0.0;
    OscTuning mTuning;
    int mTableCount = 0;
    bool mSeveralTables = false;
    bool mRaw = false;
    double mWaveform[kWaveSize] = {}; // silent until the first rebuild
    // The waveforms of the two tables around the position at one harmonic
    // count: while only the position moves between them, the playing waveform
    // is their blend (the transform is linear), no transform needed.
    double mPairWaves[2][kWaveSize] = {};
    bool mPairValid = false;
    int mPairTable = -1;
    int mPairHarmonics = -1;
    int mPreviousTable = -1; // the first table and harmonic count of the last rebuild
    int mPreviousHarmonics = -1;
    std::int32_t mLastPitchIndex = -1;
    int mLastHarmonics = -1;
    double mPreviousGate = 0.0;
    double mLastPosition = -1.0;
    std::uint32_t mPhase = 0;
    std::int32_t mIncrement = 0;
    std::uint32_t mResetPhase = 0;
    bool mResetArmed = false;
};

void DescribeOscWavetable(ModuleDescriptor& desc);
void SetUpOscWavetableParams(int firstParam, ModuleHost& host);
