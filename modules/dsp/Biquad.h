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
        x1_ = Guarded(x1_);
        x2_ = Guarded(x2_);
        y1_ = Guarded(y1_);
        y2_ = Guarded(y2_);
        offset_ = -offset_;
        const double y = (x + x2_) * feedForward0_ + x1_ * feedForward1_ + y1_ * feedback1_ + y2_ * feedback2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

    double Frequency() const { return frequency_; }
    double Q() const { return q_; }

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
    double Guarded(double v) const { return std::isnan(v) ? 0.0 : v + offset_; }

    double frequency_ = 0.0;
    double q_ = 0.0;
    double radiansPerHertz_ = 0.0;
    // Divided by the cookbook's a0, the feedback weights negated.
    double feedback1_ = 0.0;
    double feedback2_ = 0.0;
    double feedForward0_ = 0.0; // b0 = b2
    double feedForward1_ = 0.0;
    double x1_ = 0.0, x2_ = 0.0;
    double y1_ = 0.0, y2_ = 0.0;
    double offset_ = 1e-13;
};

class LowPass final : public Biquad {
public:
    void SetParams(double frequency, double q, double sampleRate) override;
};

class HighPass final : public Biquad {
public:
    void SetParams(double frequency, double q, double sampleRate) override;
};
