// Measuring helpers for the filter module tests: the amplitude of a tone in
// a module's output and the steady-state gain of a module at one frequency;
// checks the filters with a mono and a stereo form share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

#include "core/Constants.h"
#include "tuning/Pitch.h"

namespace tv::test {

// Amplitude of the sinusoid of frequency omega (rad/sample) in y[from..], by
// least squares over sin and cos (exact for a pure tone in any window).
inline double FitAmplitude(const std::vector<double>& y, std::size_t from, double omega)
{
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (std::size_t n = from; n < y.size(); ++n) {
        const double s = std::sin(omega * static_cast<double>(n));
        const double c = std::cos(omega * static_cast<double>(n));
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y[n] * s;
        yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::hypot(a, b);
}

// Gain from a sine of amplitude `amp` written to `in` to output `output`
// of `kind` (a ModuleTestHost or ModuleRig), after `settle` samples.
template <typename Host>
double MeasureGain(Host& host, double& in, double hz, int output = 0, double amp = 1.0, long settle = 4000,
                   long window = 12000, int kind = kSignalAudio)
{
    const double omega = 2.0 * std::numbers::pi * hz / host.SampleRate();
    const long start = host.SamplesRun();
    const std::vector<double> y = host.Run(
        settle + window, kind, output, [&](long i) { in = amp * std::sin(omega * static_cast<double>(start + i)); });
    return FitAmplitude(y, static_cast<std::size_t>(settle), omega) / amp;
}

// The Q = 2 band-pass of a resonator band at pitch index `index` (its angle
// kept below 0.95 pi), from its coefficient formulas:
// H(z) = g (1 - z^-2) / (1 - c1 z^-1 - c2 z^-2), answered at hz.
inline std::complex<double> ResonatorResponse(int index, double hz, double rate)
{
    const int i = std::clamp(index, 0, static_cast<int>(kPitchMax));
    const double w = std::min(2.0 * std::numbers::pi * PitchToFrequency(i) / rate, 0.95 * std::numbers::pi);
    const double b = 0.25 * std::sin(w);
    const double k = 1.0 / (1.0 + b);
    const double g = 2.0 * b * k, c1 = 2.0 * std::cos(w) * k, c2 = (b - 1.0) * k;
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    return g * (1.0 - z1 * z1) / (1.0 - c1 * z1 - c2 * z1 * z1);
}

// The one-octave peaking band centred at hz0 with `dB` of gain, answered at
// hz: the bilinear peaking equalizer, alpha = sin w0 sinh(ln 2 / 2 w0 / sin w0).
inline std::complex<double> PeakingResponse(double hz0, double dB, double hz, double rate)
{
    const double w0 = std::min(2.0 * std::numbers::pi * hz0 / rate, 0.95 * std::numbers::pi);
    const double A = std::pow(10.0, dB / 40.0);
    const double alpha = std::sin(w0) * std::sinh(std::numbers::ln2 / 2.0 * w0 / std::sin(w0));
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    const std::complex<double> num = (1.0 + alpha * A) - 2.0 * std::cos(w0) * z1 + (1.0 - alpha * A) * z1 * z1;
    const std::complex<double> den = (1.0 + alpha / A) - 2.0 * std::cos(w0) * z1 + (1.0 - alpha / A) * z1 * z1;
    return num / den;
}

inline double ToDecibels(double gain)
{
    return 20.0 * std::log10(gain);
}

// Block indices of a type's two levelled audio inputs.
struct LevelledInputPorts {
    int level1, input1, level2, input2;
};

// In bypass (`bypass` sets it, with whatever else must not be heard, such as
// drive) the mono form passes level 1 x input 1 + level 2 x input 2, the
// stereo form each levelled input on its own channel.
template <typename Host, typename SetUp>
void ExpectBypassPassesLevelledInputs(Host& mono, Host& stereo, const LevelledInputPorts& p, SetUp bypass)
{
    for (Host* m : {&mono, &stereo}) {
        double& in1 = m->Connect(p.input1);
        double& in2 = m->Connect(p.input2);
        bypass(*m);
        m->SetParam(p.level1, 0.8);
        m->SetParam(p.level2, 0.25);
        in1 = 0.5;
        in2 = -2.0;
        m->Run(2);
    }
    EXPECT_DOUBLE_EQ(mono.Output(kSignalAudio, 0), 0.8 * 0.5 + 0.25 * -2.0);
    EXPECT_DOUBLE_EQ(stereo.Output(kSignalAudio, 0), 0.4);
    EXPECT_DOUBLE_EQ(stereo.Output(kSignalAudio, 1), -0.5);
}

// Each channel of the stereo form runs the mono form: `left` and `right` (mono
// forms) get the stereo form's input 1 and input 2 signals at their levels on
// their input 1; `setUp` sets what all three share. With modPort >= 0 one slow
// sine of modOmega rad/sample drives that modulation input of all three.
// The outputs must agree sample by sample.
template <typename Host, typename SetUp>
void ExpectStereoRunsTheMonoForm(Host& stereo, Host& left, Host& right, const LevelledInputPorts& p, SetUp setUp,
                                 int samples, int modPort = -1, double modOmega = 0.0)
{
    double& sl = stereo.Connect(p.input1);
    double& sr = stereo.Connect(p.input2);
    double& ml = left.Connect(p.input1);
    double& mr = right.Connect(p.input1);
    for (Host* m : {&stereo, &left, &right})
        setUp(*m);
    stereo.SetParam(p.level1, 0.9);
    stereo.SetParam(p.level2, 0.3);
    left.SetParam(p.level1, 0.9);
    right.SetParam(p.level1, 0.3);
    double unconnected[3] = {};
    double* mods[3] = {&unconnected[0], &unconnected[1], &unconnected[2]};
    if (modPort >= 0) {
        mods[0] = &stereo.Connect(modPort);
        mods[1] = &left.Connect(modPort);
        mods[2] = &right.Connect(modPort);
    }
    for (int n = 0; n < samples; ++n) {
        sl = ml = std::sin(0.05 * n) + 0.5 * std::sin(0.31 * n);
        sr = mr = std::cos(0.013 * n);
        for (double* m : mods)
            *m = std::sin(modOmega * n);
        stereo.Step();
        left.Step();
        right.Step();
        ASSERT_NEAR(stereo.Output(kSignalAudio, 0), left.Output(kSignalAudio, 0), 1e-12) << n;
        ASSERT_NEAR(stereo.Output(kSignalAudio, 1), right.Output(kSignalAudio, 0), 1e-12) << n;
    }
}

} // namespace tv::test
