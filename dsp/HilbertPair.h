// Two chains of two second-order all-pass sections fed by the same input,
// whose outputs ("Real" and "Imag.") stay about 90 degrees apart over the
// audio band: the quadrature pair of a single-sideband frequency shifter.
//
// Each section is (a - b z^-1 + z^-2) / (1 - b z^-1 + a z^-2):
//   y = a (u - y2) + b (y1 - x1) + x2
#pragma once

#include <cmath>

struct AllPassSection {
    double a = 0.0, b = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double Process(double u)
    {
        const double y = a * (u - y2) + b * (y1 - x1) + x2;
        x2 = x1;
        x1 = u;
        y2 = y1;
        y1 = y;
        return y;
    }
};

class HilbertPair {
public:
    // Coefficients (a, b) of the real chain's and the imaginary chain's two
    // sections, in signal order.
    static constexpr double kReal[2][2] = {{0.94657, 1.94632}, {0.06338, 0.83774}};
    static constexpr double kImag[2][2] = {{-0.260502, -0.02569}, {0.870686, 1.8685}};

    HilbertPair();

    // One input sample; a non-finite input counts as 0, so nothing
    // non-finite enters the sections.
    void Process(double u, double& real, double& imag)
    {
        u = (std::isfinite(u) ? u : 0.0) + mOffset;
        mOffset = -mOffset;
        real = mReal[1].Process(mReal[0].Process(u));
        imag = mImag[1].Process(mImag[0].Process(u));
    }

    // Every state value to 0.
    void Reset();

private:
    AllPassSection mReal[2];
    AllPassSection mImag[2];
    // A tiny offset of alternating sign keeps the recursions out of
    // denormal numbers while the input is silent.
    double mOffset = 1e-13;
};
