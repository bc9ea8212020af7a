#include "tools/bankmeter/Measure.h"

#include "tools/bankmeter/Voicings.h"
#include "tools/render/Phrase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace tv::bankmeter {

namespace {

using bankbuild::Patch;

constexpr int kC2 = 36, kC4 = 60, kA4 = 69, kC6 = 84;
constexpr double kHold = 1.5;       // seconds a single note is held
constexpr double kTailLimit = 20.0; // seconds rendered after key-up at most
constexpr double kBrightFrom = 1500.0;

constexpr int kBreathController = 2;

// A key struck fast and again: three keys of the program's span, each
// struck this often at this velocity, against the key struck once and held.
// Gating a tone at a rate close to a divisor of its frequency leaves a slow
// beat that no window tells from an offset, so the pitched keys are those
// whose tone and lower octaves (and the fifth and twelfth above) lie at least
// 1.3 Hz from every multiple of the strike rate; a kit's keys are its kick,
// hat and ride.
constexpr int kRepeatStrikes = 24;
constexpr int kRepeatVelocity = 100;
constexpr double kRepeatHeld = 1.0;
constexpr double kStepContext = 0.005; // seconds around a step whose RMS it is measured against
// Steps below this share of the RMS around them count as this: a tone's own
// steps (2 pi f / rate of its amplitude) stay below it up to about 2 kHz, a
// discontinuity rises far above it.
constexpr double kStepFloor = 0.25;
constexpr double kRestrikeWindow = 0.05; // seconds after a re-strike searched for its largest step
constexpr double kSpectrumHold = 1.0;    // seconds a single note is held against the reference
constexpr double kSpectrumRange = 30.0;  // dB below a note's strongest octave band compared
constexpr double kChokeWindow = 0.15;    // seconds after the first strike a ringing drum is measured
constexpr double kChokeRange = 40.0;     // dB below its strike: no longer ringing

// The larger step against the smaller, dB, neither counted below the floor.
double StepDb(double step, double against)
{
    return 20.0 * std::log10(std::max(step, kStepFloor) / std::max(against, kStepFloor));
}

std::vector<int> RepeatKeys(Patch::Span span)
{
    switch (span) {
    case Patch::Span::Low:
        return {33, 43, 55}; // A1 G2 G3
    case Patch::Span::High:
        return {55, 67, 94}; // G3 G4 A#6
    case Patch::Span::None:
        return {36, 60, 84};
    default:
        return {43, 67, 94}; // G2 G4 A#6
    }
}

bool ParseInt(std::string_view s, int& out)
{
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// The messages that move `controls` to `value`, sent with the notes.
std::vector<Message> ControlMessages(unsigned controls, int value, const std::vector<int>& keys)
{
    const auto v = static_cast<std::uint8_t>(value);
    std::vector<Message> out;
    if (controls & Patch::kWheel)
        out.push_back({0xB0, 1, v});
    if (controls & Patch::kBreath)
        out.push_back({0xB0, kBreathController, v});
    if (controls & Patch::kAftertouch) {
        out.push_back({0xD0, v});
        for (int k : keys)
            out.push_back({0xA0, static_cast<std::uint8_t>(k), v});
    }
    return out;
}

const char* ControlName(unsigned control)
{
    return control == Patch::kWheel ? "wheel" : control == Patch::kBreath ? "breath" : "aftertouch";
}

std::string Line(const char* format, double a, double b, double c = 0.0, double d = 0.0)
{
    char text[200];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

double Brightness(const Stereo& s, double rate)
{
    return ShareAboveDb(PowerSpectrum(s, 0, s.Frames()), rate, kBrightFrom);
}

} // namespace

Rules RulesOf(const Patch& patch)
{
    Rules rules{patch.span, patch.velocity, patch.controls};
    int controllerOf[16];
    std::fill(std::begin(controllerOf), std::end(controllerOf), -1);
    for (const bankbuild::PatchValue& v : patch.values) {
        int n = 0, cc = 0;
        if (std::sscanf(v.key.c_str(), "Midi Source %d", &n) == 1 && n >= 1 && n <= 16 && ParseInt(v.value, cc))
            controllerOf[n - 1] = cc;
    }
    for (const bankbuild::PatchValue& v : patch.values) {
        int n = 0;
        if (v.value == "MW" || v.value == "MW+")
            rules.follows |= Patch::kWheel;
        else if (v.value == "ChAft" || v.value == "PolyA")
            rules.follows |= Patch::kAftertouch;
        else if (v.value == "Ext.L" || v.value == "Ext.R")
            rules.readsInput = true;
        else if (v.value.rfind("MID", 0) == 0 && ParseInt(std::string_view(v.value).substr(3), n) && n >= 1 && n <= 16)
            rules.follows |= controllerOf[n - 1] == 1                   ? 0u + Patch::kWheel
                             : controllerOf[n - 1] == kBreathController ? 0u + Patch::kBreath
                                                                        : 0u;
    }
    return rules;
}

Measurement Measure(const Plan& plan, int program, const Rules& rules)
{
    const RenderSetup& setup = plan.setup;
    Measurement m;
    Figures& f = m.figures;
    auto render = [&](const RenderSetup& at, const smf::MidiFile& score, double seconds, bool hold, double quietAfter,
                      Stereo& out, double noiseInput = 0.0, bool transport = true) {
        RenderRequest request{program, &score, seconds, hold, quietAfter, noiseInput, transport};
        if (!m.error.empty() || !Render(at, request, out, f.name, m.error))
            return false;
        f.finite = f.finite && AllFinite(out);
        return true;
    };
    auto frames = [&](double seconds) { return static_cast<std::size_t>(seconds * setup.rate); };
    // A struck program's keys alone, the transport stopped so that a pattern
    // of its own does not cover them.
    const bool transport = rules.velocity == Patch::Velocity::Free;

    // The phrase, at 48 kHz and at the other common rates.
    const smf::MidiFile phrase = render::BuiltInPhrase();
    const double phraseSeconds = phrase.lengthSeconds + 2.0;
    Stereo s;
    if (!render(setup, phrase, phraseSeconds, false, 0.0, s))
        return m;
    f.loudness = Loudness(s, setup.rate);
    f.dcPercent = DcPercent(s);
    f.side = SideDb(s);
    m.portrait = Portray(s, setup.rate);
    constexpr double kOtherRates[2] = {44100.0, 96000.0};
    for (int i = 0; i < 2; ++i) {
        RenderSetup other = setup;
        other.rate = kOtherRates[i];
        if (!render(other, phrase, phraseSeconds, false, 0.0, s))
            return m;
        f.rateLoudness[i] = Loudness(s, other.rate) - f.loudness;
    }

    // Each voicing at velocity 127, with the controls at rest and (those the
    // program names or follows) at 127; the spread also with each named one
    // alone, for its answer.
    static const std::vector<int> kVoicingKeys[kVoicings] = {{36, 48, 55, 60, 64, 67, 72, 79},
                                                             {60, 64, 67, 71, 74, 77, 81, 84},
                                                             {36, 40, 43, 47, 50, 53, 57, 60},
                                                             {36, 48, 55, 60, 64, 67, 72, 79}};
    const unsigned moved = rules.controls | rules.follows;
    f.response = rules.controls ? INFINITY : 0.0;
    for (int v = 0; v < kVoicings; ++v) {
        f.peak[v] = -INFINITY;
        if (v == kOverNoise && !rules.readsInput)
            continue;
        const std::vector<int>& keys = kVoicingKeys[v];
        std::vector<unsigned> states = {0u};
        if (moved & Patch::kWheel)
            states.push_back(Patch::kWheel);
        if (v == kSpread)
            for (unsigned bit : {Patch::kAftertouch, Patch::kBreath})
                if (moved & bit)
                    states.push_back(bit);
        const double noise = v == kOverNoise ? std::pow(10.0, kNoiseInputDb / 20.0) : 0.0;
        Stereo rest;
        for (unsigned state : states) {
            const smf::MidiFile chord = NoteScore(keys, 127, 2.0, ControlMessages(state, 127, keys));
            Stereo& out = state == 0 ? rest : s;
            if (!render(setup, chord, 4.0, false, 0.0, out, noise))
                return m;
            f.peak[v] = std::max(f.peak[v], TruePeakDb(out, setup.rate));
            f.dcPercent = std::max(f.dcPercent, DcPercent(out));
            if (v == kSpread && (rules.controls & state)) {
                const double answer = Response(rest, out, setup.rate);
                f.response = std::min(f.response, answer);
                m.details.push_back(
                    std::string("  ") + ControlName(state) +
                    Line(" at 0 / 127 (eight notes C2-G5): level %.1f / %.1f dBFS, above 1.5 kHz %.1f / "
                         "%.1f dB",
                         LevelDb(rest, 0, rest.Frames()), LevelDb(out, 0, out.Frames()), Brightness(rest, setup.rate),
                         Brightness(out, setup.rate)) +
                    Line(", change %.1f dB", answer, 0.0));
            }
        }
    }

    // The random chords and glissandi (Voicings.h): the controls the program
    // follows at the chord's wheel; a struck program's keys alone.
    f.fewPeak = f.manyPeak = f.glissandoPeak = -INFINITY;
    const Chord* loudest[2] = {};
    for (const Chord& c : plan.voicings.chords) {
        const smf::MidiFile score = ChordScore(c, ControlMessages(moved & ~Patch::kWheel, c.wheel, c.keys));
        if (!render(setup, score, kChordSeconds, false, 0.0, s, 0.0, transport))
            return m;
        f.dcPercent = std::max(f.dcPercent, DcPercent(s));
        const bool many = c.keys.size() > kFewKeys;
        double& peak = many ? f.manyPeak : f.fewPeak;
        const double p = TruePeakDb(s, setup.rate);
        if (!loudest[many] || p > peak) {
            peak = p;
            loudest[many] = &c;
        }
    }
    for (int many = 0; many < 2; ++many)
        if (loudest[many])
            m.details.push_back("  loudest random chord: " + Describe(*loudest[many]) +
                                Line(", %.2f dBTP", many ? f.manyPeak : f.fewPeak, 0.0));
    for (const Glissando& g : plan.voicings.glissandi) {
        if (!render(setup, GlissandoScore(g), GlissandoSeconds(g), false, 0.0, s, 0.0, transport))
            return m;
        const double p = TruePeakDb(s, setup.rate);
        m.details.push_back("  " + Describe(g) + Line(": %.2f dBTP", p, 0.0));
        f.glissandoPeak = std::max(f.glissandoPeak, p);
    }

    // Keys struck fast and trills (a struck program's keys alone): DC over
    // the repeats, and their largest step between two samples against the
    // key held once, each step taken against the RMS around it (Signals.h).
    f.click = 0.0;
    const double repeatSeconds = kRepeatStrikes * kRepeatStep;
    for (int key : RepeatKeys(rules.span)) {
        const smf::MidiFile held = NoteScore({key}, kRepeatVelocity, kRepeatHeld);
        if (!render(setup, held, kRepeatHeld + 0.25, false, 0.0, s, 0.0, transport))
            return m;
        const double own = LargestRelativeStep(s, 0, s.Frames(), frames(kStepContext));
        if (!render(setup, RepeatScore(key, kRepeatVelocity, kRepeatStrikes), repeatSeconds + 0.25, false, 0.0, s, 0.0,
                    transport))
            return m;
        const double dc = WindowedDcPercent(s, frames(repeatSeconds), frames(repeatSeconds));
        const double step = LargestRelativeStep(s, 0, s.Frames(), frames(kStepContext));
        if (!render(setup, TrillScore(key, key + 2, kRepeatVelocity, kRepeatStrikes), repeatSeconds + 0.25, false, 0.0,
                    s, 0.0, transport))
            return m;
        const double trillDc = WindowedDcPercent(s, frames(repeatSeconds), frames(repeatSeconds));
        f.repeatDc = std::max({f.repeatDc, dc, trillDc});
        f.click = std::max(f.click, StepDb(step, own));
        m.details.push_back(Line("  key %.0f struck fast: DC %.2f %%, trilled: DC %.2f %%; ", key, dc, trillDc) +
                            Line("largest step %.3f of the RMS around it (held once: %.3f)", step, own));
    }

    // A sounding key struck again under the pedal at another velocity,
    // against the same key struck again at either velocity: each brings its
    // own steps (a bright strike, its ring).
    const std::size_t restrike = frames(kRestrikeAt);
    auto restrikeStep = [&](int key, int first, int second, double& step) {
        if (!render(setup, RestrikeScore(key, first, second), kRestrikeSeconds, false, 0.0, s, 0.0, false))
            return false;
        step =
            LargestRelativeStep(s, restrike - frames(0.002), restrike + frames(kRestrikeWindow), frames(kStepContext));
        return true;
    };
    for (int key : RepeatKeys(rules.span)) {
        double down = 0.0, up = 0.0, soft = 0.0, hard = 0.0;
        if (!restrikeStep(key, 127, 20, down) || !restrikeStep(key, 20, 127, up) || !restrikeStep(key, 20, 20, soft) ||
            !restrikeStep(key, 127, 127, hard))
            return m;
        const double alike = std::max(soft, hard);
        f.restrike[0] = std::max(f.restrike[0], StepDb(down, alike));
        f.restrike[1] = std::max(f.restrike[1], StepDb(up, alike));
        m.details.push_back(
            Line("  key %.0f struck again at 20 after 127, at 127 after 20: largest step %.3f, %.3f of ", key, down,
                 up) +
            Line("the RMS around it (again at 20: %.3f, at 127: %.3f)", soft, hard));
    }

    // A kit's drum ringing at 127 when another is struck at velocity 10: its
    // level just after the soft strike against the drum alone, while it still
    // rings (within kChokeRange of its strike).
    f.choke = 0.0;
    if (rules.span == Patch::Span::None && rules.velocity != Patch::Velocity::Free) {
        const std::vector<int> drums = RepeatKeys(rules.span);
        const std::size_t from = frames(kChokeAt + 0.01), to = frames(kChokeAt + kChokeWindow);
        for (int ringing : drums) {
            if (!render(setup, ChokeScore(ringing, -1), kChokeSeconds, false, 0.0, s, 0.0, false))
                return m;
            const double alone = LevelDb(s, from, to);
            if (!(alone > LevelDb(s, 0, frames(kChokeAt)) - kChokeRange))
                continue;
            for (int soft : drums) {
                if (soft == ringing)
                    continue;
                if (!render(setup, ChokeScore(ringing, soft), kChokeSeconds, false, 0.0, s, 0.0, false))
                    return m;
                const double with = LevelDb(s, from, to);
                f.choke = std::min(f.choke, with - alone);
                m.details.push_back(
                    Line("  key %.0f ringing, key %.0f struck at 10: %+.1f dB", ringing, soft, with - alone));
            }
        }
    }

    // C4 struck softly and hard: the level and brightness of its first 200 ms.
    double level[2] = {}, bright[2] = {};
    const int velocities[2] = {40, 127};
    for (int i = 0; i < 2; ++i) {
        const smf::MidiFile note = NoteScore({kC4}, velocities[i], 1.0);
        if (!render(setup, note, 0.2, false, 0.0, s, 0.0, transport))
            return m;
        level[i] = LevelDb(s, 0, s.Frames());
        bright[i] = Brightness(s, setup.rate);
        m.details.push_back(Line("  C4 at velocity %.0f (first 200 ms): level %.1f dBFS, above 1.5 kHz %.1f dB",
                                 velocities[i], level[i], bright[i]));
    }
    f.velocityLevel = level[1] - level[0];
    f.velocityBright = bright[1] - bright[0];

    // Single notes: their loudness over the note and a second after it; A4's
    // release, and the same with the output envelope holding.
    double balance[3] = {};
    const int keys[3] = {kC2, kA4, kC6};
    for (int i = 0; i < 3; ++i) {
        const smf::MidiFile note = NoteScore({keys[i]}, 100, kHold);
        if (!render(setup, note, kHold + (keys[i] == kA4 ? kTailLimit : 1.0), false, kHold, s))
            return m;
        Stereo head = s;
        head.left.resize(std::min(frames(kHold + 1.0), head.Frames()));
        head.right.resize(head.left.size());
        balance[i] = Loudness(head, setup.rate);
        if (keys[i] == kA4) {
            f.tail = DecayTime(s, frames(kHold), setup.rate, 60.0);
            if (!render(setup, note, kHold + kTailLimit, true, kHold, s))
                return m;
            f.ownTail = DecayTime(s, frames(kHold), setup.rate, 60.0);
        }
    }
    f.lowBalance = balance[0] - balance[1];
    f.highBalance = balance[2] - balance[1];

    // Single notes against the reference build: each octave band's share of
    // the note (so a change of level does not count).
    f.spectrum = NAN;
    if (!plan.reference.empty()) {
        RenderSetup other = setup;
        other.plugin = plan.reference;
        f.spectrum = 0.0;
        std::string worst;
        for (int key : {kC2, kC4, kC6})
            for (int velocity : {40, 80, 127}) {
                const smf::MidiFile note = NoteScore({key}, velocity, kSpectrumHold);
                std::vector<double> bands[2];
                for (int build = 0; build < 2; ++build) {
                    std::string name;
                    RenderRequest request{program, &note, kSpectrumHold + 0.5, false, 0.0, 0.0, transport};
                    if (!m.error.empty() || !Render(build == 0 ? setup : other, request, s, name, m.error))
                        return m;
                    bands[build] = OctaveBandsDb(PowerSpectrum(s, 0, s.Frames()), setup.rate);
                }
                // Bands far below the note's strongest in both builds count as equal.
                const double floor = std::max(*std::max_element(bands[0].begin(), bands[0].end()),
                                              *std::max_element(bands[1].begin(), bands[1].end())) -
                                     kSpectrumRange;
                for (int b = 0; b < kOctaveBands; ++b) {
                    const double d = std::max(bands[0][b], floor) - std::max(bands[1][b], floor);
                    if (!worst.empty() && !(std::fabs(d) > std::fabs(f.spectrum)))
                        continue;
                    f.spectrum = d;
                    worst = Line("  single notes against the reference: the most, %+.1f dB, in the %.0f Hz octave", d,
                                 OctaveCentre(b)) +
                            Line(" of key %.0f at velocity %.0f", key, velocity);
                }
            }
        m.details.push_back(worst);
    }
    return m;
}

} // namespace tv::bankmeter
