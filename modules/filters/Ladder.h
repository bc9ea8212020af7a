// Four-stage zero-delay-feedback ladder filter (types 3 and 40): fifteen
// low-, high-, band- and all-pass modes, soft-clipped resonance feedback,
// input drive, two cutoff modulations, key tracking and resonance modulation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Module.h"
#include "dsp/LadderCore.h"
#include "modules/faces/LadderK35Face.h"
#include "modules/filters/FilterLayout.h"

class Ladder : public Module, public LadderK35Face {
public:
    static constexpr double kResetKick = LadderCore::kResetKick;

    Ladder(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void SetSampleRate(double sampleRate) override;
    void ProcessSample() override;
    bool BindRun(RunBinder& binder) override;
    void ProcessRun(int n) override;
    void ProcessRunPair(Module& other, int n) override;
    void ProcessRunQuad(Module& b, Module& c, Module& d, int n) override;
    void SetPitchSource(const int* pitch) override;
    void SetParam(unsigned idx, double value) override;
    virtual void ResetState();

protected:
    // The cutoff index and resonance the coefficients were set for.
    struct CoefficientKey {
        std::int32_t index = -1;
        double resonance = -1.0;
    };
    // What each sample changes (a run keeps it in locals): the coefficients
    // and their key, the alternating offset and the stages of each channel
    // (the mono type uses the first).
    struct SampleState {
        LadderCoefficients c;
        CoefficientKey key;
        double offset = 1e-13;
        LadderState s[2] = {{0.0, 1.0, 0.0, -1.0}, {0.0, 1.0, 0.0, -1.0}};
    };

    void SetMode(int mode);
    // Rounds the key tracking when the pitch or the tracking changed.
    void TrackKey();
    // The cutoff index before modulation.
    double CutoffBase() const { return mTrackedOffset + static_cast<double>(mCutoffIndex); }
    // Sets the coefficients for the cutoff index base + m and resonance r
    // when either differs from their key; true when it set them.
    template <LadderCore::Response R>
    bool Retune(SampleState& v, double base, double m, double r) const;
    // Flips the offset and filters each channel's input into y.
    template <int Channels, LadderCore::Response R, int Tap>
    void FilterSample(SampleState& v, const double* in, double* y) const;
    // One sample or a run of n samples of `Channels` channels.
    template <int Channels>
    void Sample();
    template <int Channels>
    void Run(int n);
    // The same run of a group of G instances (two or four voices', the
    // first this type).
    template <int Channels, std::size_t G>
    static void RunGroup(Ladder* const* group, int n);
    // RunGroup of this instance and the same slot's in other voices.
    template <int Channels, class... Others>
    void RunWith(int n, Others&... others);
    template <int Channels, LadderCore::Response R, int Tap>
    struct RouteRun;
    template <int Channels, LadderCore::Response R, int Tap>
    void RunRoute(int n);
    template <int Channels, LadderCore::Response R, int Tap, std::size_t G>
    static void RunRouteGroup(Ladder* const* group, int n);
    template <int Channels, LadderCore::Response R, int Tap>
    struct Lanes;

    std::shared_ptr<const LadderTables> mTables;
    const int* mPitch;
    std::int32_t mReferencePitch = 48 * 128;
    std::int32_t mMode = 1;
    std::int32_t mCutoffIndex = kPitchMax;
    double mResonance = 0.0;
    KeyTrackedControls mControls;
    std::int32_t mTrackedPitch = 0;
    double mTrackedKeyTracking = 0.0;
    double mTrackedOffset = 0.0;
    LadderCore mCore;
    SampleState mNow;
    RunInput mRunInputs[2], mRunCutoffMods[2], mRunResonanceMod;
};

class StereoLadder : public Ladder {
public:
    using Ladder::Ladder;

    void ProcessSample() override;
    void ProcessRun(int n) override;
    void ProcessRunPair(Module& other, int n) override;
    void ProcessRunQuad(Module& b, Module& c, Module& d, int n) override;
};

void DescribeLadder(ModuleDescriptor& desc);
void DescribeStereoLadder(ModuleDescriptor& desc);
// Shared by types 3 and 40.
void SetUpLadderParams(int firstParam, ModuleHost& host);
