// tarnvale-bankmeter: measures the factory programs of the built library and
// checks them against the bounds every factory program keeps: loudness on the
// built-in phrase, peak with eight notes, DC, a release that the output
// envelope does not cut, and C2 and C6 against A4. Exits with 1 when a program
// leaves a bound.
//
//   tarnvale-bankmeter [--plugin PATH] [--patches DIR] [--programs A-B] [--jobs N]
#include "tools/bankbuild/PatchFile.h"
#include "tools/bankmeter/Figures.h"
#include "tools/bankmeter/Renders.h"
#include "tools/render/Phrase.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifndef TV_DEFAULT_PLUGIN
#define TV_DEFAULT_PLUGIN ""
#endif
#ifndef TV_PATCH_DIR
#define TV_PATCH_DIR ""
#endif

namespace {

namespace fs = std::filesystem;
using namespace tv::bankmeter;

struct Options {
    RenderSetup setup{TV_DEFAULT_PLUGIN};
    std::string patches = TV_PATCH_DIR;
    int first = 0;
    int last = 63;
    int jobs = 1;
};

constexpr int kC2 = 36, kA4 = 69, kC6 = 84;
constexpr double kHold = 1.5;       // seconds a single note is held
constexpr double kTailLimit = 20.0; // seconds rendered after key-up at most

int Usage()
{
    std::fprintf(stderr, "usage: tarnvale-bankmeter [--plugin PATH] [--patches DIR] [--programs A-B] [--jobs N]\n");
    return 2;
}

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
            error = diag.errors.front();
            return {};
        }
        patches[p.program] = p;
    }
    if (ec)
        error = folder + ": " + ec.message();
    return patches;
}

struct Result {
    Figures figures;
    std::string error;
};

Result Measure(const RenderSetup& setup, int program)
{
    Result r;
    Figures& f = r.figures;
    auto render = [&](const tv::smf::MidiFile& score, double seconds, bool hold, double quietAfter, Stereo& out) {
        RenderRequest request{program, &score, seconds, hold, quietAfter};
        return r.error.empty() && Render(setup, request, out, f.name, r.error);
    };

    const tv::smf::MidiFile phrase = tv::render::BuiltInPhrase();
    Stereo s;
    if (!render(phrase, phrase.lengthSeconds + 2.0, false, 0.0, s))
        return r;
    f.finite = AllFinite(s);
    f.loudness = Loudness(s, setup.rate);
    f.dcPercent = DcPercent(s);
    f.side = SideDb(s);

    const tv::smf::MidiFile chord = NoteScore({36, 48, 55, 60, 64, 67, 72, 79}, 127, 2.0);
    if (!render(chord, 4.0, false, 0.0, s))
        return r;
    f.finite = f.finite && AllFinite(s);
    f.peak = PeakDb(s);

    // Single notes: their loudness over the note and a second after it; A4's
    // release, and the same with the output envelope holding.
    double level[3] = {};
    const int keys[3] = {kC2, kA4, kC6};
    for (int i = 0; i < 3; ++i) {
        const tv::smf::MidiFile note = NoteScore({keys[i]}, 100, kHold);
        if (!render(note, kHold + (keys[i] == kA4 ? kTailLimit : 1.0), false, kHold, s))
            return r;
        f.finite = f.finite && AllFinite(s);
        Stereo head = s;
        const auto frames = static_cast<std::size_t>((kHold + 1.0) * setup.rate);
        head.left.resize(std::min(frames, head.Frames()));
        head.right.resize(head.left.size());
        level[i] = Loudness(head, setup.rate);
        if (keys[i] == kA4) {
            f.tail = DecayTime(s, static_cast<std::size_t>(kHold * setup.rate), setup.rate, 60.0);
            if (!render(note, kHold + kTailLimit, true, kHold, s))
                return r;
            f.ownTail = DecayTime(s, static_cast<std::size_t>(kHold * setup.rate), setup.rate, 60.0);
        }
    }
    f.lowBalance = level[0] - level[1];
    f.highBalance = level[2] - level[1];
    return r;
}

std::string Cell(double v, const char* format)
{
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
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string_view v = argv[++i];
        if (a == "--plugin") {
            o.setup.plugin = v;
        } else if (a == "--patches") {
            o.patches = v;
        } else if (a == "--programs") {
            const std::size_t dash = v.find('-');
            const bool ok = dash == std::string_view::npos
                                ? ParseInt(v, o.first) && ParseInt(v, o.last)
                                : ParseInt(v.substr(0, dash), o.first) && ParseInt(v.substr(dash + 1), o.last);
            if (!ok || o.first < 0 || o.last < o.first)
                return Usage();
        } else if (a == "--jobs") {
            if (!ParseInt(v, o.jobs) || o.jobs < 1 || o.jobs > 64)
                return Usage();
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

    const int count = o.last - o.first + 1;
    std::vector<Result> results(static_cast<std::size_t>(count));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int j = 0; j < std::min(o.jobs, count); ++j)
        workers.emplace_back([&] {
            for (int k = next++; k < count; k = next++)
                results[static_cast<std::size_t>(k)] = Measure(o.setup, o.first + k);
        });
    for (std::thread& w : workers)
        w.join();

    std::printf("%-4s %-24s %6s %6s %5s %6s %6s %6s  %6s  %6s\n", "prog", "name", "LUFS", "peak8", "DC%", "tail", "own",
                "C2", "C6", "side");
    std::vector<std::string> failures;
    for (int k = 0; k < count; ++k) {
        const int program = o.first + k;
        const Result& r = results[static_cast<std::size_t>(k)];
        char label[16];
        std::snprintf(label, sizeof label, "%02d", program);
        if (!r.error.empty()) {
            failures.push_back(std::string(label) + ": " + r.error);
            continue;
        }
        const Figures& f = r.figures;
        const auto patch = patches.find(program);
        if (patch == patches.end()) {
            failures.push_back(std::string(label) + ": no patch file");
        } else {
            if (patch->second.name != f.name)
                failures.push_back(std::string(label) + ": the library's program is \"" + f.name +
                                   "\", the patch file's \"" + patch->second.name + "\"");
            for (const std::string& v : Violations(f, patch->second.span))
                failures.push_back(std::string(label) + " " + f.name + ": " + v);
        }
        using Span = bankbuild::Patch::Span;
        const Span span = patch == patches.end() ? Span::Full : patch->second.span;
        const bool lowMeasured = span == Span::Full || span == Span::Low;
        const bool highMeasured = span == Span::Full || span == Span::High;
        std::printf("%-4s %-24s %6s %6s %5s %6s %6s %6s%s %6s%s %6s\n", label, f.name.c_str(),
                    Cell(f.loudness, "%.1f").c_str(), Cell(f.peak, "%.1f").c_str(), Cell(f.dcPercent, "%.2f").c_str(),
                    Cell(f.tail, "%.2f").c_str(), Cell(f.ownTail, "%.2f").c_str(), Cell(f.lowBalance, "%+.1f").c_str(),
                    lowMeasured ? " " : "x", Cell(f.highBalance, "%+.1f").c_str(), highMeasured ? " " : "x",
                    Cell(f.side, "%.1f").c_str());
    }
    std::printf("(x: not held to the balance bound; the patch's span excludes it)\n");
    if (failures.empty()) {
        std::printf("all %d programs inside the bounds\n", count);
        return 0;
    }
    for (const std::string& msg : failures)
        std::printf("OUT OF BOUNDS %s\n", msg.c_str());
    return 1;
}
