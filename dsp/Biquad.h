// Two-pole, two-zero filter sections in direct form I with the low-pass and
// high-pass designs of the Audio EQ Cookbook. Modules embed them by value and
// run them per sample; a section shares nothing.
#pragma once

#include <cmath>

class Biquad {
public:
    virtual ~Biquad() = default;

    // Retunes the section without touching its history, so a running section
    // can be changed; restarts the anti-denormal offset at +1e-13.
    virtual void SetParams(double frequency, double q, double sampleRate) = 0;

    // One step: five products and the NaN guards, no branch on magnitude.
    double Process(double x)
    {
        x = Guarded(x);
        mX1 = Guarded(mX1);
        mX2 = Guarded(mX2);
        mY1 = Guarded(mY1);
        mY2 = Guarded(mY2);
        mOffset = -mOffset;
        const double y = (x + mX2) * mFeedForward0 + mX1 * mFeedForward1 + mY1 * mFeedback1 + mY2 * mFeedback2;
        mX2 = mX1;
        mX1 = x;
        mY2 = mY1;
        mY1 = y;
        return y;
    }

    double Frequency() const { return mFrequency; }
    double Q() const { return mQ; }

protected:
    Biquad() = default;

    // The cookbook's cos w, alpha and 1 / a0 for a design.
    struct Shape {
        double c;
        double alpha;
        double g;
    };
    // Stores the settings and restarts the offset; the angle and Q are kept
    // where the section stays stable.
    Shape Prepare(double frequency, double q, double sampleRate);
    void SetCoefficients(double feedForward0, double feedForward1, double feedback1, double feedback2);

private:
    // A NaN becomes 0; any other value moves by the offset, whose sign
    // alternates every step and keeps the recursion out of denormal numbers.
    double Guarded(double v) const { return std::isnan(v) ? 0.0 : v + mOffset; }

    double mFrequency = 0.0;
    double mQ = 0.0;
    double mRadiansPerHertz = 0.0;
    // Divided by the cookbook's a0, the feedback weights negated.
    double mFeedback1 = 0.0;
    double mFeedback2 = 0.0;
    double mFeedForward0 = 0.0; // b0 = b2
    double mFeedForward1 = 0.0;
    double mX1 = 0.0, mX2 = 0.0;
    double mY1 = 0.0, mY2 = 0.0;
    double mOffset = 1e-13;
};

class LowPass final : public Biquad {
public:
    void SetParams(double frequency, double q, double sampleRate) override;
};

class HighPass final : public Biquad {
public:
    void SetParams(double frequency, double q, double sampleRate) override;
};
