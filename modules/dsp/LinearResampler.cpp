/*
 * Converts a multichannel stream from one sample rate to another by linear interpolation between
 * consecutive input frames. A cascade of low-pass sections runs before the interpolation when the
 * rate goes down and after it when the rate goes up. Feed takes successive input blocks and writes
 * into one output buffer per channel, each holding at least outFrames_ frames, until that count is
 * reached. Finish then pads the remaining frames with the last input frame.
 */
#include "modules/dsp/LinearResampler.h"

#include <algorithm>

double LinearResampler::Channel::Filter(double x)
{
    for (LowPass& s : stages)
        x = s.Process(x);
    return x;
}

// Rates below 1 are raised to 1, and a channel count below 1 becomes one channel. The cutoff sits
// at kFilterPosition of the lower rate's Nyquist frequency.
LinearResampler::LinearResampler(double inRate, double outRate, std::uint32_t outFrames, int channels)
    : inRate_(std::max(1.0, inRate)), outRate_(std::max(1.0, outRate)), down_(inRate_ > outRate_),
      cutoff_(kFilterPosition * std::min(inRate_, outRate_) / 2.0), outFrames_(outFrames),
      channels_(static_cast<std::size_t>(std::max(1, channels))), current_(channels_.size())
{
    // The filters run at the higher of the two rates, which is the side of the chain they sit on.
    const double filterRate = down_ ? inRate_ : outRate_;
    for (Channel& c : channels_)
        for (LowPass& s : c.stages)
            s.SetParams(cutoff_, kFilterQ, filterRate);
}

// Example: from 48000 Hz to 44100 Hz, output frame 441 sits at input position 480.0.
double LinearResampler::PositionOf(std::uint64_t k) const
{
    // Computed afresh for each frame, so positions do not drift over a long sample.
    return static_cast<double>(k) * inRate_ / outRate_;
}

void LinearResampler::Emit(float* const* out, double fraction, const double* current)
{
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        Channel& ch = channels_[c];
        // A fraction of 0 gives the previous input frame, and a fraction of 1 would give the
        // current one.
        double v = ch.previous + (current[c] - ch.previous) * fraction;
        if (!down_)
            v = ch.Filter(v);
        out[c][next_] = static_cast<float>(v);
    }
    ++next_;
}

void LinearResampler::Feed(const double* const* in, std::uint32_t frames, float* const* out)
{
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < channels_.size(); ++c)
            current_[c] = down_ ? channels_[c].Filter(in[c][f]) : in[c][f];
        // Output frames between the previous input frame and this one.
        if (inputIndex_ > 0) {
            const double j = static_cast<double>(inputIndex_);
            while (next_ < outFrames_) {
                const double t = PositionOf(next_);
                // A frame at or past the current input position waits for the next input frame; a
                // NaN position also stops here. For example, t = 1.5 with j = 2 is emitted with
                // fraction 0.5.
                if (!(t < j))
                    break;
                Emit(out, t - (j - 1.0), current_.data());
            }
        }
        for (std::size_t c = 0; c < channels_.size(); ++c)
            channels_[c].previous = current_[c];
        ++inputIndex_;
    }
}

// Remaining output frames repeat the last input frame, which is still filtered when upsampling.
void LinearResampler::Finish(float* const* out)
{
    for (std::size_t c = 0; c < channels_.size(); ++c)
        current_[c] = channels_[c].previous;
    while (next_ < outFrames_)
        Emit(out, 0.0, current_.data());
}
