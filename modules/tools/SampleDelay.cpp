#include "modules/tools/SampleDelay.h"

#include <cmath>

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/SaturatingCast.h"

void SampleDelay::SetParam(unsigned idx, double value)
{
    if (idx < kDelay) {
        mInputs[idx] = ResolveInput(value, kSignalAudio);
        return;
    }
    if (idx >= kParamCount)
        return;
    // A new delay empties the ring: zeros until d samples have been written.
    const unsigned c = idx - kDelay;
    const std::int32_t d = SaturatingInt32(value);
    mDelays[c] = d < 0 ? 0 : (d > kMaxDelay ? kMaxDelay : d);
    for (double& x : mRings[c])
        x = 0.0;
    mWriteIndex[c] = 0;
}

void SampleDelay::ProcessSample()
{
    Copy(mAudioPending, mAudioOut);
    for (int c = 0; c < kChannels; ++c) {
        double out = 0.0;
        if (mInputs[c]) {
            const double x = *mInputs[c];
            const std::int32_t d = mDelays[c];
            if (d == 0) {
                out = x;
            } else {
                // The write index steps down, so the value d places above it
                // was written d samples ago.
                const std::int32_t w = (mWriteIndex[c] + kRingSize - 1) & (kRingSize - 1);
                mWriteIndex[c] = w;
                out = mRings[c][(w + d) & (kRingSize - 1)];
                // Nothing non-finite is kept in the ring.
                mRings[c][w] = std::isfinite(x) ? x : 0.0;
            }
        }
        mAudioPending[static_cast<std::size_t>(c)] = out;
    }
}

void DescribeSampleDelay(ModuleDescriptor& d)
{
    using enum SampleDelay::Param;
    d.audioOutputs = SampleDelay::kChannels;
    d.paramsUsed = kParamCount;
    d.audioOutputNames = {"A", "B", "C", "D", "E", "F"};
    std::vector<int> inputs;
    for (int c = 0; c < SampleDelay::kChannels; ++c)
        inputs.push_back(kInput + c);
    d.SetPortParams(kSignalAudio, inputs);
}

void SetUpSampleDelayParams(int firstParam, ModuleHost& host)
{
    using enum SampleDelay::Param;
    // The delay from the input to the output as seen downstream, in samples.
    static const char* const kDelayTexts[SampleDelay::kMaxDelay + 1] = {"1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                                                                        "9", "10", "11", "12", "13", "14", "15"};
    ParamBlock b(host, firstParam);
    b.Clear();
    for (int c = 0; c < SampleDelay::kChannels; ++c) {
        b.Selector(kInput + c);
        b.Enum(kDelay + c, 0, SampleDelay::kMaxDelay + 1, kDelayTexts);
    }
}
