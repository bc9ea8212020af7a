/*
 * Common ground for the oscillators: a per-rate increment table looked up by clamped pitch index,
 * the choice of a wave-table level from an increment, pink noise from the oscillators' own noise
 * state, and the pitch index from the tuning.
 */
#include "modules/oscillators/OscBase.h"

#include <algorithm>

#include "dsp/SaturatingCast.h"
#include "dsp/SharedRateTables.h"

OscBase::OscBase(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : Module(desc, voice, host)
{
    // The result is discarded; only the call's effect on the tables is wanted.
    osc::GetWaveTables();
}

void OscBase::SetSampleRate(double sampleRate)
{
    // A new table is fetched only when the rate changes. Phases and increment restart either way.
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
    // Out-of-range indices take the nearest end of the table.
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
    // Uses the oscillators' noise state, separate from the Dual Noise generator.
    const double w = osc::StepNoiseState() * osc::kNoiseScale;
    return mPink.Next(w, mix);
}

std::int32_t OscBase::PitchIndex() const
{
    return SaturatingInt32(mTuning.Sum(mPitch));
}

// Built for the engine's rate at reset, not on the audio thread.
TV_RATE_TABLE(osc::IncrementTable);
