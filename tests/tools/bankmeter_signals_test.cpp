// The bank meter's figures of synthetic signals whose values follow from
// their formulas.
#include "tools/bankmeter/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using tv::bankmeter::Stereo;

constexpr double kRate = 48000.0;

Stereo Make(double seconds, const std::function<double(double)>& left, const std::function<double(double)>& right)
{
    Stereo s;
    const auto n = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        s.left.push_back(static_cast<float>(left(t)));
        s.right.push_back(static_cast<float>(right(t)));
    }
    return s;
}

double Sine(double t, double hz = 1000.0)
{
    return std::sin(2.0 * std::numbers::pi * hz * t);
}

TEST(BankMeterSignals, LoudnessOfTheReferenceSine)
{
    // A 1 kHz sine at -23 dBFS in both channels reads -23 LUFS (EBU Tech 3341, case 1).
    const double a = std::pow(10.0, -23.0 / 20.0);
    const Stereo s = Make(
        20.0, [&](double t) { return a * Sine(t); }, [&](double t) { return a * Sine(t); });
    EXPECT_NEAR(tv::bankmeter::Loudness(s, kRate), -23.0, 0.1);
    EXPECT_NEAR(tv::bankmeter::PeakDb(s), -23.0, 0.01);
    EXPECT_EQ(tv::bankmeter::Loudness(Make(
                                          2.0, [](double) { return 0.0; }, [](double) { return 0.0; }),
                                      kRate),
              -INFINITY);
}

TEST(BankMeterSignals, OffsetAndWidth)
{
    // A unit sine plus 0.01 on the right: mean 0.01, RMS sqrt(0.5 + 0.0001).
    const Stereo s = Make(
        1.0, [](double t) { return Sine(t); }, [](double t) { return Sine(t) + 0.01; });
    EXPECT_NEAR(tv::bankmeter::DcPercent(s), 100.0 * 0.01 / std::sqrt(0.5001), 0.01);

    struct Case {
        double rightGain;
        double sideDb;
    };
    // Side against mid of L = sin, R = g sin: 20 log10 |1 - g| / |1 + g|.
    for (const Case c :
         {Case{1.0, -INFINITY}, Case{0.0, 0.0}, Case{0.5, 20.0 * std::log10(0.5 / 1.5)}, Case{-1.0, INFINITY}}) {
        const Stereo w = Make(
            0.5, [](double t) { return Sine(t); }, [&](double t) { return c.rightGain * Sine(t); });
        if (std::isinf(c.sideDb))
            EXPECT_EQ(tv::bankmeter::SideDb(w), c.sideDb) << c.rightGain;
        else
            EXPECT_NEAR(tv::bankmeter::SideDb(w), c.sideDb, 0.01) << c.rightGain;
    }
}

TEST(BankMeterSignals, DecayTimeFromKeyUp)
{
    const std::size_t keyUp = static_cast<std::size_t>(kRate);
    // An exponential release with a time constant of 0.1 s falls 60 dB in 0.1 ln 1000 s.
    const Stereo decay = Make(
        3.0, [](double t) { return Sine(t) * (t < 1.0 ? 1.0 : std::exp(-(t - 1.0) / 0.1)); },
        [](double t) { return 0.5 * Sine(t) * (t < 1.0 ? 1.0 : std::exp(-(t - 1.0) / 0.1)); });
    EXPECT_NEAR(tv::bankmeter::DecayTime(decay, keyUp, kRate, 60.0), 0.1 * std::log(1000.0), 0.015);

    // A dead stop at key-up.
    const Stereo stop = Make(
        2.0, [](double t) { return t < 1.0 ? Sine(t) : 0.0; }, [](double) { return 0.0; });
    EXPECT_NEAR(tv::bankmeter::DecayTime(stop, keyUp, kRate, 60.0), 0.0, 0.011);

    // A sound that comes back after a gap counts until it stays down.
    const Stereo gap = Make(
        3.0, [](double t) { return t < 1.0 || (t > 1.5 && t < 1.8) ? Sine(t) : 0.0; }, [](double) { return 0.0; });
    EXPECT_NEAR(tv::bankmeter::DecayTime(gap, keyUp, kRate, 60.0), 0.8, 0.011);

    // One that never falls, and one that was silent before key-up.
    const Stereo held = Make(
        2.0, [](double t) { return Sine(t); }, [](double t) { return Sine(t); });
    EXPECT_EQ(tv::bankmeter::DecayTime(held, keyUp, kRate, 60.0), INFINITY);
    const Stereo late = Make(
        2.0, [](double t) { return t > 1.0 ? Sine(t) : 0.0; }, [](double) { return 0.0; });
    EXPECT_EQ(tv::bankmeter::DecayTime(late, keyUp, kRate, 60.0), 0.0);
}

} // namespace
