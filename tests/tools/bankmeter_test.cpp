// The bank meter: its figures of synthetic signals whose values follow from
// their formulas, the input track its renders share, and the bounds it holds
// a program to.
#include "tools/bankmeter/Figures.h"
#include "tools/bankmeter/Likeness.h"
#include "tools/bankmeter/Renders.h"
#include "tools/bankmeter/Signals.h"
#include "tools/bankmeter/Voicings.h"
#include "tools/host/TestTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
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

TEST(BankMeterSignals, TruePeakBetweenSamples)
{
    // A sine at a quarter of the rate, sampled 45 degrees off its crests:
    // every sample at 0.707, the wave between them at 1 (0 dBTP); a slow sine
    // reads its sample peak.
    const Stereo quarter = Make(
        0.5, [](double t) { return std::sin(2.0 * std::numbers::pi * kRate / 4.0 * t + std::numbers::pi / 4.0); },
        [](double) { return 0.0; });
    EXPECT_NEAR(tv::bankmeter::PeakDb(quarter), -3.01, 0.02);
    EXPECT_NEAR(tv::bankmeter::TruePeakDb(quarter, kRate), 0.0, 0.2);
    const double a = std::pow(10.0, -6.0 / 20.0);
    const Stereo slow = Make(
        0.5, [&](double t) { return a * Sine(t, 100.0); }, [&](double t) { return a * Sine(t, 100.0); });
    EXPECT_NEAR(tv::bankmeter::TruePeakDb(slow, kRate), -6.0, 0.05);
    EXPECT_EQ(tv::bankmeter::TruePeakDb(Make(
                                            0.5, [](double) { return 0.0; }, [](double) { return 0.0; }),
                                        kRate),
              -INFINITY);
}

TEST(BankMeterSignals, OctaveBandsOfTwoTones)
{
    // 0.5 at 250 Hz and 0.25 at 4 kHz: a fifth of the power in the 4 kHz
    // octave, four fifths in the 250 Hz one, the rest at the floor.
    auto wave = [](double t) { return 0.5 * Sine(t, 250.0) + 0.25 * Sine(t, 4000.0); };
    const Stereo s = Make(1.0, wave, wave);
    const std::vector<double> bands =
        tv::bankmeter::OctaveBandsDb(tv::bankmeter::PowerSpectrum(s, 0, s.Frames()), kRate);
    ASSERT_EQ(bands.size(), static_cast<std::size_t>(tv::bankmeter::kOctaveBands));
    for (int b = 0; b < tv::bankmeter::kOctaveBands; ++b) {
        const double centre = tv::bankmeter::OctaveCentre(b);
        if (centre == 250.0)
            EXPECT_NEAR(bands[b], 10.0 * std::log10(0.8), 0.1);
        else if (centre == 4000.0)
            EXPECT_NEAR(bands[b], 10.0 * std::log10(0.2), 0.1);
        else
            EXPECT_LT(bands[b], -40.0) << centre << " Hz";
    }
    EXPECT_EQ(tv::bankmeter::OctaveCentre(0), 31.25);
    EXPECT_EQ(tv::bankmeter::OctaveCentre(tv::bankmeter::kOctaveBands - 1), 16000.0);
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

TEST(BankMeterSignals, LevelAndTheShareAboveAFrequency)
{
    // 0.5 at 1 kHz and 0.25 at 3 kHz, both channels: mean square 0.125 +
    // 0.03125, a fifth of it above 1.5 kHz.
    auto wave = [](double t) { return 0.5 * Sine(t) + 0.25 * Sine(t, 3000.0); };
    const Stereo s = Make(1.0, wave, wave);
    EXPECT_NEAR(tv::bankmeter::LevelDb(s, 0, s.Frames()), 10.0 * std::log10(0.15625), 0.01);
    const std::vector<double> spectrum = tv::bankmeter::PowerSpectrum(s, 0, s.Frames());
    EXPECT_NEAR(tv::bankmeter::ShareAboveDb(spectrum, kRate, 1500.0), 10.0 * std::log10(0.2), 0.05);
    EXPECT_LT(tv::bankmeter::ShareAboveDb(spectrum, kRate, 20000.0), -80.0); // the window's leakage only

    // A span shorter than one window is read as one zero-padded window.
    const std::vector<double> shortSpectrum = tv::bankmeter::PowerSpectrum(s, 0, 500);
    EXPECT_NEAR(tv::bankmeter::ShareAboveDb(shortSpectrum, kRate, 1500.0), 10.0 * std::log10(0.2), 0.3);
}

TEST(BankMeterSignals, OffsetOverRepeatsAndStepsAgainstTheirSurroundings)
{
    // Hann-weighted, a 1 kHz sine plus 0.01 reads 0.01 against sqrt(0.5 +
    // 0.0001); a 30 Hz sine, whose part cycle a plain mean over 0.5 s reads
    // as an offset, reads almost none.
    const Stereo offset = Make(
        1.0, [](double t) { return Sine(t) + 0.01; }, [](double t) { return Sine(t) + 0.01; });
    EXPECT_NEAR(tv::bankmeter::WindowedDcPercent(offset, offset.Frames(), 24000), 100.0 * 0.01 / std::sqrt(0.5001),
                0.01);
    const Stereo low = Make(
        1.0, [](double t) { return Sine(t, 30.0); }, [](double t) { return Sine(t, 30.0); });
    EXPECT_LT(tv::bankmeter::WindowedDcPercent(low, low.Frames(), 24000), 0.1);

    // A steady 1 kHz sine steps at most 2 sin(pi 1000 / 48000) of its
    // amplitude, against an RMS of 1 / sqrt 2; a 100 Hz sine restarted at 0
    // from its crest steps by its amplitude against the RMS of half a cycle.
    const Stereo steady = Make(
        0.5, [](double t) { return Sine(t); }, [](double t) { return Sine(t); });
    EXPECT_NEAR(tv::bankmeter::LargestRelativeStep(steady, 0, steady.Frames(), 240),
                2.0 * std::sin(std::numbers::pi * 1000.0 / kRate) * std::sqrt(2.0), 0.01);
    auto restarted = [](double t) { return t < 0.2525 ? Sine(t, 100.0) : Sine(t - 0.2525, 100.0); };
    const Stereo jump = Make(0.5, restarted, restarted);
    EXPECT_NEAR(tv::bankmeter::LargestRelativeStep(jump, 0, jump.Frames(), 240), std::sqrt(2.0), 0.05);
    EXPECT_NEAR(tv::bankmeter::LargestRelativeStep(jump, 0, 12000, 240),
                2.0 * std::sin(std::numbers::pi * 100.0 / kRate) * std::sqrt(2.0), 0.01);
}

TEST(BankMeterVoicings, ASeedDrawsTheSameVoicingsAndAnotherDrawsOthers)
{
    using tv::bankmeter::DrawVoicings;
    const auto a = DrawVoicings(7, 60, 4), again = DrawVoicings(7, 60, 4), other = DrawVoicings(8, 60, 4);
    ASSERT_EQ(a.chords.size(), 60u);
    ASSERT_EQ(a.glissandi.size(), 4u);
    int many = 0, hard = 0;
    std::set<bool> pedals, ups;
    bool differs = false;
    for (std::size_t i = 0; i < a.chords.size(); ++i) {
        const tv::bankmeter::Chord& c = a.chords[i];
        EXPECT_EQ(c.keys, again.chords[i].keys);
        differs = differs || c.keys != other.chords[i].keys;
        ASSERT_GE(c.keys.size(), 3u);
        ASSERT_LE(c.keys.size(), static_cast<std::size_t>(tv::bankmeter::kMostKeys));
        EXPECT_TRUE(std::is_sorted(c.keys.begin(), c.keys.end()));
        EXPECT_EQ(std::adjacent_find(c.keys.begin(), c.keys.end()), c.keys.end()) << "a key twice";
        EXPECT_GE(c.keys.front(), tv::bankmeter::kLowestKey);
        EXPECT_LE(c.keys.back(), tv::bankmeter::kHighestKey);
        EXPECT_GE(c.velocity, 1);
        EXPECT_LE(c.velocity, 127);
        EXPECT_GE(c.strikes, 1);
        EXPECT_LE(c.strikes, 4);
        EXPECT_GE(std::min(c.bend, c.lateBend), 0);
        EXPECT_LE(std::max(c.bend, c.lateBend), 16383);
        many += c.keys.size() > static_cast<std::size_t>(tv::bankmeter::kFewKeys);
        hard += c.velocity == 127;
        pedals.insert(c.pedal);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(many, 20); // every third chord
    EXPECT_EQ(hard, 30); // every other chord
    EXPECT_EQ(pedals.size(), 2u);
    for (const auto& g : a.glissandi)
        ups.insert(g.up);
    EXPECT_EQ(ups.size(), 2u);
}

TEST(BankMeterRenders, TheSharedInputTrackIsTheTrackOfEachLength)
{
    // Shorter, longer and again shorter than the track made so far, at two
    // rates: each the track made for that length alone.
    for (double rate : {48000.0, 44100.0})
        for (double seconds : {1.0, 2.5, 0.3})
            EXPECT_EQ(tv::bankmeter::InputTrack(rate, seconds), tv::test::TestTrack(rate, seconds))
                << rate << " Hz, " << seconds << " s";
}

TEST(BankMeterLikeness, DistancesBetweenSpectraAndEnvelopes)
{
    using tv::bankmeter::Compare;
    using tv::bankmeter::Portray;
    auto tone = [](double level, double bright) {
        return [=](double t) { return level * (Sine(t, 220.0) + bright * Sine(t, 3520.0)); };
    };
    const Stereo a = Make(2.0, tone(0.3, 0.1), tone(0.3, 0.1));
    // Level does not count: the same sound 12 dB down is the same sound.
    const Stereo quieter = Make(2.0, tone(0.075, 0.1), tone(0.075, 0.1));
    EXPECT_NEAR(Compare(Portray(a, kRate), Portray(quieter, kRate)).Total(), 0.0, 0.01);

    // The high partial 20 dB stronger: against the whole, its band rises 17 dB
    // and the low one's falls 3; the RMS over all the bands from 40 Hz to
    // 16 kHz (the empty ones at the floor in both).
    const Stereo brighter = Make(2.0, tone(0.3, 1.0), tone(0.3, 1.0));
    const auto bands = double(Portray(a, kRate).bands.size());
    EXPECT_NEAR(Compare(Portray(a, kRate), Portray(brighter, kRate)).spectrum, std::sqrt((17.0 * 17.0 + 9.0) / bands),
                0.3);
    EXPECT_NEAR(Compare(Portray(a, kRate), Portray(brighter, kRate)).envelope, 0.0, 0.05);

    // Half a second of silence in the middle: 25 of the 100 windows differ by
    // the 50 dB floor, the others by 1.25 dB (the mean fell by a quarter).
    auto gapped = [&](double t) { return t > 0.75 && t < 1.25 ? 0.0 : tone(0.3, 0.1)(t); };
    const Stereo gap = Make(2.0, gapped, gapped);
    EXPECT_NEAR(Compare(Portray(a, kRate), Portray(gap, kRate)).envelope,
                std::sqrt(0.25 * 50.0 * 50.0 + 0.75 * 1.25 * 1.25), 1.0);
}

TEST(BankMeterLikeness, AControlThatMovesThePitchOrTheLevelAnswers)
{
    using tv::bankmeter::Response;
    // Sixteen harmonics of 220 Hz, with a vibrato of `cents` at 5.5 Hz.
    auto tone = [](double level, double cents) {
        return [=](double t) {
            const double deviation = 220.0 * (std::exp2(cents / 1200.0) - 1.0);
            const double phase =
                2.0 * std::numbers::pi * 220.0 * t - deviation / 5.5 * std::cos(2.0 * std::numbers::pi * 5.5 * t);
            double x = 0.0;
            for (int k = 1; k <= 16; ++k)
                x += std::sin(k * phase) / k;
            return level * x;
        };
    };
    const Stereo still = Make(1.5, tone(0.3, 0.0), tone(0.3, 0.0));
    EXPECT_NEAR(Response(still, still, kRate), 0.0, 1e-9);
    // 20 cents of vibrato, and the same tone 3 dB louder.
    EXPECT_GT(Response(still, Make(1.5, tone(0.3, 20.0), tone(0.3, 20.0)), kRate), tv::bankmeter::bounds::kResponse);
    EXPECT_NEAR(Response(still, Make(1.5, tone(0.3 * std::sqrt(2.0), 0.0), tone(0.3 * std::sqrt(2.0), 0.0)), kRate),
                3.0, 0.05);
}

TEST(BankMeterBounds, EachBoundIsHeldWithTheExemptionsThePatchGives)
{
    using Patch = bankbuild::Patch;
    using Span = Patch::Span;
    using Velocity = Patch::Velocity;
    using tv::bankmeter::Rules;
    tv::bankmeter::Figures good;
    good.loudness = -22.0;
    for (double& p : good.peak)
        p = -3.0;
    good.fewPeak = -2.0;
    good.manyPeak = 0.5;
    good.glissandoPeak = 0.0;
    good.dcPercent = 0.5;
    good.repeatDc = 0.8;
    good.restrike[0] = 4.0;
    good.restrike[1] = 8.0;
    good.choke = -0.5;
    good.click = 1.0;
    good.tail = 0.45;
    good.ownTail = 0.5;
    good.lowBalance = -4.0;
    good.highBalance = 3.0;
    good.velocityLevel = 12.0;
    good.velocityBright = 3.0;
    good.rateLoudness[0] = 0.4;
    good.rateLoudness[1] = -0.6;
    good.response = 4.0;
    good.nearest = 7.0;
    good.nearestProgram = 3;
    const Rules struck{Span::Full, Velocity::Bright, Patch::kWheel, false};
    EXPECT_TRUE(tv::bankmeter::Violations(good, struck).empty());

    struct Case {
        const char* what;
        void (*spoil)(tv::bankmeter::Figures&);
        Rules rules;
        const char* message; // nullptr: within the bounds
    };
    const Rules full{};
    const Case cases[] = {
        {"too quiet", [](auto& f) { f.loudness = -25.7; }, full, "loudness"},
        {"too loud", [](auto& f) { f.loudness = -21.3; }, full, "loudness"},
        {"at the edge", [](auto& f) { f.loudness = -25.5; }, full, nullptr},
        {"silent", [](auto& f) { f.loudness = -INFINITY; }, full, "loudness"},
        {"peak at -1 dBTP", [](auto& f) { f.peak[tv::bankmeter::kSpread] = -1.0; }, full, "eight notes C2-G5"},
        {"a high cluster", [](auto& f) { f.peak[tv::bankmeter::kHighCluster] = 0.5; }, full, "C4-C6"},
        {"a low cluster", [](auto& f) { f.peak[tv::bankmeter::kLowCluster] = -0.9; }, full, "C2-C4"},
        {"over noise, not an input's program", [](auto& f) { f.peak[tv::bankmeter::kOverNoise] = 3.0; }, full, nullptr},
        {"over noise, an input's program", [](auto& f) { f.peak[tv::bankmeter::kOverNoise] = 3.0; },
         Rules{Span::Full, Velocity::Free, 0, true}, "pink noise"},
        {"ten keys at -1 dBTP", [](auto& f) { f.fewPeak = -1.0; }, full, "up to 10 keys"},
        {"sixteen keys at +1 dBTP", [](auto& f) { f.manyPeak = 1.0; }, full, "11 to 16 keys"},
        {"a glissando at +1.2 dBTP", [](auto& f) { f.glissandoPeak = 1.2; }, full, "glissando"},
        {"DC", [](auto& f) { f.dcPercent = 2.0; }, full, "DC"},
        {"DC of a key struck fast or a trill", [](auto& f) { f.repeatDc = 1.0; }, full, "trill: DC"},
        {"DC of the input a program processes", [](auto& f) { f.repeatDc = 1.5; },
         Rules{Span::Full, Velocity::Free, 0, true}, nullptr},
        {"a click", [](auto& f) { f.click = 6.5; }, full, "steps 6.5 dB"},
        {"steps at the edge", [](auto& f) { f.click = 6.0; }, full, nullptr},
        {"a jump struck again softer", [](auto& f) { f.restrike[0] = 15.0; }, full, "at 20 after 127"},
        {"a jump struck again harder", [](auto& f) { f.restrike[1] = 9.5; }, full, "at 127 after 20"},
        {"a drum choked", [](auto& f) { f.choke = -1.5; }, full, "falls 1.5 dB"},
        {"release cut", [](auto& f) { f.tail = 0.01; }, full, "release cut"},
        {"a short release within a window", [](auto& f) { f.tail = 0.02, f.ownTail = 0.03; }, full, nullptr},
        {"modules that never fall", [](auto& f) { f.tail = 0.01, f.ownTail = INFINITY; }, full, nullptr},
        {"dull C2", [](auto& f) { f.lowBalance = -10.5; }, full, "C2"},
        {"dull C2 of a lead", [](auto& f) { f.lowBalance = -10.5; }, Rules{Span::High}, nullptr},
        {"dull C2 of a bass", [](auto& f) { f.lowBalance = -10.5; }, Rules{Span::Low}, "C2"},
        {"loud C6", [](auto& f) { f.highBalance = 10.5; }, full, "C6"},
        {"loud C6 of a bass", [](auto& f) { f.highBalance = 10.5; }, Rules{Span::Low}, nullptr},
        {"loud C6 of a drum kit", [](auto& f) { f.highBalance = 10.5; }, Rules{Span::None}, nullptr},
        {"not finite", [](auto& f) { f.finite = false; }, full, "not finite"},
        {"a struck program flat", [](auto& f) { f.velocityLevel = 4.0; }, struck, "velocity 127 against 40: +4.0"},
        {"a struck program too wide", [](auto& f) { f.velocityLevel = 21.0; }, struck, "+21.0 dB"},
        {"a struck program duller", [](auto& f) { f.velocityBright = -1.0; }, struck, "above 1.5 kHz"},
        {"a loud program duller", [](auto& f) { f.velocityBright = -1.0; }, Rules{Span::Full, Velocity::Loud}, nullptr},
        {"a loud program flat", [](auto& f) { f.velocityLevel = 9.0; }, Rules{Span::Full, Velocity::Loud}, "velocity"},
        {"a pad flat", [](auto& f) { f.velocityLevel = 0.0; }, full, nullptr},
        {"a pad quieter when struck harder", [](auto& f) { f.velocityLevel = -2.5; }, full, "-2.5 dB"},
        {"a noise pad a little quieter", [](auto& f) { f.velocityLevel = -1.5; }, full, nullptr},
        {"44.1 kHz", [](auto& f) { f.rateLoudness[0] = -1.6; }, full, "44.1 kHz"},
        {"96 kHz", [](auto& f) { f.rateLoudness[1] = 1.6; }, full, "96 kHz"},
        {"a named control that does nothing", [](auto& f) { f.response = 0.2; }, struck, "named control"},
        {"the breath followed but not named", [](auto&) {},
         Rules{Span::Full, Velocity::Bright, Patch::kWheel, false, Patch::kWheel | Patch::kBreath}, "breath"},
        {"a twin", [](auto& f) { f.nearest = 4.0; }, full, "program 03"},
        {"alone in its block", [](auto& f) { f.nearest = 0.0, f.nearestProgram = -1; }, full, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tv::bankmeter::Figures f = good;
        c.spoil(f);
        const std::vector<std::string> v = tv::bankmeter::Violations(f, c.rules);
        if (!c.message) {
            EXPECT_TRUE(v.empty()) << v.front();
            continue;
        }
        ASSERT_EQ(v.size(), 1u);
        EXPECT_NE(v.front().find(c.message), std::string::npos) << v.front();
    }
}

} // namespace
