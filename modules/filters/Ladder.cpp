/*
 * Runs a mono or stereo ladder filter, either per sample or in runs of n samples, and can run
 * several voices' instances at once. The mode picks a route (response and tap) that VisitRoute
 * turns into template arguments. Per sample, the key-tracked cutoff base, summed cutoff modulation
 * and modulated resonance go through Retune, which recomputes coefficients only when its key
 * changes, and FilterSample then steps the core with an alternating offset. A run copies mNow into
 * RouteRun locals and writes it back in Finish. RunGroup packs two or four instances into two-lane
 * steps when all share one nonzero mode, and otherwise splits the group.
 */
#include "modules/filters/Ladder.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/DisplayCallbacks.h"
#include "core/RunBinder.h"
#include "modules/ParamBlock.h"
#include "dsp/FilterControl.h"
#include "dsp/SaturatingCast.h"
#include "dsp/SharedRateTables.h"
#include "modules/filters/FilterLayout.h"

namespace {

const int kNoPitch = 0;

// Indexed by mode, so entry 0 names the bypass.
const char* const kModeTexts[15] = {"Bypass", "LP 24", "LP 18", "LP 12", "LP 6",  "HP 24", "HP 18", "HP 12",
                                    "HP 6",   "BP 12", "BP 6",  "AP 24", "AP 18", "AP 12", "AP 6"};

// Response and heard stage output of each mode 1..14 (mode 0 bypasses).
struct ModeRoute {
    std::int32_t response;
    std::int32_t tap;
};
// Indexed by mode; entry 0 is never read by SetMode. For example, mode 3 (LP 12) routes to the
// low-pass response with tap 2.
const ModeRoute kModes[15] = {
    {LadderCore::kLowPass, 0},  {LadderCore::kLowPass, 0},  {LadderCore::kLowPass, 1},  {LadderCore::kLowPass, 2},
    {LadderCore::kLowPass, 3},  {LadderCore::kHighPass, 0}, {LadderCore::kHighPass, 1}, {LadderCore::kHighPass, 2},
    {LadderCore::kHighPass, 3}, {LadderCore::kBandPass, 0}, {LadderCore::kBandPass, 2}, {LadderCore::kAllPass, 0},
    {LadderCore::kAllPass, 1},  {LadderCore::kAllPass, 2},  {LadderCore::kAllPass, 3},
};

// A pair's scaled values for its inputs' values a and b (0 where
// unconnected): their sum, or one per channel. The mono type hears the sum of
// its levelled inputs, the stereo type each input on its own channel.
template <int Channels>
void PairValues(const ScaledInputPair& p, double a, double b, double* out)
{
    // With scales 1 and 0.5 and inputs 0.2 and 0.4, mono gives 0.2 + 0.2 = 0.4, and stereo gives
    // 0.2 on each channel.
    if constexpr (Channels == 1) {
        out[0] = p.scale1 * a + p.scale2 * b;
    } else {
        out[0] = p.scale1 * a;
        out[1] = p.scale2 * b;
    }
}

void DescribeLadderPorts(ModuleDescriptor& d, int outputs)
{
    using enum Ladder::Param;
    DescribeFilter(d, outputs, kParamCount);
    d.SetPortParams(kSignalAudio, {kInput1, kInput2});
    d.SetPortParams(kSignalMod, {kCutoffMod1, kCutoffMod2, kResonanceMod});
}

} // namespace

Ladder::Ladder(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host)
    : Module(desc, voice, host), mPitch(&kNoPitch)
{
}

void Ladder::SetSampleRate(double sampleRate)
{
    // The shared tables are fetched only when the rate differs from the current ones.
    if (!mTables || mTables->sampleRate != sampleRate)
        mTables = SharedTableForRate<LadderTables>(sampleRate);
    mReferencePitch = mHost ? mHost->NoteToPitch(48) : 48 * 128;
    mNow.offset = 1e-13;
    ResetState();
}

void Ladder::SetPitchSource(const int* pitch)
{
    mPitch = pitch ? pitch : &kNoPitch;
}

void Ladder::ResetState()
{
    // The default key (index -1, resonance -1.0) is what the next Retune compares against; the
    // offset in mNow is left as it was.
    LadderCore::ClearCoefficients(mNow.c);
    mNow.key = CoefficientKey{};
    for (LadderState& s : mNow.s)
        LadderCore::ResetStates(s);
}

void Ladder::SetMode(int mode)
{
    mMode = mode;
    // Any mode outside 1..14 routes to low pass tap 0. mMode keeps the raw value, so a mode of 20
    // filters as LP 24 while 0 bypasses.
    if (mode >= 1 && mode <= 14)
        mCore.SetRoute(kModes[mode].response, kModes[mode].tap);
    else
        mCore.SetRoute(LadderCore::kLowPass, 0);
    // Every mode change clears the coefficients and stage states.
    ResetState();
}

void Ladder::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kMode:
        SetMode(SaturatingInt32(value));
        break;
    case kCutoff:
        mCutoffIndex = SaturatingInt32(std::floor(value * kPitchMax));
        break;
    case kResonance:
        mResonance = value;
        mNow.key.index = -1;
        break;
    default:
        // Inputs, modulations, drive and key tracking go to the shared controls.
        mControls.Set(idx, value, [this](double v, int kind) { return ResolveInput(v, kind); });
        break;
    }
}

void Ladder::TrackKey()
{
    // The offset is recomputed only on a change of pitch or tracking, and CutoffBase reads the
    // cached value.
    if (*mPitch != mTrackedPitch || mControls.keyTracking != mTrackedKeyTracking) {
        mTrackedPitch = *mPitch;
        mTrackedKeyTracking = mControls.keyTracking;
        mTrackedOffset = KeyTrackOffset(mTrackedPitch, mReferencePitch, mControls.keyTracking);
    }
}

template <LadderCore::Response R>
inline bool Ladder::Retune(SampleState& v, double base, double m, double r) const
{
    // For example, base 1000.7 and m 20.5 give index 1021.
    const std::int32_t index = SaturatingInt32(base + m);
    if (index == v.key.index && r == v.key.resonance)
        return false;
    v.key.index = index;
    v.key.resonance = r;
    // The key keeps the unclamped index, and only the table lookup is clamped to 0..kPitchMax.
    const std::int32_t i = index < 0 ? 0 : (index > kPitchMax ? kPitchMax : index);
    const LadderTables* tables = mTables.get();
    // Without tables, w and kmax are 0.
    const double w = tables ? tables->w[i] : 0.0;
    const double kmax = tables ? tables->k[i] : 0.0;
    LadderCore::SetCoefficients<R>(v.c, w, kmax, r);
    return true;
}

template <int Channels, LadderCore::Response R, int Tap>
inline void Ladder::FilterSample(SampleState& v, const double* in, double* y) const
{
    // The sign flips once per sample. The offset goes into the driven input and is also passed to
    // Step on its own.
    v.offset = -v.offset;
    const double drive = mControls.drive;
    const double gain = mControls.inverseDrive;
    if constexpr (Channels == 1) {
        y[0] = LadderCore::Step<R, Tap>(v.c, v.s[0], in[0] * drive + v.offset, v.offset, gain);
    } else {
        y[0] = LadderCore::Step<R, Tap>(v.c, v.s[0], v.offset + drive * in[0], v.offset, gain);
        y[1] = LadderCore::Step<R, Tap>(v.c, v.s[1], v.offset + drive * in[1], v.offset, gain);
    }
}

// Flattened, as the runs are: every route's step inlined, its stages and
// coefficients not passed through calls.
template <int Channels>
[[gnu::flatten]] void Ladder::Sample()
{
    const ScaledInputPair& inputs = mControls.inputs;
    const ScaledInputPair& mods = mControls.frequencyMods;
    double in[Channels];
    PairValues<Channels>(inputs, Read(inputs.input1), Read(inputs.input2), in);
    // Bypass copies the levelled inputs straight to the outputs, with no drive.
    if (mMode == 0) {
        for (int ch = 0; ch < Channels; ++ch)
            mAudioPending[static_cast<std::size_t>(ch)] = in[ch];
        return;
    }
    // Must run before CutoffBase is read in the route below.
    TrackKey();
    double m;
    PairValues<1>(mods, Read(mods.input1), Read(mods.input2), &m);
    const double r = ModulatedUnit(mResonance, mControls.amountDepth, mControls.amountMod);
    // VisitRoute turns the runtime response and tap into template arguments, so Retune and
    // FilterSample are compiled for each route.
    LadderCore::VisitRoute(mCore.GetResponse(), mCore.GetTap(), [&]<LadderCore::Response R, int Tap>() {
        Retune<R>(mNow, CutoffBase(), m, r);
        FilterSample<Channels, R, Tap>(mNow, in, mAudioPending.data());
    });
}

void Ladder::ProcessSample()
{
    PublishAudio(0, mAudioPending[0]); // one output: no size dispatch
    Sample<1>();
}

void StereoLadder::ProcessSample()
{
    // The stereo type publishes both outputs.
    PublishAudio();
    Sample<2>();
}

bool Ladder::BindRun(RunBinder& b)
{
    // Declares the audio output as written, then binds the five inputs in order. The && chain
    // stops at the first failing binding, leaving later inputs unbound, and returns false.
    b.Writes(kSignalAudio);
    const ScaledInputPair& inputs = mControls.inputs;
    const ScaledInputPair& mods = mControls.frequencyMods;
    return b.Input(inputs.input1, mRunInputs[0]) && b.Input(inputs.input2, mRunInputs[1]) &&
           b.Input(mods.input1, mRunCutoffMods[0]) && b.Input(mods.input2, mRunCutoffMods[1]) &&
           b.Input(mControls.amountMod, mRunResonanceMod);
}

// A run of one instance on one route: what the samples change kept in
// locals, what holds through the run tested once (whether any modulation
// moves: if none does, the coefficients are checked once; whether the
// resonance is modulated).
template <int Channels, LadderCore::Response R, int Tap>
struct Ladder::RouteRun {
    // Copies mNow, the input pairs and the cutoff base once per run, so TrackKey must have run
    // before construction and Finish must write v back.
    explicit RouteRun(Ladder& ladder)
        : m(ladder), v(ladder.mNow), inputs(ladder.mControls.inputs), mods(ladder.mControls.frequencyMods),
          base(ladder.CutoffBase()), resonance(ladder.mResonance), resonanceDepth(ladder.mControls.amountDepth),
          resonanceModulated(ladder.mControls.amountMod != nullptr), in1(ladder.mRunInputs[0]),
          in2(ladder.mRunInputs[1]), mod1(ladder.mRunCutoffMods[0]), mod2(ladder.mRunCutoffMods[1]),
          resonanceMod(ladder.mRunResonanceMod),
          modulated(mod1.step != 0 || mod2.step != 0 || (resonanceModulated && resonanceMod.step != 0))
    {
        // One output pointer per channel.
        for (int ch = 0; ch < Channels; ++ch)
            out[ch] = ladder.RunValues(kSignalAudio, ch);
        // With nothing moving, the coefficients are set once here and Step never retunes.
        if (!modulated)
            Retune(0);
    }
    // Sets the coefficients for sample i; true when they changed.
    bool Retune(int i)
    {
        double mod;
        PairValues<1>(mods, mod1[i], mod2[i], &mod);
        // A modulated resonance reads run sample i; otherwise the stored resonance is used as it
        // stands.
        const double r =
            resonanceModulated ? ModulatedUnitValue(resonance, resonanceDepth, resonanceMod[i]) : resonance;
        return m.Retune<R>(v, base, mod, r);
    }
    void Inputs(int i, double* in) const { PairValues<Channels>(inputs, in1[i], in2[i], in); }
    void Step(int i)
    {
        if (modulated)
            Retune(i);
        double in[Channels], y[Channels];
        Inputs(i, in);
        m.FilterSample<Channels, R, Tap>(v, in, y);
        for (int ch = 0; ch < Channels; ++ch)
            out[ch][i + 1] = Finite(y[ch]);
    }
    // Without this write-back the next run or sample would start from the states before this run.
    void Finish() { m.mNow = v; }

    Ladder& m;
    SampleState v;
    const ScaledInputPair inputs, mods;
    const double base, resonance, resonanceDepth;
    const bool resonanceModulated;
    const RunInput in1, in2, mod1, mod2, resonanceMod;
    const bool modulated;
    double* out[Channels];
};

// Two chains as the two lanes of one step, one instruction stream for both:
// two mono voices' filters, or a stereo filter's channels (which share their
// coefficients and offset). Each lane computes what its chain computes alone.
template <int Channels, LadderCore::Response R, int Tap>
struct Ladder::Lanes {
    using Run = RouteRun<Channels, R, Tap>;
    // 0 in mono, the second run's only channel; 1 in stereo, the same run's right channel.
    static constexpr int kSecondChannel = Channels - 1;

    // Stereo: the same run twice.
    Lanes(Run& first, Run& second)
        : a(first), b(second), c(a.v.c, b.v.c), s(a.v.s[0], b.v.s[kSecondChannel]), offset{a.v.offset, b.v.offset},
          drive{a.m.mControls.drive, b.m.mControls.drive}, gain{a.m.mControls.inverseDrive, b.m.mControls.inverseDrive},
          outA(a.out[0]), outB(b.out[kSecondChannel])
    {
    }
    void Step(int i)
    {
        Double2 in;
        if constexpr (Channels == 1) {
            // Mono: each voice retunes only if its own modulation moves, and the packed
            // coefficients are rebuilt only when either voice's changed.
            if (a.modulated || b.modulated) {
                const bool retunedA = a.modulated && a.Retune(i);
                const bool retunedB = b.modulated && b.Retune(i);
                if (retunedA || retunedB)
                    c = LadderCoefficients2(a.v.c, b.v.c);
            }
            double inA, inB;
            a.Inputs(i, &inA);
            b.Inputs(i, &inB);
            in = Double2{inA, inB};
        } else {
            // Stereo: both lanes take the one run's coefficients.
            if (a.modulated && a.Retune(i))
                c = LadderCoefficients2(a.v.c, a.v.c);
            double channels[2];
            a.Inputs(i, channels);
            in = Double2{channels[0], channels[1]};
        }
        // Both lanes flip together. In stereo they start equal, while two mono voices may carry
        // opposite signs.
        offset = -offset;
        // Non-finite results are written as 0.
        const Double2 heard = FiniteOrZero(LadderCore::Step<R, Tap>(c, s, in * drive + offset, offset, gain));
        outA[i + 1] = heard[0];
        outB[i + 1] = heard[1];
    }
    void Finish()
    {
        // Unpacks the lanes back into the runs, which must happen before each run's Finish copies
        // v into its instance.
        s.Unpack(0, a.v.s[0]);
        s.Unpack(1, b.v.s[kSecondChannel]);
        a.v.offset = offset[0];
        b.v.offset = offset[1];
    }

    Run &a, &b;
    LadderCoefficients2 c;
    LadderState2 s;
    Double2 offset;
    const Double2 drive, gain;
    double *const outA, *const outB;
};

template <int Channels, LadderCore::Response R, int Tap>
[[gnu::flatten]] void Ladder::RunRoute(int n)
{
    // Mono steps the run directly; stereo runs it as both lanes of one Lanes.
    RouteRun<Channels, R, Tap> a(*this);
    if constexpr (Channels == 1) {
        for (int i = 0; i < n; ++i)
            a.Step(i);
    } else {
        Lanes<2, R, Tap> lanes(a, a);
        for (int i = 0; i < n; ++i)
            lanes.Step(i);
        lanes.Finish();
    }
    a.Finish();
}

// A group of voices' instances (two or four) side by side: each sample's
// filter waits for the one before, and the other chains fill those waits.
// Mono, two voices are the lanes of one step; stereo, a voice's channels are.
template <int Channels, LadderCore::Response R, int Tap, std::size_t G>
[[gnu::flatten]] void Ladder::RunRouteGroup(Ladder* const* group, int n)
{
    using Run = RouteRun<Channels, R, Tap>;
    using Lane = Lanes<Channels, R, Tap>;
    // Mono packs two voices per lane, so four voices make two lanes; stereo gives each voice its
    // own lane.
    constexpr std::size_t kVoicesPerLane = Channels == 1 ? 2 : 1;
    [&]<std::size_t... V, std::size_t... L>(std::index_sequence<V...>, std::index_sequence<L...>)
    {
        Run runs[G] = {Run(*group[V])...};
        // Lane L pairs runs 2L and 2L + 1 in mono, and uses run L twice in stereo.
        Lane lanes[sizeof...(L)] = {Lane(runs[L * kVoicesPerLane], runs[L * kVoicesPerLane + kVoicesPerLane - 1])...};
        // All lanes finish sample i before any starts i + 1, so independent chains overlap.
        for (int i = 0; i < n; ++i)
            (lanes[L].Step(i), ...);
        (lanes[L].Finish(), ...);
        (runs[V].Finish(), ...);
    }
    (std::make_index_sequence<G>{}, std::make_index_sequence<G / kVoicesPerLane>{});
}

template <int Channels>
void Ladder::Run(int n)
{
    // Each run is bracketed by BeginRun and EndRun on the audio output.
    BeginRun(kSignalAudio);
    // Bypass copies the levelled inputs to every channel, forced finite.
    if (mMode == 0) {
        const ScaledInputPair inputs = mControls.inputs;
        const RunInput in1 = mRunInputs[0], in2 = mRunInputs[1];
        double* out[Channels];
        for (int ch = 0; ch < Channels; ++ch)
            out[ch] = RunValues(kSignalAudio, ch);
        for (int i = 0; i < n; ++i) {
            double in[Channels];
            PairValues<Channels>(inputs, in1[i], in2[i], in);
            for (int ch = 0; ch < Channels; ++ch)
                out[ch][i + 1] = Finite(in[ch]);
        }
    } else {
        TrackKey();
        LadderCore::VisitRoute(mCore.GetResponse(), mCore.GetTap(),
                               [&]<LadderCore::Response R, int Tap>() { RunRoute<Channels, R, Tap>(n); });
    }
    EndRun(kSignalAudio, n);
}

template <int Channels, std::size_t G>
void Ladder::RunGroup(Ladder* const* group, int n)
{
    // Grouping needs the first mode to be nonzero and every mode equal, which also gives one route
    // for all. For example, modes {3, 3, 0, 3} split into pairs: the first runs grouped, and in
    // the second each instance runs alone.
    bool sameMode = group[0]->mMode != 0;
    for (std::size_t k = 1; k < G; ++k)
        sameMode = sameMode && group[k]->mMode == group[0]->mMode;
    if (!sameMode) {
        if constexpr (G == 4) {
            RunGroup<Channels, 2>(group, n);
            RunGroup<Channels, 2>(group + 2, n);
        } else {
            for (std::size_t k = 0; k < G; ++k)
                group[k]->Run<Channels>(n);
        }
        return;
    }
    // Every instance starts its run and updates its key tracking before the shared route reads it.
    for (std::size_t k = 0; k < G; ++k) {
        group[k]->BeginRun(kSignalAudio);
        group[k]->TrackKey();
    }
    LadderCore::VisitRoute(group[0]->mCore.GetResponse(), group[0]->mCore.GetTap(),
                           [&]<LadderCore::Response R, int Tap>() { RunRouteGroup<Channels, R, Tap, G>(group, n); });
    for (std::size_t k = 0; k < G; ++k)
        group[k]->EndRun(kSignalAudio, n);
}

template <int Channels, class... Others>
void Ladder::RunWith(int n, Others&... others)
{
    // The others must be Ladder instances; static_cast does not check this.
    Ladder* const group[] = {this, &static_cast<Ladder&>(others)...};
    RunGroup<Channels, 1 + sizeof...(Others)>(group, n);
}

void Ladder::ProcessRun(int n)
{
    Run<1>(n);
}

void Ladder::ProcessRunPair(Module& other, int n)
{
    RunWith<1>(n, other);
}

void Ladder::ProcessRunQuad(Module& b, Module& c, Module& d, int n)
{
    RunWith<1>(n, b, c, d);
}

void StereoLadder::ProcessRun(int n)
{
    Run<2>(n);
}

void StereoLadder::ProcessRunPair(Module& other, int n)
{
    RunWith<2>(n, other);
}

void StereoLadder::ProcessRunQuad(Module& b, Module& c, Module& d, int n)
{
    RunWith<2>(n, b, c, d);
}

void DescribeLadder(ModuleDescriptor& d)
{
    DescribeLadderPorts(d, 1);
}

void DescribeStereoLadder(ModuleDescriptor& d)
{
    DescribeLadderPorts(d, 2);
}

void SetUpLadderParams(int firstParam, ModuleHost& host)
{
    using enum Ladder::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    // Fifteen modes, defaulting to 1 (LP 24).
    b.Enum(kMode, 1, 15, kModeTexts);
    b.Double(kCutoff, 1.0, 0.0, 1.0, 0.001, 0.5, DisplayPitchHz);
    b.Double(kResonance, 0.0, 0.0, 1.0, 0.01);
    SetUpKeyTrackedFilterParams(b);
}
