// Oscilloscope (type 45): records two inputs into a four-second history and,
// in the editor's idle step, turns the most recent triggered window into two
// traces of 110 columns for the panel's scope display. Only one instance per
// slot works: the master instance, or voice 0's in a voice slot.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Module.h"
#include "core/SlotDisplay.h"
#include "dsp/BlockPool.h"
#include "modules/faces/ScopeToolFace.h"

class ScopeTool : public Module, public ScopeToolFace {
public:
    static constexpr double kHistorySeconds = 4.0;
    // The history of a rate far beyond any host's is capped (4 s at 768 kHz).
    static constexpr std::int32_t kMaxCapacity = 4 * 768000;

    ScopeTool(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host);

    void SetSampleRate(double sampleRate) override;
    void ProcessSample() override;
    void SetParam(unsigned idx, double value) override;
    void UpdateDisplay() override;

    // Read by the editor's scope display after UpdateDisplay.
    const ScopeTrace& Trace() const { return mTrace; }
    std::int32_t Capacity() const { return mCapacity; }
    std::int32_t WindowLength() const { return mWindowLength; }

private:
    bool Works() const { return mVoiceIndex == 0; }
    void SetWindow(double milliseconds);
    // The columns of the most recent triggered window.
    void ComputeColumns();

    // Zeroed in full by SetSampleRate, off the audio thread, so that
    // recording finds every page in place.
    PooledVector<double> mHistoryA;
    PooledVector<double> mHistoryB;
    std::int32_t mCapacity = 0;
    std::int32_t mWritePosition = 0;
    double mSampleRate = 44100.0;
    std::int32_t mVoiceIndex;
    bool mRedrawPending = true;
    const double* mInputA = nullptr;
    double mGainA = 1.0;
    const double* mInputB = nullptr;
    double mGainB = 1.0;
    double mTriggerLevel = 0.0;
    double mTimeMs = 100.0; // kept to derive the window again at a new rate
    std::int32_t mWindowLength = 1;
    bool mXY = false;
    bool mFalling = false;
    ScopeTrace mTrace;
};

// The window length: "%.2f" below 10, "%.1f" below 100, "%.0f" from 100 on.
void DisplayScopeTime(double x, char* text);

void DescribeScopeTool(ModuleDescriptor& desc);
void SetUpScopeToolParams(int firstParam, ModuleHost& host);
