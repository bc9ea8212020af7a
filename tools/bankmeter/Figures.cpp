/*
 * Turns one program's measured figures into readable lines, one for each bound it leaves.
 * Violations checks each field of Figures against a constant in bounds, and Rules decides which
 * checks apply: span, velocity kind, named and followed controls, and whether the program reads
 * input. Format fills a fixed buffer with snprintf. The two name tables are indexed by the Voicing
 * enum and keyed by Patch control bits. An empty result means every check that applies has held,
 * and Main puts the program's label before each line.
 */
#include "tools/bankmeter/Figures.h"

#include "tools/bankmeter/Voicings.h"

#include <cmath>
#include <cstdio>

namespace tv::bankmeter {

namespace {

template <class... Values>
std::string Format(const char* format, Values... values)
{
    // A message longer than 159 characters is cut short by snprintf and still ends in a
    // terminator.
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Kept in the order of the Voicing enum, so kVoicingNames[v] names the same voicing as f.peak[v].
constexpr const char* kVoicingNames[kVoicings] = {"eight notes C2-G5", "a C4-C6 cluster", "a C2-C4 cluster",
                                                  "eight notes over pink noise"};

// Pairs each Patch control bit with its word for the check that a followed control is also named.
constexpr std::pair<unsigned, const char*> kControlNames[] = {{bankbuild::Patch::kWheel, "wheel"},
                                                              {bankbuild::Patch::kAftertouch, "aftertouch"},
                                                              {bankbuild::Patch::kBreath, "breath"}};

} // namespace

std::vector<std::string> Violations(const Figures& f, const Rules& rules)
{
    using bankbuild::Patch;
    std::vector<std::string> out;
    if (!f.finite)
        out.push_back("samples that are not finite");
    // Every test is written as a negated pass, so a NaN figure fails and is reported. Example:
    // loudness -26.0 lies 2.5 from -23.5, past the 2.0 tolerance, so it gives a line.
    if (!(std::fabs(f.loudness - bounds::kLoudness) <= bounds::kLoudnessTolerance))
        out.push_back(Format("loudness %.1f LUFS outside %.1f +-%.1f", f.loudness, bounds::kLoudness,
                             bounds::kLoudnessTolerance));
    // The voicing over noise is held only for a program that reads input; for the others Measure
    // leaves its peak at -infinity.
    for (int v = 0; v < kVoicings; ++v)
        if ((v != kOverNoise || rules.readsInput) && !(f.peak[v] < bounds::kPeak))
            out.push_back(std::string(kVoicingNames[v]) +
                          Format(" peak at %.2f dBTP (bound %.0f)", f.peak[v], bounds::kPeak));
    // Up to ten keys must stay under kPeak; denser chords and glissandi get the looser kDensePeak.
    if (!(f.fewPeak < bounds::kPeak))
        out.push_back(Format("a random chord of up to %d keys peaks at %.2f dBTP (bound %.0f)", kFewKeys, f.fewPeak,
                             bounds::kPeak));
    if (!(f.manyPeak < bounds::kDensePeak))
        out.push_back(Format("a random chord of %d to %d keys peaks at %.2f dBTP (bound %+.0f)", kFewKeys + 1,
                             kMostKeys, f.manyPeak, bounds::kDensePeak));
    if (!(f.glissandoPeak < bounds::kDensePeak))
        out.push_back(Format("a glissando peaks at %.2f dBTP (bound %+.0f)", f.glissandoPeak, bounds::kDensePeak));
    if (!(f.dcPercent < bounds::kDcPercent))
        out.push_back(Format("DC %.2f %% of RMS (bound %.0f %%)", f.dcPercent, bounds::kDcPercent));
    // Not held for an input program, since its offset comes from its input.
    if (!rules.readsInput && !(f.repeatDc < bounds::kRepeatDc))
        out.push_back(
            Format("a key struck fast or a trill: DC %.2f %% of RMS (bound %.0f %%)", f.repeatDc, bounds::kRepeatDc));
    if (!(f.click <= bounds::kClick))
        out.push_back(Format("a key struck fast and again steps %.1f dB above the key held (bound %.0f dB)", f.click,
                             bounds::kClick));
    // Same order as Figures::restrike: [0] is 20 after 127, [1] is 127 after 20.
    static constexpr const char* kRestrikes[2] = {"at 20 after 127", "at 127 after 20"};
    for (int r = 0; r < 2; ++r)
        if (!(f.restrike[r] <= bounds::kRestrike))
            out.push_back(std::string("a sounding key struck again ") + kRestrikes[r] +
                          Format(" steps %.1f dB above one struck again alike (bound %.0f dB)", f.restrike[r],
                                 bounds::kRestrike));
    // choke is a change in dB that is zero or negative; it fails below -kChoke. Example: -1.5
    // fails and prints a 1.5 dB fall.
    if (!(f.choke >= -bounds::kChoke))
        out.push_back(Format("a drum's ring falls %.1f dB when another is struck softly (bound %.0f dB)", -f.choke,
                             bounds::kChoke));
    // Skipped when ownTail is not finite. Otherwise, with ownTail 2.0 s, the tail needs tail +
    // 0.01 >= 1.5, so tail >= 1.49 s.
    if (std::isfinite(f.ownTail) && !(f.tail + bounds::kTailSlack >= bounds::kTailShare * f.ownTail))
        out.push_back(Format("release cut: %.2f s against the modules' own %.2f s", f.tail, f.ownTail));
    // A balance is held only on the side the patch's span covers, so Span::None is held to
    // neither.
    if ((rules.span == Patch::Span::Full || rules.span == Patch::Span::Low) &&
        !(std::fabs(f.lowBalance) <= bounds::kBalance))
        out.push_back(Format("C2 %+.1f dB against A4", f.lowBalance));
    if ((rules.span == Patch::Span::Full || rules.span == Patch::Span::High) &&
        !(std::fabs(f.highBalance) <= bounds::kBalance))
        out.push_back(Format("C6 %+.1f dB against A4", f.highBalance));

    // A free program needs only 127 to come out no more than 2 dB quieter than 40, under the 20 dB
    // ceiling. Every other kind needs 10 to 20 dB, and Bright also needs at least 1 dB more share
    // above 1.5 kHz.
    if (rules.velocity == Patch::Velocity::Free) {
        if (!(f.velocityLevel >= -bounds::kFreeSlack && f.velocityLevel <= bounds::kVelocityHigh))
            out.push_back(Format("velocity 127 against 40: %+.1f dB (bound %+.0f to %+.0f)", f.velocityLevel,
                                 -bounds::kFreeSlack, bounds::kVelocityHigh));
    } else {
        if (!(f.velocityLevel >= bounds::kVelocityLow && f.velocityLevel <= bounds::kVelocityHigh))
            out.push_back(Format("velocity 127 against 40: %+.1f dB (a struck program: %+.0f to %+.0f)",
                                 f.velocityLevel, bounds::kVelocityLow, bounds::kVelocityHigh));
        if (rules.velocity == Patch::Velocity::Bright && !(f.velocityBright >= bounds::kBrighter))
            out.push_back(Format("velocity 127 against 40: %+.1f dB more above 1.5 kHz (bound %+.0f)", f.velocityBright,
                                 bounds::kBrighter));
    }
    // Index 0 is 44.1 kHz and 1 is 96 kHz, as Measure fills rateLoudness.
    static constexpr const char* kRates[2] = {"44.1", "96"};
    for (int r = 0; r < 2; ++r)
        if (!(std::fabs(f.rateLoudness[r]) <= bounds::kRateLoudness))
            out.push_back(
                std::string("the phrase at ") + kRates[r] +
                Format(" kHz %+.1f dB against 48 kHz (bound %.1f)", f.rateLoudness[r], bounds::kRateLoudness));
    // Reports a control that a source follows but the patch does not name.
    for (const auto& [bit, name] : kControlNames)
        if ((rules.follows & bit) && !(rules.controls & bit))
            out.push_back(std::string("follows the ") + name + " but does not name it in \"controls\"");
    // response is the weakest answer among the named controls, so one dead control fails the
    // program.
    if (rules.controls && !(f.response >= bounds::kResponse))
        out.push_back(
            Format("a named control changes the sound by %.2f dB (bound %.0f)", f.response, bounds::kResponse));
    // nearestProgram stays -1 when no other measured program of the block succeeded, and then the
    // check is skipped.
    if (f.nearestProgram >= 0 && !(f.nearest >= bounds::kDistinct))
        out.push_back(Format("sounds like program %02d (%.1f dB apart, bound %.0f)", f.nearestProgram, f.nearest,
                             bounds::kDistinct));
    return out;
}

} // namespace tv::bankmeter
