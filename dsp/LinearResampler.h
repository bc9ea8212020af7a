// Sample-rate converter of the sample pool: linear interpolation between input
// frames and four cascaded two-pole low-pass sections (Q 0.707) at 0.693 of
// the lower rate's Nyquist frequency. Going down, the sections run on the
// input before the interpolation, so that what would fold over is removed
// first; going up, they run on the output and remove the interpolation's
// images. Input-driven: frames are fed in blocks and each output frame is
// written as soon as the input around it has arrived.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/Biquad.h"

class LinearResampler {
public:
    static constexpr int kStages = 4;
    static constexpr double kFilterPosition = 0.693;
    static constexpr double kFilterQ = 0.707;

    // Output frame k lies at input position k x inRate / outRate; outFrames
    // frames are written in all. Rates below 1 count as 1.
    LinearResampler(double inRate, double outRate, std::uint32_t outFrames, int channels);

    // The next `frames` input frames, one buffer per channel; writes the
    // output frames they complete into `out`, one buffer of outFrames values
    // per channel.
    void Feed(const double* const* in, std::uint32_t frames, float* const* out);
    // Writes the output frames beyond the last input frame, which hold it.
    void Finish(float* const* out);

private:
    struct Channel {
        std::array<LowPass, kStages> stages;
        double previous = 0.0;
        double Filter(double x);
    };
    double PositionOf(std::uint64_t k) const;
    void Emit(float* const* out, double fraction, const double* current);

    double mInRate;
    double mOutRate;
    bool mDown;
    double mCutoff;
    std::uint32_t mOutFrames;
    std::uint64_t mInputIndex = 0; // input frames fed so far
    std::uint32_t mNext = 0;       // next output frame
    std::vector<Channel> mChannels;
    std::vector<double> mCurrent; // this input frame, filtered when going down
};
