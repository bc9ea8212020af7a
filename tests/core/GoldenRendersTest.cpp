// Refactor guard: a few factory programs rendered through the built plug-in
// as a host plays them must stay sample-identical to the renders recorded in
// golden/renders.txt. Together they run oscillators, the wave-table
// oscillator, ladder, comb and K35 filters, envelopes, LFOs, clocked
// sequencers, delay lines, the BBD delay and the reverb.
//
// A change meant to alter the sound (or a new factory bank) records new
// renders with one command, then commit golden/renders.txt:
//   TARNVALE_GOLDEN_UPDATE=1 ctest --test-dir build/x64 -R golden_renders
// The file lists the programs to render; edit its program numbers to choose
// others (names and hashes are filled in by the update).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/host/TestHost.h"

namespace {

using tv::test::MidiMessage;
using tv::test::TestHost;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
constexpr double kTempo = 120.0;
constexpr double kSeconds = 4.0;

struct Golden {
    int program = 0;
    std::string name;
    std::string hash; // 16 hex digits
};

// "<program> | <name> | <hash>" lines; '#' starts a comment.
std::vector<Golden> ReadGoldenFile(const std::string& path)
{
    std::vector<Golden> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        Golden g;
        std::istringstream fields(line);
        std::string program, name, hash;
        std::getline(fields, program, '|');
        std::getline(fields, name, '|');
        std::getline(fields, hash);
        const auto trim = [](std::string s) {
            const auto first = s.find_first_not_of(' ');
            const auto last = s.find_last_not_of(' ');
            return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
        };
        g.program = std::atoi(program.c_str());
        g.name = trim(name);
        g.hash = trim(hash);
        rows.push_back(g);
    }
    return rows;
}

void WriteGoldenFile(const std::string& path, const std::vector<Golden>& rows)
{
    std::ofstream out(path);
    out << "# Factory programs rendered by GoldenRendersTest.cpp (refactor guard):\n"
        << "# program | name | FNV-1a 64 of the float samples, left then right.\n"
        << "# Regenerate: TARNVALE_GOLDEN_UPDATE=1 ctest --test-dir build/x64 -R golden_renders\n";
    for (const Golden& g : rows)
        out << g.program << " | " << g.name << " | " << g.hash << "\n";
}

std::string HashSamples(const std::vector<float>& left, const std::vector<float>& right)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const auto* channel : {&left, &right})
        for (float v : *channel) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            for (int i = 0; i < 4; ++i) {
                h ^= (bits >> (8 * i)) & 0xFFu;
                h *= 1099511628211ull;
            }
        }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// A chord, a short melody over it with varied velocities, and a release tail,
// with the host's transport playing at 120 beats per minute from 0.
std::vector<std::pair<double, std::vector<std::uint8_t>>> Phrase()
{
    std::vector<std::pair<double, std::vector<std::uint8_t>>> events;
    const auto note = [&](double on, double off, std::uint8_t key, std::uint8_t velocity) {
        events.push_back({on, {0x90, key, velocity}});
        events.push_back({off, {0x80, key, 0}});
    };
    note(0.00, 2.5, 48, 90);
    note(0.01, 2.5, 55, 80);
    note(0.02, 2.5, 60, 70);
    const std::uint8_t melody[] = {72, 74, 76, 79, 77, 76};
    for (int i = 0; i < 6; ++i)
        note(0.25 + 0.375 * i, 0.25 + 0.375 * i + 0.3, melody[i], static_cast<std::uint8_t>(60 + 10 * i));
    return events;
}

std::string Render(TestHost& host, int program)
{
    host.Open();
    host.SetSampleRate(kRate);
    host.SetBlockSize(kBlock);
    host.SetProgram(program);
    host.Resume();
    host.StartProcess();
    auto events = Phrase();
    std::vector<float> left, right;
    const long long total = std::llround(kSeconds * kRate);
    for (long long pos = 0; pos < total; pos += kBlock) {
        std::vector<MidiMessage> due;
        for (const auto& [seconds, bytes] : events) {
            const long long at = std::llround(seconds * kRate);
            if (at >= pos && at < pos + kBlock)
                due.push_back({static_cast<std::int32_t>(at - pos), bytes});
        }
        if (!due.empty())
            host.SendMidi(due);
        vst::TimeInfo& time = host.TimeInfo();
        time.samplePos = static_cast<double>(pos);
        time.sampleRate = kRate;
        time.ppqPos = static_cast<double>(pos) / kRate * kTempo / 60.0;
        time.tempo = kTempo;
        time.flags =
            vst::kTransportPlaying | vst::kPpqPosValid | vst::kTempoValid | (pos == 0 ? vst::kTransportChanged : 0);
        host.Process(kBlock);
        left.insert(left.end(), host.Output(0).begin(), host.Output(0).end());
        right.insert(right.end(), host.Output(1).begin(), host.Output(1).end());
    }
    host.StopProcess();
    host.Suspend();
    for (const auto* channel : {&left, &right}) {
        double peak = 0.0;
        for (float v : *channel) {
            EXPECT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(static_cast<double>(v)));
        }
        EXPECT_GT(peak, 1e-3) << "a silent render guards nothing";
    }
    return HashSamples(left, right);
}

TEST(GoldenRenders, FactoryProgramsRenderAsRecorded)
{
    const char* plugin = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(plugin, nullptr);
    const bool update = std::getenv("TARNVALE_GOLDEN_UPDATE") != nullptr;
    std::vector<Golden> rows = ReadGoldenFile(TV_GOLDEN_FILE);
    ASSERT_FALSE(rows.empty()) << "no programs listed in " << TV_GOLDEN_FILE;

    for (Golden& g : rows) {
        SCOPED_TRACE("program " + std::to_string(g.program) + " \"" + g.name + "\"");
        TestHost host;
        ASSERT_TRUE(host.Load(plugin)) << host.Error();
        const std::string name = host.ProgramNameIndexed(g.program);
        const std::string hash = Render(host, g.program);
        if (update) {
            std::printf("program %d \"%s\": %s (was %s)\n", g.program, name.c_str(), hash.c_str(), g.hash.c_str());
            g.name = name;
            g.hash = hash;
            continue;
        }
        EXPECT_EQ(name, g.name) << "the factory bank changed: regenerate (see GoldenRendersTest.cpp)";
        EXPECT_EQ(hash, g.hash) << "the render changed; if that is meant, regenerate (see GoldenRendersTest.cpp)";
    }
    if (update) {
        WriteGoldenFile(TV_GOLDEN_FILE, rows);
        std::printf("wrote %s\n", TV_GOLDEN_FILE);
    }
}

} // namespace
