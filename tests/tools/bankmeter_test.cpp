// The bank meter: its figures of synthetic signals whose values follow from
// their formulas, and the bounds it holds a program to.
#include "tools/bankmeter/Figures.h"
#include "tools/bankmeter/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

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

TEST(BankMeterBounds, EachBoundIsHeldAndTheSpanExemptsItsEnd)
{
    using Span = bankbuild::Patch::Span;
    tv::bankmeter::Figures good;
    good.loudness = -18.0;
    good.peak = -3.0;
    good.dcPercent = 0.5;
    good.tail = 0.45;
    good.ownTail = 0.5;
    good.lowBalance = -4.0;
    good.highBalance = 3.0;
    EXPECT_TRUE(tv::bankmeter::Violations(good, Span::Full).empty());

    struct Case {
        const char* what;
        void (*spoil)(tv::bankmeter::Figures&);
        Span span;
        const char* message; // nullptr: within the bounds
    };
    const Case cases[] = {
        {"too quiet", [](auto& f) { f.loudness = -21.2; }, Span::Full, "loudness"},
        {"too loud", [](auto& f) { f.loudness = -14.8; }, Span::Full, "loudness"},
        {"at the edge", [](auto& f) { f.loudness = -21.0; }, Span::Full, nullptr},
        {"silent", [](auto& f) { f.loudness = -INFINITY; }, Span::Full, "loudness"},
        {"peak at -1 dBFS", [](auto& f) { f.peak = -1.0; }, Span::Full, "peak"},
        {"DC", [](auto& f) { f.dcPercent = 2.0; }, Span::Full, "DC"},
        {"release cut", [](auto& f) { f.tail = 0.01; }, Span::Full, "release cut"},
        {"a short release within a window", [](auto& f) { f.tail = 0.02, f.ownTail = 0.03; }, Span::Full, nullptr},
        {"modules that never fall", [](auto& f) { f.tail = 0.01, f.ownTail = INFINITY; }, Span::Full, nullptr},
        {"dull C2", [](auto& f) { f.lowBalance = -10.5; }, Span::Full, "C2"},
        {"dull C2 of a lead", [](auto& f) { f.lowBalance = -10.5; }, Span::High, nullptr},
        {"dull C2 of a bass", [](auto& f) { f.lowBalance = -10.5; }, Span::Low, "C2"},
        {"loud C6", [](auto& f) { f.highBalance = 10.5; }, Span::Full, "C6"},
        {"loud C6 of a bass", [](auto& f) { f.highBalance = 10.5; }, Span::Low, nullptr},
        {"loud C6 of a drum kit", [](auto& f) { f.highBalance = 10.5; }, Span::None, nullptr},
        {"not finite", [](auto& f) { f.finite = false; }, Span::Full, "not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tv::bankmeter::Figures f = good;
        c.spoil(f);
        const std::vector<std::string> v = tv::bankmeter::Violations(f, c.span);
        if (!c.message) {
            EXPECT_TRUE(v.empty()) << v.front();
            continue;
        }
        ASSERT_EQ(v.size(), 1u);
        EXPECT_NE(v.front().find(c.message), std::string::npos) << v.front();
    }
}

} // namespace
