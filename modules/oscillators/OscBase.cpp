#include "modules/oscillators/OscBase.h"

#include <algorithm>
#include <cmath>

#include "modules/dsp/SaturatingCast.h"
#include "modules/dsp/SharedRateTables.h"

OscBase::OscBase(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : Module(desc, voice, host)
{
    osc::GetWaveTables();
}

void OscBase::SetSampleRate(double sampleRate)
{
    if (!mIncrements || mIncrements->sampleRate != sampleRate)
        mIncrements = SharedTableForRate<osc::IncrementTable>(sampleRate);
    mPhase = 0;
    mSecondPhase = 0;
    mIncrement = 0;
}

std::int32_t OscBase::IncrementFor(std::int32_t index) const
{
    if (!mIncrements)
        return 0;
    return mIncrements->increment[std::clamp(index, 0, kPitchMax)];
}

const double* OscBase::ChooseTable(int wave, std::int32_t increment)
{
    const osc::WaveTables& t = osc::GetWaveTables();
    if (wave == osc::kWaveSine)
        return t.saw[osc::kTopLevel];
    const int level = osc::TableLevel(increment);
    return wave == osc::kWaveTriangle ? t.triangle[level] : t.saw[level];
}

double OscBase::NoiseSample(double mix)
{
    const double w = osc::StepNoiseState() * osc::kNoiseScale;
    return mPink.Next(w, mix);
}

std::int32_t OscBase::PitchIndex() const
{
    double sum = static_cast<double>(mPitch ? *mPitch : 0) + static_cast<double>(mPitchOffset);
    if (mPitchMod1)
        sum += mPitchMod1Depth * *mPitchMod1;
    if (mPitchMod2)
        sum += mPitchMod2Depth * *mPitchMod2;
    return SaturatingInt32(sum);
}

std::uint32_t OscBase::PhaseOfCycles(double cycles)
{
    const double x = std::floor(cycles * 268435456.0);
    if (!std::isfinite(x))
        return 0;
    double r = std::fmod(x, 268435456.0);
    if (r < 0.0)
        r += 268435456.0;
    return static_cast<std::uint32_t>(r);
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(osc::IncrementTable);
