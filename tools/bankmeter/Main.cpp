// tarnvale-bankmeter: measures the factory programs of the built library and
// checks them against the bounds every factory program keeps (Figures.h):
// loudness on the built-in phrase, at 48 kHz and within 1.5 dB of it at 44.1
// and 96 kHz, and across the bank; true peaks of several voicings, with the
// controls it reads at rest and moved, and of random chords and glissandi
// (Voicings.h) drawn from a seed each run; DC; keys struck fast and trills,
// their DC and clicks; a sounding key struck again at another velocity; a
// kit's drum ringing while another is struck; a release that the output
// envelope does not cut; C2 and C6 against A4; the range and brightening of
// velocity; the answer to each control it names; no program of its block
// alike; and, against a reference build, the spectra of single notes. Exits
// with 1 when a program leaves a bound.
//
//   tarnvale-bankmeter [--plugin PATH] [--patches DIR] [--programs A-B] [--jobs N] [--seed N]
//                      [--chords N] [--glissandi N] [--reference PATH] [--details]
//
// --seed draws the run's voicings again (without it, a new seed each run,
// printed). --reference compares single notes with another build's.
// --details prints, under each program's row, the figures behind its columns.
#include "tools/bankbuild/PatchFile.h"
#include "tools/bankmeter/Measure.h"
#include "tools/bankmeter/Voicings.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifndef TV_DEFAULT_PLUGIN
// With an empty default, main refuses to run unless --plugin is given.
#define TV_DEFAULT_PLUGIN ""
#endif
#ifndef TV_PATCH_DIR
#define TV_PATCH_DIR ""
#endif

namespace {

namespace fs = std::filesystem;
using namespace tv::bankmeter;

// The command line's settings; first and last bound an inclusive range of programs, 0 to 63 by
// default.
struct Options {
    RenderSetup setup{TV_DEFAULT_PLUGIN};
    std::string patches = TV_PATCH_DIR;
    std::string reference;
    int first = 0;
    int last = 63;
    int jobs = 1;
    int chords = 48;
    int glissandi = 2;
    // A fresh seed each run unless --seed is given; it is printed so that a run can be repeated.
    std::uint32_t seed = std::random_device{}();
    bool details = false;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: tarnvale-bankmeter [--plugin PATH] [--patches DIR] [--programs A-B] [--jobs N] [--seed N]\n"
                 "                          [--chords N] [--glissandi N] [--reference PATH] [--details]\n");
    // Exit code 2 marks misuse or an unreadable patch folder, apart from 1 for a program out of
    // bounds.
    return 2;
}

// The whole text must be a number: "12x" and "" fail. The callers check the range.
bool ParseInt(std::string_view s, int& out)
{
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// Patches by program number.
std::map<int, bankbuild::Patch> ReadPatches(const std::string& folder, std::string& error)
{
    std::map<int, bankbuild::Patch> patches;
    std::error_code ec;
    // The error_code overload does not throw; a folder that cannot be opened gives no entries, and
    // the error is reported after the loop.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".patch")
            continue;
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        bankbuild::Patch p;
        bankbuild::Diagnostics diag;
        p.program = bankbuild::ProgramFromFileName(entry.path().string());
        if (!bankbuild::ParsePatch(text.str(), entry.path().string(), p, diag)) {
            // The first patch that fails to parse stops the reading, and the empty map goes back
            // with the message.
            error = diag.errors.front();
            return {};
        }
        // Two files with the same program number: the one read last is kept.
        patches[p.program] = p;
    }
    if (ec)
        error = folder + ": " + ec.message();
    return patches;
}

std::string Cell(double v, const char* format)
{
    // Printed as words, such as -inf for a voicing that was not played.
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    // --details is the only option without a value; every other one consumes the next argument.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--details") {
            o.details = true;
            continue;
        }
        // An option that takes a value but comes last is a usage error.
        if (i + 1 >= argc)
            return Usage();
        const std::string_view v = argv[++i];
        if (a == "--plugin") {
            o.setup.plugin = v;
        } else if (a == "--patches") {
            o.patches = v;
        } else if (a == "--programs") {
            const std::size_t dash = v.find('-');
            // "5" sets first and last to 5, and "8-15" sets 8 and 15. "-3" fails because the text
            // before the dash is empty.
            const bool ok = dash == std::string_view::npos
                                ? ParseInt(v, o.first) && ParseInt(v, o.last)
                                : ParseInt(v.substr(0, dash), o.first) && ParseInt(v.substr(dash + 1), o.last);
            if (!ok || o.first < 0 || o.last < o.first)
                return Usage();
        } else if (a == "--jobs") {
            if (!ParseInt(v, o.jobs) || o.jobs < 1 || o.jobs > 64)
                return Usage();
        } else if (a == "--seed") {
            // Parsed as an unsigned 32-bit value, so a negative seed is rejected.
            const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), o.seed);
            if (ec != std::errc() || ptr != v.data() + v.size())
                return Usage();
        } else if (a == "--chords") {
            if (!ParseInt(v, o.chords) || o.chords < 0 || o.chords > 10000)
                return Usage();
        } else if (a == "--glissandi") {
            if (!ParseInt(v, o.glissandi) || o.glissandi < 0 || o.glissandi > 100)
                return Usage();
        } else if (a == "--reference") {
            o.reference = v;
        } else {
            return Usage();
        }
    }
    if (o.setup.plugin.empty() || o.patches.empty())
        return Usage();

    std::string error;
    const std::map<int, bankbuild::Patch> patches = ReadPatches(o.patches, error);
    if (!error.empty()) {
        std::fprintf(stderr, "tarnvale-bankmeter: %s\n", error.c_str());
        return 2;
    }
    // A program without a patch file is measured under default Rules (full span, free velocity, no
    // controls) and later reported as missing.
    auto rulesOf = [&](int program) {
        const auto p = patches.find(program);
        return p == patches.end() ? Rules{} : RulesOf(p->second);
    };

    // One plan serves every worker. The voicings are drawn once, so every program plays the same
    // random chords and glissandi.
    Plan plan{o.setup, DrawVoicings(o.seed, o.chords, o.glissandi), o.reference};
    std::printf("seed %u: %d random chords and %d glissandi a program (--seed %u plays them again)\n", o.seed, o.chords,
                o.glissandi, o.seed);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const int count = o.last - o.first + 1;
    std::vector<Measurement> results(static_cast<std::size_t>(count));
    // The atomic counter hands out indices: each worker takes next++ until it passes count. Slot k
    // is written only by the worker that drew k, so results needs no lock.
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    // There are never more workers than programs.
    for (int j = 0; j < std::min(o.jobs, count); ++j)
        workers.emplace_back([&] {
            for (int k = next++; k < count; k = next++)
                results[static_cast<std::size_t>(k)] = Measure(plan, o.first + k, rulesOf(o.first + k));
        });
    // All workers are joined before any result is read.
    for (std::thread& w : workers)
        w.join();

    // Each program's most alike neighbour among the measured programs of its
    // block (eight programs from a multiple of eight).
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b) {
            Measurement& ra = results[static_cast<std::size_t>(a)];
            const Measurement& rb = results[static_cast<std::size_t>(b)];
            // A block is the program number divided by 8, so programs 8 to 15 share one. A range
            // such as 6-10 spans two blocks. Failed measurements take no part.
            if (a == b || (o.first + a) / 8 != (o.first + b) / 8 || !ra.error.empty() || !rb.error.empty())
                continue;
            const double d = Compare(ra.portrait, rb.portrait).Total();
            // The first candidate is taken unconditionally, then only a strictly smaller distance,
            // so a tie keeps the lower program.
            if (ra.figures.nearestProgram < 0 || d < ra.figures.nearest) {
                ra.figures.nearest = d;
                ra.figures.nearestProgram = o.first + b;
            }
        }

    std::printf("%-4s %-24s %6s %6s %6s %6s %6s %5s %5s %5s %5s %5s %5s %5s %5s %6s %6s %6s  %6s  %6s %5s %5s %5s "
                "%5s %8s %6s\n",
                "prog", "name", "LUFS", "<=10", "11-16", "gliss", "noise", "DC%", "rDC%", "click", "r>20", "r>127",
                "choke", "tail", "own", "C2", "C6", "side", "vel", "vhf", "44k", "96k", "ctl", "twin", "distance",
                "ref");
    std::vector<std::string> failures;
    // Starts at the infinities so that the first loudness sets both. If no program is measured,
    // the summary prints inf to -inf.
    double quietest = INFINITY, loudest = -INFINITY;
    for (int k = 0; k < count; ++k) {
        const int program = o.first + k;
        const Measurement& r = results[static_cast<std::size_t>(k)];
        char label[16];
        std::snprintf(label, sizeof label, "%02d", program);
        // A failed measurement prints no row and stays out of the loudness range.
        if (!r.error.empty()) {
            failures.push_back(std::string(label) + ": " + r.error);
            continue;
        }
        const Figures& f = r.figures;
        const Rules rules = rulesOf(program);
        const auto patch = patches.find(program);
        // Without a patch file no bounds are checked, but the row is still printed and the program
        // counts in the loudness range.
        if (patch == patches.end()) {
            failures.push_back(std::string(label) + ": no patch file");
        } else {
            if (patch->second.name != f.name)
                failures.push_back(std::string(label) + ": the library's program is \"" + f.name +
                                   "\", the patch file's \"" + patch->second.name + "\"");
            for (const std::string& v : Violations(f, rules))
                failures.push_back(std::string(label) + " " + f.name + ": " + v);
        }
        quietest = std::min(quietest, f.loudness);
        loudest = std::max(loudest, f.loudness);
        using Span = bankbuild::Patch::Span;
        using Velocity = bankbuild::Patch::Velocity;
        const bool lowMeasured = rules.span == Span::Full || rules.span == Span::Low;
        const bool highMeasured = rules.span == Span::Full || rules.span == Span::High;
        // 'b' marks a Bright program and 'l' a Loud one, each held to 10-20 dB; a blank means
        // Free.
        const char velocityMark = rules.velocity == Velocity::Bright ? 'b'
                                  : rules.velocity == Velocity::Loud ? 'l'
                                                                     : ' ';
        // Only a kit is measured for choke in Measure, so only a kit shows that column.
        const bool kit = rules.span == Span::None && rules.velocity != Velocity::Free;
        // The <=10 column merges the random chords with the three fixed voicings; the voicing over
        // noise has its own column.
        const double fewKeys = std::max({f.fewPeak, f.peak[kSpread], f.peak[kHighCluster], f.peak[kLowCluster]});
        char twin[16] = "-";
        if (f.nearestProgram >= 0)
            std::snprintf(twin, sizeof twin, "%02d", f.nearestProgram);
        // The temporary strings from Cell live until the end of the whole call, so their c_str
        // pointers stay valid. An x after a balance means the span leaves it unheld, and * marks a
        // spectrum departure past kSpectrum. A NaN spectrum fails fabs > 1 and gets no mark.
        std::printf("%-4s %-24s %6s %6s %6s %6s %6s %5s %5s %5s %5s %5s %5s %5s %5s %6s%s %6s%s %6s %6s%c %5s %5s %5s "
                    "%5s %4s %5s %5s%s\n",
                    label, f.name.c_str(), Cell(f.loudness, "%.1f").c_str(), Cell(fewKeys, "%.1f").c_str(),
                    Cell(f.manyPeak, "%.1f").c_str(), Cell(f.glissandoPeak, "%.1f").c_str(),
                    rules.readsInput ? Cell(f.peak[kOverNoise], "%.1f").c_str() : "-",
                    Cell(f.dcPercent, "%.2f").c_str(), Cell(f.repeatDc, "%.2f").c_str(), Cell(f.click, "%+.1f").c_str(),
                    Cell(f.restrike[0], "%+.1f").c_str(), Cell(f.restrike[1], "%+.1f").c_str(),
                    kit ? Cell(f.choke, "%+.1f").c_str() : "-", Cell(f.tail, "%.2f").c_str(),
                    Cell(f.ownTail, "%.2f").c_str(), Cell(f.lowBalance, "%+.1f").c_str(), lowMeasured ? " " : "x",
                    Cell(f.highBalance, "%+.1f").c_str(), highMeasured ? " " : "x", Cell(f.side, "%.1f").c_str(),
                    Cell(f.velocityLevel, "%+.1f").c_str(), velocityMark, Cell(f.velocityBright, "%+.1f").c_str(),
                    Cell(f.rateLoudness[0], "%+.1f").c_str(), Cell(f.rateLoudness[1], "%+.1f").c_str(),
                    rules.controls ? Cell(f.response, "%.1f").c_str() : "-", twin,
                    f.nearestProgram >= 0 ? Cell(f.nearest, "%.1f").c_str() : "-",
                    std::isnan(f.spectrum) ? "-" : Cell(f.spectrum, "%+.1f").c_str(),
                    std::fabs(f.spectrum) > bounds::kSpectrum ? "*" : "");
        // The lines Measure gathered, printed under the program's row.
        if (o.details)
            for (const std::string& line : r.details)
                std::printf("%s\n", line.c_str());
    }
    std::printf(
        "(true peaks, dBTP: <=10: the loudest chord of up to ten keys, random or fixed; 11-16: of eleven to\n"
        " sixteen; gliss: the loudest glissando; noise: the fixed spread over pink noise, for a program of the\n"
        " input. rDC%%, click: keys struck fast and trilled, their DC and largest step against the key held\n"
        " once, dB; r>20, r>127: a sounding key struck again at 20 after 127 and at 127 after 20, its largest\n"
        " step against the key struck again alike, dB; choke: a kit's drum ringing when another is struck at\n"
        " 10, dB. x: not held to the balance bound; the patch's span excludes it. vel: C4 at velocity 127\n"
        " against 40, b: held to 10-20 dB and brighter, l: to 10-20 dB; vhf: the change of its share above\n"
        " 1.5 kHz; 44k, 96k: the phrase against 48 kHz; ctl: the least change a named control makes; twin:\n"
        " the most alike program of the block, distance: how far apart; ref: single notes C2, C4, C6 at\n"
        " velocity 40, 80, 127 against the reference build, the most an octave band departs, dB, * past %.0f)\n",
        bounds::kSpectrum);
    // The spread across every measured program, so the bank's consistency can be read even though
    // each program is held only to its own window.
    std::printf("phrase loudness %.1f to %.1f LUFS (%.1f LU)\n", quietest, loudest, loudest - quietest);
    std::printf("measured in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Exit code 0 only when no failure of any kind was gathered; otherwise each one is printed and
    // the exit code is 1.
    if (failures.empty()) {
        std::printf("all %d programs inside the bounds\n", count);
        return 0;
    }
    for (const std::string& msg : failures)
        std::printf("OUT OF BOUNDS %s\n", msg.c_str());
    return 1;
}
