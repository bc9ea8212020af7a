/*
 * Mixes two audio inputs into a stereo pair, each with its own level, pan, and optional level and
 * pan modulation. SetParam turns host values into settings and resolves selector values to input
 * pointers. The per-sample path and the block path both take a Gains snapshot of those settings
 * and send each sample through the shared Mix. The block path binds all inputs through BindRun,
 * then picks a loop specialised for the modulations that are connected. Describe and SetUp declare
 * the outputs, the selector ports and the ranges that SetParam receives.
 */
#include "modules/amplifiers/Amplifier.h"

#include <cstring>

#include "core/ModuleDescriptor.h"
#include "core/DisplayCallbacks.h"
#include "core/RunBinder.h"
#include "modules/ParamBlock.h"

void Amplifier::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kLevelA:
        mLevelA = value;
        break;
    case kInputA:
        mInputA = ResolveInput(value, kSignalAudio);
        break;
    case kLevelB:
        mLevelB = value;
        break;
    case kInputB:
        mInputB = ResolveInput(value, kSignalAudio);
        break;
    case kPanA:
        mPanA = value;
        break;
    case kPanDepthA:
        mPanDepthA = value;
        break;
    case kPanModA:
        mPanModA = ResolveInput(value, kSignalMod);
        break;
    case kPanB:
        mPanB = value;
        break;
    case kPanDepthB:
        mPanDepthB = value;
        break;
    case kPanModB:
        mPanModB = ResolveInput(value, kSignalMod);
        break;
    case kLevelDepthA:
        mLevelDepthA = value;
        break;
    case kLevelModA:
        mLevelModA = ResolveInput(value, kSignalMod);
        break;
    case kLevelDepthB:
        mLevelDepthB = value;
        break;
    case kLevelModB:
        mLevelModB = ResolveInput(value, kSignalMod);
        break;
    case kMode:
        // Mode is a two-choice enum: index 0 ("A+B") clears mSeparate, and index 1 ("A|B") sets
        // it.
        mSeparate = value >= 0.5;
        break;
    default:
        break;
    }
}

template <class G>
inline void Amplifier::Mix(const G& g, double a, double b, double levelModA, double levelModB, double panModA,
                           double panModB, double& left, double& right)
{
    // A connected level modulator blends between unity and its own value by depth. Depth 0 gives 1
    // and depth 1 gives the modulator itself; a modulator of 0.25 at depth 0.5 gives (0.25 − 1) ·
    // 0.5 + 1 = 0.625. When unconnected, the factor is 1 whatever value was read.
    const double fA = g.levelModA ? (levelModA - 1.0) * g.levelDepthA + 1.0 : 1.0;
    const double fB = g.levelModB ? (levelModB - 1.0) * g.levelDepthB + 1.0 : 1.0;
    // Pan adds depth times the modulator to the knob with no clamp, so knob 0.5, depth 1 and
    // modulator 0.8 give 1.3.
    const double pA = g.panModA ? g.panA + g.panDepthA * panModA : g.panA;
    const double pB = g.panModB ? g.panB + g.panDepthB * panModB : g.panB;
    double gA, gB;
    if (g.separate) {
        gA = g.levelA * fA;
        gB = g.levelB * fB;
    } else {
        // In A+B mode both factors scale both inputs, so either modulator alone shapes the whole
        // mix.
        gA = g.levelA * fA * fB;
        gB = g.levelB * fA * fB;
    }
    // Linear pan: p = 0 sends everything left, 1 everything right, and 0.5 half to each side. A
    // pan outside 0..1 makes one side's gain negative.
    left = a * (1.0 - pA) * gA + b * (1.0 - pB) * gB;
    right = a * pA * gA + b * pB * gB;
}

void Amplifier::ProcessSample()
{
    // Both outputs directly: no size dispatch per sample.
    PublishAudio(0, mAudioPending[0]);
    // Publishing the pending pair before computing the new one means each call outputs the
    // previous call's mix.
    PublishAudio(1, mAudioPending[1]);
    Mix(CurrentGains(), Read(mInputA), Read(mInputB), Read(mLevelModA), Read(mLevelModB), Read(mPanModA),
        Read(mPanModB), mAudioPending[0], mAudioPending[1]);
}

bool Amplifier::BindRun(RunBinder& b)
{
    b.Writes(kSignalAudio);
    // Declares the audio output, then binds the six inputs in turn. The && chain stops at the
    // first input that fails to bind, leaves the later ones unbound, and returns false.
    return b.Input(mInputA, mRunA) && b.Input(mInputB, mRunB) && b.Input(mLevelModA, mRunLevelModA) &&
           b.Input(mLevelModB, mRunLevelModB) && b.Input(mPanModA, mRunPanModA) && b.Input(mPanModB, mRunPanModB);
}

template <class G>
void Amplifier::RunLoop(const G& g, int n)
{
    double* left = RunValues(kSignalAudio, 0);
    double* right = RunValues(kSignalAudio, 1);
    // Locals: the stores below may alias any member.
    const RunInput a = mRunA, b = mRunB, levelModA = mRunLevelModA, levelModB = mRunLevelModB, panModA = mRunPanModA,
                   panModB = mRunPanModB;
    for (int i = 0; i < n; ++i) {
        double l, r;
        Mix(g, a[i], b[i], levelModA[i], levelModB[i], panModA[i], panModB[i], l, r);
        // Each result is stored one index ahead of the inputs it came from, at i + 1.
        left[i + 1] = Finite(l);
        right[i + 1] = Finite(r);
    }
}

void Amplifier::ProcessRun(int n)
{
    BeginRun(kSignalAudio);
    // Settings are read once per run, so a parameter change takes effect at the next run. Wrapping
    // them in FixedGains replaces the four connection tests with constants, because Mix reads
    // g.levelModA through the template type.
    const Gains g = CurrentGains();
    // The usual cases, an envelope on level A or nothing, without a
    // connection test per sample; any other wiring tests them.
    if (g.levelModA && !g.levelModB && !g.panModA && !g.panModB)
        RunLoop(FixedGains<true, false, false, false>{g}, n);
    else if (!g.levelModA && !g.levelModB && !g.panModA && !g.panModB)
        RunLoop(FixedGains<false, false, false, false>{g}, n);
    else
        RunLoop(g, n);
    EndRun(kSignalAudio, n);
}

void DescribeAmplifier(ModuleDescriptor& d)
{
    using enum Amplifier::Param;
    d.audioOutputs = 2;
    d.paramsUsed = kParamCount;
    std::strcpy(d.audioLetters, "LR");
    d.audioOutputNames = {"Left", "Right"};
    // The listed indices must be the ones SetParam resolves as audio (kSignalAudio) and as
    // modulation (kSignalMod) inputs.
    d.SetPortParams(kSignalAudio, {kInputA, kInputB});
    d.SetPortParams(kSignalMod, {kPanModA, kPanModB, kLevelModA, kLevelModB});
}

void SetUpAmplifierParams(int firstParam, ModuleHost& host)
{
    using enum Amplifier::Param;
    static const char* const kModeTexts[2] = {"A+B", "A|B"};
    ParamBlock b(host, firstParam);
    b.Clear();
    // Levels run from 0 to 2 with unity as default, and pans start centred at 0.5. Depths start at
    // 0, so connecting a modulator changes nothing until its depth is raised.
    b.Double(kLevelA, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInputA);
    b.Double(kLevelB, 1.0, 0.0, 2.0, 0.01, 1.0, DisplayDecibels);
    b.Selector(kInputB);
    b.Double(kPanA, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayMixRatio);
    b.Double(kPanDepthA, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kPanModA);
    b.Double(kPanB, 0.5, 0.0, 1.0, 0.01, 1.0, DisplayMixRatio);
    b.Double(kPanDepthB, 0.0, -1.0, 1.0, 0.01);
    b.Selector(kPanModB);
    b.Double(kLevelDepthA, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kLevelModA);
    b.Double(kLevelDepthB, 0.0, 0.0, 1.0, 0.01);
    b.Selector(kLevelModB);
    b.Enum(kMode, 0, 2, kModeTexts);
}
