/*
 * Produces the Dual Noise audio. ControlTick turns each output's level and modulation into a gain
 * once per sounding block. ProcessSample takes four consecutive states of a process-wide generator
 * that multiplies by 16807. It scales them into white samples, filters two into pink, and writes
 * the four outputs and their sum. NextFourStates claims its four states with one atomic update, so
 * each call gets its own run of consecutive states, even across threads.
 */
#include "modules/oscillators/Noise.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "core/DisplayCallbacks.h"
#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"

namespace {

// The generator the Dual Noise instances share, apart from the oscillators':
// x 16807 with 32-bit wrap-around, starting at 1.
std::atomic<std::uint32_t> gState{1u};

// The factor 16807 applied four times, wrapped to 32 bits. The assertion checks it against the
// plain product.
constexpr std::uint32_t kFourSteps = osc::NextNoiseState(osc::NextNoiseState(osc::NextNoiseState(16807u)));
static_assert(kFourSteps == static_cast<std::uint32_t>(16807ull * 16807ull * 16807ull * 16807ull));

} // namespace

Noise::Noise(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : Module(desc, voice, host) {}

void Noise::NextFourStates(std::int32_t (&states)[4])
{
    std::uint32_t s = gState.load(std::memory_order_relaxed);
    // Advances the shared state past four steps in one exchange. A failed exchange reloads s with
    // the current state and tries again. Relaxed order is enough, since only the state value
    // itself is shared.
    while (!gState.compare_exchange_weak(s, s * kFourSteps, std::memory_order_relaxed)) {
    }
    for (std::int32_t& x : states) {
        // Replays the four steps from the claimed state, giving the same states as four single
        // steps would.
        s = osc::NextNoiseState(s);
        // The 32-bit state is taken as a signed value, so samples are centred on 0.
        x = static_cast<std::int32_t>(s);
    }
}

void Noise::SetParam(unsigned idx, double value)
{
    switch (idx) {
    case kWhiteALevel:
        mLevel[kWhiteA] = value;
        break;
    case kPinkALevel:
        mLevel[kPinkA] = value;
        break;
    case kWhiteADepth:
        mDepth[kWhiteA] = value;
        break;
    case kPinkADepth:
        mDepth[kPinkA] = value;
        break;
    case kWhiteAMod:
        mMod[kWhiteA] = ResolveInput(value, kSignalMod);
        break;
    case kPinkAMod:
        mMod[kPinkA] = ResolveInput(value, kSignalMod);
        break;
    case kWhiteBLevel:
        mLevel[kWhiteB] = value;
        break;
    case kPinkBLevel:
        mLevel[kPinkB] = value;
        break;
    case kWhiteBDepth:
        mDepth[kWhiteB] = value;
        break;
    case kPinkBDepth:
        mDepth[kPinkB] = value;
        break;
    case kWhiteBMod:
        mMod[kWhiteB] = ResolveInput(value, kSignalMod);
        break;
    case kPinkBMod:
        mMod[kPinkB] = ResolveInput(value, kSignalMod);
        break;
    default:
        break;
    }
}

void Noise::ControlTick(bool sounding)
{
    // While silent the gains keep their values from the last sounding tick.
    if (!sounding)
        return;
    for (int i = 0; i < 4; ++i) {
        double gain = mLevel[i];
        if (mMod[i])
            gain *= (*mMod[i] - 1.0) * mDepth[i] + 1.0;
        // An infinite modulation silences the output rather than leaving a
        // gain that is not a number for a whole block.
        mGain[i] = std::isfinite(gain) ? gain : 0.0;
    }
}

void Noise::ProcessSample()
{
    PublishAudio();

    std::int32_t x[4];
    NextFourStates(x);
    const double whiteA = x[0] * osc::kNoiseScale * mGain[kWhiteA];
    // Each pair has its own pink filter, so A and B stay independent.
    const double pinkA = mPinkA.Pink(x[1] * osc::kNoiseScale) * mGain[kPinkA];
    const double whiteB = x[2] * osc::kNoiseScale * mGain[kWhiteB];
    const double pinkB = mPinkB.Pink(x[3] * osc::kNoiseScale) * mGain[kPinkB];

    double* out = mAudioPending.data();
    out[kWhiteA] = whiteA;
    out[kPinkA] = pinkA;
    out[kWhiteB] = whiteB;
    out[kPinkB] = pinkB;
    // The sum adds the four outputs after their gains.
    out[kSum] = whiteA + pinkA + whiteB + pinkB;
}

void DescribeNoise(ModuleDescriptor& desc)
{
    using enum Noise::Param;
    desc.audioOutputs = Noise::kOutputCount;
    desc.paramsUsed = kParamCount;
    // The module uses no extra parameters.
    desc.extraParamsUsed = 0;
    std::strcpy(desc.audioLetters, "WPwpS");
    desc.audioOutputNames = {"White Noise A", "Pink Noise A", "White Noise B", "Pink Noise B", "Summed Output"};
    desc.SetPortParams(kSignalMod, {kWhiteAMod, kPinkAMod, kWhiteBMod, kPinkBMod});
}

void SetUpNoiseParams(int firstParam, ModuleHost& host)
{
    using enum Noise::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    // Assumes each pair's six parameters follow its white level in this order: pink level, white
    // depth, pink depth, white mod, pink mod.
    for (int pair : {kWhiteALevel, kWhiteBLevel}) {
        b.Double(pair, 0.0, 0.0, 1.0, 0.01, 1.0, DisplayDecibels);     // white level
        b.Double(pair + 1, 0.0, 0.0, 1.0, 0.01, 1.0, DisplayDecibels); // pink level
        b.Double(pair + 2, 0.0, 0.0, 1.0, 0.01);                       // white modulation depth
        b.Double(pair + 3, 0.0, 0.0, 1.0, 0.01);                       // pink modulation depth
        b.Selector(pair + 4);
        b.Selector(pair + 5);
    }
}
