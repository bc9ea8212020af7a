#include "dsp/Biquad.h"

#include <numbers>

namespace {

// At an angle of 0 or pi the poles sit on the unit circle, and beyond either
// end alpha turns negative and the section grows without bound; so a cutoff at
// or above half the rate (or at or below 0) is held just inside. 1e-6 keeps
// cos w apart from +-1 in a double.
constexpr double kMinAngle = 1e-6;
constexpr double kMaxAngle = std::numbers::pi - 1e-6;
// A Q of 0, below 0, NaN or infinite gives no usable alpha.
constexpr double kMinQ = 1e-3;
constexpr double kMaxQ = 1e6;

} // namespace

Biquad::Shape Biquad::Prepare(double frequency, double q, double sampleRate)
{
    mFrequency = frequency;
    mQ = q;
    mOffset = 1e-13;
    mRadiansPerHertz = sampleRate > 0.0 ? 2.0 * std::numbers::pi / sampleRate : 0.0;

    double w = frequency * mRadiansPerHertz;
    if (!(w >= kMinAngle))
        w = kMinAngle;
    else if (w > kMaxAngle)
        w = kMaxAngle;
    if (!(q >= kMinQ))
        q = kMinQ;
    else if (q > kMaxQ)
        q = kMaxQ;

    const double alpha = std::sin(w) / (2.0 * q);
    return {std::cos(w), alpha, 1.0 / (1.0 + alpha)};
}

void Biquad::SetCoefficients(double feedForward0, double feedForward1, double feedback1, double feedback2)
{
    mFeedForward0 = feedForward0;
    mFeedForward1 = feedForward1;
    mFeedback1 = feedback1;
    mFeedback2 = feedback2;
}

void LowPass::SetParams(double frequency, double q, double sampleRate)
{
    const Shape s = Prepare(frequency, q, sampleRate);
    SetCoefficients((1.0 - s.c) / 2.0 * s.g, (1.0 - s.c) * s.g, 2.0 * s.c * s.g, (s.alpha - 1.0) * s.g);
}

void HighPass::SetParams(double frequency, double q, double sampleRate)
{
    const Shape s = Prepare(frequency, q, sampleRate);
    SetCoefficients((1.0 + s.c) / 2.0 * s.g, -(1.0 + s.c) * s.g, 2.0 * s.c * s.g, (s.alpha - 1.0) * s.g);
}
