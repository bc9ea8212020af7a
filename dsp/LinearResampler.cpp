/*
 * Feed takes each input frame, low-passed first when going down, and emits every output frame
 * whose position lies between the previous input frame and this one, interpolating linearly. The
 * first input frame has no predecessor, so it only becomes the previous frame. Finish pads the
 * remaining output frames with the last frame, after all input has been fed.
 */
#include "dsp/LinearResampler.h"

#include <algorithm>

double LinearResampler::Channel::Filter(double x)
{
    for (LowPass& s : stages)
        x = s.Process(x);
    return x;
}

LinearResampler::LinearResampler(double inRate, double outRate, std::uint32_t outFrames, int channels)
    : mInRate(std::max(1.0, inRate)), mOutRate(std::max(1.0, outRate)), mDown(mInRate > mOutRate),
      mCutoff(kFilterPosition * std::min(mInRate, mOutRate) / 2.0), mOutFrames(outFrames),
      mChannels(static_cast<std::size_t>(std::max(1, channels))), mCurrent(mChannels.size())
{
    // The sections run at the rate of the signal they filter: the input's when going down, the
    // output's when going up.
    const double filterRate = mDown ? mInRate : mOutRate;
    for (Channel& c : mChannels)
        for (LowPass& s : c.stages)
            s.SetParams(mCutoff, kFilterQ, filterRate);
}

double LinearResampler::PositionOf(std::uint64_t k) const
{
    // Computed afresh for each frame, so positions do not drift over a long sample.
    return static_cast<double>(k) * mInRate / mOutRate;
}

void LinearResampler::Emit(float* const* out, double fraction, const double* current)
{
    for (std::size_t c = 0; c < mChannels.size(); ++c) {
        Channel& ch = mChannels[c];
        double v = ch.previous + (current[c] - ch.previous) * fraction;
        if (!mDown)
            v = ch.Filter(v);
        out[c][mNext] = static_cast<float>(v);
    }
    ++mNext;
}

void LinearResampler::Feed(const double* const* in, std::uint32_t frames, float* const* out)
{
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < mChannels.size(); ++c)
            mCurrent[c] = mDown ? mChannels[c].Filter(in[c][f]) : in[c][f];
        // Output frames between the previous input frame and this one.
        if (mInputIndex > 0) {
            const double j = static_cast<double>(mInputIndex);
            while (mNext < mOutFrames) {
                const double t = PositionOf(mNext);
                if (!(t < j))
                    break;
                // The fraction is measured from input frame j - 1. Example: with inRate 48000 and
                // outRate 44100, output frame 10 lies at 10.884, so it is emitted when j = 11 with
                // fraction 0.884.
                Emit(out, t - (j - 1.0), mCurrent.data());
            }
        }
        for (std::size_t c = 0; c < mChannels.size(); ++c)
            mChannels[c].previous = mCurrent[c];
        ++mInputIndex;
    }
}

void LinearResampler::Finish(float* const* out)
{
    // Finish repeats the last input frame (0 if none was fed) with fraction 0. When going up, Emit
    // still passes it through the filter.
    for (std::size_t c = 0; c < mChannels.size(); ++c)
        mCurrent[c] = mChannels[c].previous;
    while (mNext < mOutFrames)
        Emit(out, 0.0, mCurrent.data());
}
