// tarnvale-render: plays a phrase or a MIDI file through a VST 2.4 instrument
// and writes the result to a WAV file.
#include "tools/host/TestHost.h"
#include "tools/render/Phrase.h"
#include "tools/render/ScorePlayer.h"
#include "tools/render/StateFile.h"
#include "tools/smf/MidiFile.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The plug-in of the tool's own build, as a path from the tool's folder.
#ifndef TV_PLUGIN_FROM_TOOL
#define TV_PLUGIN_FROM_TOOL ""
#endif

namespace {

namespace fs = std::filesystem;

// Caps the tail length, the input WAV's length and the score's length, all at one hour.
constexpr double kMaxSeconds = 3600.0;
// As large as the plug-in reads a program or bank file.
constexpr std::uintmax_t kMaxStateBytes = std::uintmax_t{1} << 30;
// A channel whose every sample lies below the least step of 24-bit PCM
// (-144.5 dBFS) is silent.
constexpr double kSilence = 1.0 / (1 << 24);

// The plug-in beside the running tool (found from /proc/self/exe, so a build
// folder that moved still finds its own); empty when there is none to name.
std::string PluginBesideTool()
{
    // An empty build path means the tool names no default plug-in, so --plugin becomes required.
    if (!TV_PLUGIN_FROM_TOOL[0])
        return {};
    std::error_code ec;
    // /proc/self/exe resolves to the running executable's real path. Any error, such as a system
    // without /proc, gives the empty answer rather than a guess.
    const fs::path tool = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    // lexically_normal folds any ".." steps of the build path into the tool's folder, e.g.
    // "bin/../lib/x.so" becomes "lib/x.so".
    return (tool.parent_path() / TV_PLUGIN_FROM_TOOL).lexically_normal().string();
}

// Defaults of every option. The plug-in default is computed when an Options is constructed, so it
// is empty when no plug-in is built beside the tool.
struct Options {
    std::string plugin = PluginBesideTool();
    double rate = 48000.0;
    int block = 512;
    // Unset means no program is selected. The plug-in keeps the program it opened on or the one a
    // loaded state left it on.
    std::optional<int> program;
    std::string state;
    std::string midi;
    std::string input;
    // Seconds rendered after the score's length, so releases and effects can ring out.
    double tail = 2.0;
    bool pcm24 = false;
    std::string output;
};

// The default shown is computed the same way Options computes it, so the help text matches what an
// unset --plugin would load.
void PrintUsage(std::FILE* to)
{
    const std::string plugin = PluginBesideTool();
    std::fprintf(to,
                 "Usage: tarnvale-render [options] -o OUT.wav\n"
                 "Plays a phrase through a VST 2.4 instrument and writes a stereo WAV file.\n"
                 "\n"
                 "  -o, --output FILE   WAV file to write (required)\n"
                 "  --plugin PATH       plug-in library (default: %s)\n"
                 "  --rate HZ           sample rate (default 48000)\n"
                 "  --block N           block size in samples (default 512)\n"
                 "  --program N         select program N before playing (of the bank --state loads)\n"
                 "  --state FILE        load a program (.fxp) or bank (.fxb) file, or a program or bank\n"
                 "                      chunk as a host saves it, before playing; its kind is read from\n"
                 "                      its bytes; a bank plays the program the plug-in is on after\n"
                 "                      loading it (its first) unless --program chooses one\n"
                 "  --midi FILE         play a Standard MIDI File instead of the built-in phrase\n"
                 "  --input FILE        play a WAV file into the plug-in's inputs (mono feeds both)\n"
                 "  --tail SECONDS      time rendered after the last event (default 2)\n"
                 "  --format F          float (32-bit float, default) or pcm24\n"
                 "  -h, --help          show this help\n",
                 plugin.empty() ? "none" : plugin.c_str());
}

// Succeeds only when the whole text is one number: "12x", "" and " 12" all fail. from_chars also
// takes no leading '+', so "+5" fails too.
template <typename T>
bool ParseNumber(std::string_view text, T& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Converts a linear amplitude to decibels with two decimals, e.g. 0.5 gives "-6.02" and 1.0 gives
// "0.00". Zero or negative values give "-inf" instead of a log of zero.
std::string FormatDb(double linear)
{
    if (linear <= 0.0)
        return "-inf";
    char buffer[32];
    const auto [ptr, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, 20.0 * std::log10(linear), std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("?");
}

// Three decimals, e.g. 264000 frames at 48000 Hz gives "5.500".
std::string FormatSeconds(double seconds)
{
    char buffer[32];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 3);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("?");
}

// Returns 0 when the options are complete, else the exit code.
int ParseArguments(int argc, char** argv, Options& o)
{
    // Every usage error exits with code 2, unlike the render failures of Fail, which return 1.
    auto usageError = [](const std::string& message) {
        std::fprintf(stderr, "tarnvale-render: %s\n", message.c_str());
        std::fprintf(stderr, "Try 'tarnvale-render --help'.\n");
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // -1 is not an exit code. main turns it into a successful exit without rendering.
        if (arg == "-h" || arg == "--help") {
            PrintUsage(stdout);
            return -1;
        }
        // Every option takes a value, so any other argument, including a bare file name, is
        // rejected as unknown.
        static constexpr std::string_view kWithValue[] = {"-o",      "--output",  "--plugin", "--rate",
                                                          "--block", "--program", "--state",  "--midi",
                                                          "--tail",  "--format",  "--input"};
        if (std::find(std::begin(kWithValue), std::end(kWithValue), arg) == std::end(kWithValue))
            return usageError("unknown argument " + std::string(arg));
        if (i + 1 >= argc)
            return usageError("option " + std::string(arg) + " needs a value");
        // Consumes the value, so the loop continues with the argument after it.
        const std::string_view value = argv[++i];
        if (arg == "-o" || arg == "--output") {
            o.output = value;
        } else if (arg == "--plugin") {
            o.plugin = value;
        } else if (arg == "--rate") {
            // Written as !(in range) so that a NaN, which from_chars accepts as "nan", fails both
            // comparisons and is rejected.
            if (!ParseNumber(value, o.rate) || !(o.rate >= 1000.0 && o.rate <= 768000.0))
                return usageError("bad sample rate '" + std::string(value) + "' (1000 to 768000)");
        } else if (arg == "--block") {
            // Rejects anything outside 1 to 65536 samples, zero and negatives included.
            if (!ParseNumber(value, o.block) || o.block < 1 || o.block > 65536)
                return usageError("bad block size '" + std::string(value) + "' (1 to 65536)");
        } else if (arg == "--program") {
            int program = 0;
            // Only negatives are rejected here. The upper bound depends on the plug-in and is
            // checked in Run once it is open.
            if (!ParseNumber(value, program) || program < 0)
                return usageError("bad program number '" + std::string(value) + "'");
            o.program = program;
        } else if (arg == "--state") {
            o.state = value;
        } else if (arg == "--midi") {
            o.midi = value;
        } else if (arg == "--input") {
            o.input = value;
        } else if (arg == "--tail") {
            // The same NaN-rejecting form as the rate check. A tail of 0 is allowed.
            if (!ParseNumber(value, o.tail) || !(o.tail >= 0.0 && o.tail <= kMaxSeconds))
                return usageError("bad tail length '" + std::string(value) + "' (0 to 3600 seconds)");
        } else if (arg == "--format") {
            if (value == "float")
                o.pcm24 = false;
            else if (value == "pcm24")
                o.pcm24 = true;
            else
                return usageError("bad format '" + std::string(value) + "' (float or pcm24)");
        }
    }
    // Checked after the loop, so options may come in any order. A repeated option keeps its last
    // value.
    if (o.output.empty())
        return usageError("no output file given (-o OUT.wav)");
    // Empty when the build names no default plug-in and no --plugin was given.
    if (o.plugin.empty())
        return usageError("no plug-in given (--plugin PATH)");
    return 0;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& data, std::string& error)
{
    std::error_code ec;
    // The size is taken before opening, so a missing file is reported with the system's reason.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read state file " + path + ": " + ec.message();
        return false;
    }
    // Empty files and files over 1 GiB are refused before any memory is allocated for them.
    if (size == 0 || size > kMaxStateBytes) {
        error = "state file " + path + (size == 0 ? " is empty" : " is too large");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    // The vector is sized first and filled in one read. A short read fails the stream and is
    // reported.
    data.resize(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read state file " + path;
        return false;
    }
    return true;
}

// The channels of a WAV file, up to an hour, fed sample by sample whatever its
// rate; a mono file gives both channels.
bool ReadInput(const std::string& path, std::vector<float> channels[2], std::string& error)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "cannot read input " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // One hour at the file's own rate, e.g. 48000 Hz allows 172,800,000 frames. Later frames are
    // dropped.
    const sf_count_t limit = static_cast<sf_count_t>(kMaxSeconds * info.samplerate);
    const sf_count_t frames = std::min(info.frames, limit);
    std::vector<float> interleaved(static_cast<std::size_t>(frames * info.channels));
    // The count actually read may be below the frames requested. Only that many frames are copied
    // out below.
    const sf_count_t read = sf_readf_float(file, interleaved.data(), frames);
    sf_close(file);
    for (int ch = 0; ch < 2; ++ch) {
        // Channel 0 and 1 come from the file's channels 0 and 1. A mono file has one channel, so
        // both read channel 0. Channels past the second are ignored.
        const int from = std::min(ch, info.channels - 1);
        // Guards a negative read count, which would otherwise turn into a huge size.
        channels[ch].resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)));
        for (std::size_t i = 0; i < channels[ch].size(); ++i)
            channels[ch][i] = interleaved[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(from)];
    }
    return true;
}

// Draws a 40-character bar on stdout only when stdout is a terminal, so redirected output stays
// free of carriage returns.
class ProgressBar {
public:
    ProgressBar() : mEnabled(isatty(STDOUT_FILENO) == 1) {}

    void Update(long long done, long long total)
    {
        // total <= 0 would divide by zero, so nothing is drawn.
        if (!mEnabled || total <= 0)
            return;
        const int percent = static_cast<int>(done * 100 / total);
        // Redraws only when the whole percentage changes, so at most 101 redraws happen however
        // many blocks there are.
        if (percent == mLast)
            return;
        mLast = percent;
        constexpr int kWidth = 40;
        // At 50 percent this gives 20 '#' and 20 spaces.
        const int filled = percent * kWidth / 100;
        std::printf("\r[%s%s] %3d%%", std::string(filled, '#').c_str(), std::string(kWidth - filled, ' ').c_str(),
                    percent);
        std::fflush(stdout);
    }

    void Finish()
    {
        // mLast stays -1 until something was drawn, so a render that never drew a bar erases
        // nothing.
        if (mEnabled && mLast >= 0) {
            // Sixty spaces cover the drawn line, 40 for the bar plus the brackets and percentage,
            // before the cursor returns to the line's start.
            std::printf("\r%s\r", std::string(60, ' ').c_str());
            std::fflush(stdout);
        }
    }

private:
    bool mEnabled;
    int mLast = -1;
};

// Render failures exit with code 1, keeping them apart from the usage errors' 2.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "tarnvale-render: %s\n", message.c_str());
    return 1;
}

bool IsBank(const tv::render::StateFile& file)
{
    using Kind = tv::render::StateFile::Kind;
    return file.kind == Kind::kBankChunk || file.kind == Kind::kBankValues;
}

// The current program takes the name a file gives it, as a host names it.
void NameProgram(tv::test::TestHost& host, std::string name)
{
    // The name is taken by value, so data() points at a writable copy the plug-in may read. An
    // empty name leaves the program's current name.
    if (!name.empty())
        host.Dispatch(vst::kSetProgramName, 0, 0, name.data());
}

// Gives the plug-in a program's values as a host does, and the program's name.
void SetProgramValues(tv::test::TestHost& host, const tv::render::StateFile::Program& program)
{
    // Values beyond the plug-in's parameter count are dropped. Parameters beyond the file's values
    // keep their current values.
    const int count = std::min(static_cast<int>(program.values.size()), host.NumParams());
    for (int i = 0; i < count; ++i)
        host.SetParameter(i, program.values[static_cast<std::size_t>(i)]);
    NameProgram(host, program.name);
}

// Loads the state file `bytes` (o.state) into the opened plug-in as a host
// loads one: a chunk through effSetChunk, whose answer must be 1, values
// through setParameter. A bank then plays program o.program when given.
// Returns false with `error` naming the file and the reason.
bool LoadState(tv::test::TestHost& host, const Options& o, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    tv::render::StateFile file;
    // The plug-in's unique id goes to the reader together with the bytes. Its error text is
    // prefixed with the file's path.
    if (!tv::render::ReadStateFile(bytes, host.GetEffect()->uniqueId, file, error)) {
        error = "state file " + o.state + " " + error;
        return false;
    }
    const std::string named = "state file " + o.state + " (a " + file.what + ")";
    // A program number only means something for a bank, so combining it with a single-program file
    // is an error rather than silently ignored.
    if (o.program && !IsBank(file)) {
        error = "--program chooses a program of a bank; " + named + " holds one program";
        return false;
    }
    using Kind = tv::render::StateFile::Kind;
    switch (file.kind) {
    case Kind::kProgramChunk:
    case Kind::kBankChunk:
        // The program flag is true only for a program chunk, so a bank chunk is set as a whole
        // bank.
        if (host.SetChunk(file.chunk, file.kind == Kind::kProgramChunk) != 1) {
            error = named + ": the plug-in refused its chunk (effSetChunk answered 0)";
            return false;
        }
        NameProgram(host, file.name);
        // Only a bank chunk can reach this with a program given, since single-program files were
        // rejected above. The program is selected after the bank is in place.
        if (o.program)
            host.SetProgram(*o.program);
        break;
    case Kind::kProgramValues:
        SetProgramValues(host, file.programs.front());
        break;
    case Kind::kBankValues: {
        // Without --program, the plug-in's current program is used as the index into the file's
        // programs.
        const int program = o.program ? *o.program : host.GetProgram();
        // E.g. a bank of 8 programs with program 8 fails here, since indices run 0 to 7.
        if (program < 0 || static_cast<std::size_t>(program) >= file.programs.size()) {
            error = named + " holds " + std::to_string(file.programs.size()) + " programs, not program " +
                    std::to_string(program);
            return false;
        }
        // Selecting the program first makes the values that follow land in that program.
        host.SetProgram(program);
        SetProgramValues(host, file.programs[static_cast<std::size_t>(program)]);
        break;
    }
    }
    // Reports the program and name the plug-in ends up on, read back from it rather than from the
    // file.
    std::printf("Loaded %s (a %s): program %d \"%s\"\n", o.state.c_str(), file.what, host.GetProgram(),
                host.ProgramName().c_str());
    return true;
}

int Run(const Options& o)
{
    tv::smf::MidiFile score;
    std::string error;
    // A given MIDI file replaces the built-in phrase. A load error ends the run before any output
    // exists.
    if (!o.midi.empty()) {
        if (!tv::smf::Load(o.midi, score, error))
            return Fail("bad MIDI file: " + error);
    } else {
        score = tv::render::BuiltInPhrase();
    }
    if (score.lengthSeconds > kMaxSeconds)
        return Fail("the MIDI file plays for more than an hour");

    // The state and input files are read before the output is created, so their errors leave no
    // file behind.
    std::vector<std::uint8_t> state;
    if (!o.state.empty() && !ReadFile(o.state, state, error))
        return Fail(error);
    std::vector<float> input[2];
    if (!o.input.empty() && !ReadInput(o.input, input, error))
        return Fail(error);

    SF_INFO info{};
    // The WAV header takes whole hertz, e.g. 44100.4 is written as 44100, while the plug-in gets
    // the exact rate.
    info.samplerate = static_cast<int>(std::lround(o.rate));
    info.channels = 2;
    info.format = SF_FORMAT_WAV | (o.pcm24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
    SNDFILE* file = sf_open(o.output.c_str(), SFM_WRITE, &info);
    if (!file)
        return Fail("cannot write " + o.output + ": " + sf_strerror(nullptr));
    // For 24-bit output, samples beyond full scale are clipped by libsndfile rather than wrapping
    // around.
    if (o.pcm24)
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // From here on a failure leaves no output file behind.
    auto failWithFile = [&](const std::string& message) {
        // The file is closed before it is removed.
        sf_close(file);
        std::error_code ec;
        std::filesystem::remove(o.output, ec);
        return Fail(message);
    };

    tv::test::TestHost host;
    host.SetProcessLevel(tv::test::TestHost::ProcessLevel::kOffline); // a render, as a host's export says
    if (!host.Load(o.plugin))
        return failWithFile(host.Error());
    // Rendering calls processReplacing, so a plug-in without it is refused before it is opened.
    if (!host.GetEffect()->processReplacing)
        return failWithFile("the plug-in has no single-precision process call");
    // Open, rate and block size come before the program check and the state, all while the plug-in
    // is still suspended.
    host.Open();
    host.SetSampleRate(o.rate);
    host.SetBlockSize(o.block);
    // NumPrograms is read from the opened plug-in, so this completes the range check
    // ParseArguments began.
    if (o.program && *o.program >= host.NumPrograms())
        return failWithFile("program " + std::to_string(*o.program) + " out of range (the plug-in has " +
                            std::to_string(host.NumPrograms()) + ")");
    if (!o.state.empty()) {
        if (!LoadState(host, o, state, error))
            return failWithFile(error);
    } else if (o.program) {
        host.SetProgram(*o.program);
    }

    // Resumed and started only after the state is loaded.
    host.Resume();
    host.StartProcess();
    // Channels left empty, with no --input given, are not set.
    for (int ch = 0; ch < 2; ++ch)
        if (!input[ch].empty())
            host.SetInput(ch, std::move(input[ch]));

    // E.g. a 3.5-second score and the 2-second tail at 48000 Hz give 264000 frames.
    const long long total = std::llround((score.lengthSeconds + o.tail) * o.rate);
    // Sized for one full block. The last, shorter block uses only its front.
    std::vector<float> interleaved(static_cast<std::size_t>(o.block) * 2);
    double peak[2] = {0.0, 0.0};
    double sumSquares[2] = {0.0, 0.0};
    long long nonFinite = 0;
    tv::render::ScorePlayer player(host, score);
    ProgressBar progress;

    for (long long pos = 0; pos < total;) {
        // The last block takes the remainder, e.g. 264000 frames in blocks of 512 gives 515 full
        // blocks and one of 320.
        const int n = static_cast<int>(std::min<long long>(o.block, total - pos));
        player.Process(n);
        for (int ch = 0; ch < 2; ++ch) {
            const std::vector<float>& out = host.Output(ch);
            for (int i = 0; i < n; ++i) {
                const float v = out[static_cast<std::size_t>(i)];
                // Non-finite samples are counted and left out of the peak and RMS, but still
                // written to the file.
                if (!std::isfinite(v))
                    ++nonFinite;
                else {
                    peak[ch] = std::max(peak[ch], static_cast<double>(std::fabs(v)));
                    sumSquares[ch] += static_cast<double>(v) * v;
                }
                interleaved[static_cast<std::size_t>(i) * 2 + static_cast<std::size_t>(ch)] = v;
            }
        }
        // A short write removes the partial file. The bar is erased first so the error starts on a
        // clean line.
        if (sf_writef_float(file, interleaved.data(), n) != n) {
            progress.Finish();
            return failWithFile("cannot write " + o.output + ": " + sf_strerror(file));
        }
        pos += n;
        progress.Update(pos, total);
    }
    progress.Finish();

    // Shutdown runs the start-up steps in reverse before the output file is finalised.
    host.StopProcess();
    host.Suspend();
    host.Close();

    // Closing is what completes the WAV header, so a failed close also removes the file.
    if (sf_close(file) != 0) {
        std::error_code ec;
        std::filesystem::remove(o.output, ec);
        return Fail("cannot finish " + o.output);
    }

    std::printf("Wrote %s: %lld frames, 2 channels, %d Hz, %s (%s s)\n", o.output.c_str(), total, info.samplerate,
                o.pcm24 ? "24-bit PCM" : "32-bit float", FormatSeconds(static_cast<double>(total) / o.rate).c_str());
    const char* names[2] = {"Left: ", "Right:"};
    for (int ch = 0; ch < 2; ++ch) {
        // Divides by all frames, the skipped non-finite ones included. total is 0 only for an
        // empty score with no tail.
        const double rms = total > 0 ? std::sqrt(sumSquares[ch] / static_cast<double>(total)) : 0.0;
        // A channel is reported as silent when its peak stays under one 24-bit step.
        if (peak[ch] < kSilence)
            std::printf("%s silent\n", names[ch]);
        else
            std::printf("%s peak %s dBFS, RMS %s dBFS\n", names[ch], FormatDb(peak[ch]).c_str(), FormatDb(rms).c_str());
    }
    // A program may be silent on purpose (one that processes the input, given
    // none), so this is a warning, not a failure.
    std::fflush(stdout);
    // Warns only when both channels are silent.
    if (peak[0] < kSilence && peak[1] < kSilence)
        std::fprintf(stderr,
                     "tarnvale-render: warning: the render is silent (no sample reaches %s dBFS); a program that "
                     "processes the input plays nothing without --input\n",
                     FormatDb(kSilence).c_str());
    if (nonFinite > 0)
        std::fprintf(stderr, "tarnvale-render: warning: %lld samples were not finite\n", nonFinite);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    const int parsed = ParseArguments(argc, argv, options);
    // Help was shown, so the exit is a success. Any other nonzero value is a usage error's exit
    // code.
    if (parsed == -1)
        return 0;
    if (parsed != 0)
        return parsed;
    return Run(options);
}
