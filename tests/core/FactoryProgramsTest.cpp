// Every designed factory program, played through the built library as a host
// plays it: it sounds, stays finite, does not clip with eight voices held,
// and a pitched program plays note 69 at 440 Hz (or whole octaves from it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "tests/host/Analysis.h"
#include "tools/host/TestHost.h"
#include "tools/host/TestTrack.h"
#include "tools/bankbuild/PatchFile.h"

namespace bankbuild {
// Test names and failures show the program, not the record's bytes.
void PrintTo(const Patch& p, std::ostream* os)
{
    *os << p.program << " \"" << p.name << "\"";
}
} // namespace bankbuild

namespace {

namespace fs = std::filesystem;
using tv::test::MidiMessage;
using tv::test::TestHost;

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

std::vector<bankbuild::Patch> DesignedPrograms()
{
    std::vector<bankbuild::Patch> patches;
    for (const auto& entry : fs::directory_iterator(TV_PATCH_DIR)) {
        if (entry.path().extension() != ".patch")
            continue;
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        bankbuild::Patch p;
        bankbuild::Diagnostics diag;
        p.program = bankbuild::ProgramFromFileName(entry.path().string());
        if (bankbuild::ParsePatch(text.str(), entry.path().string(), p, diag) && p.name != "Init")
            patches.push_back(p);
    }
    std::sort(patches.begin(), patches.end(), [](const auto& a, const auto& b) { return a.program < b.program; });
    return patches;
}

class FactoryProgram : public ::testing::TestWithParam<bankbuild::Patch> {
protected:
    void SetUp() override
    {
        const char* path = std::getenv("TARNVALE_PLUGIN");
        ASSERT_NE(path, nullptr);
        ASSERT_TRUE(host.Load(path)) << host.Error();
        host.Open();
        host.SetSampleRate(kRate);
        host.SetBlockSize(kBlock);
        host.SetProgram(GetParam().program);
        host.Resume();
        // A track's audio on the input, for programs that process it (made
        // once: emulated, it takes about as long as a program's renders).
        static const auto track = tv::test::TestTrack(kRate, 8.0);
        host.SetInput(0, track[0]);
        host.SetInput(1, track[1]);
    }
    std::vector<float> Play(const std::vector<int>& keys, double holdSeconds, double releaseSeconds)
    {
        std::vector<MidiMessage> on, off;
        for (int k : keys) {
            on.push_back({0, {0x90, static_cast<std::uint8_t>(k), 100}});
            off.push_back({0, {0x80, static_cast<std::uint8_t>(k), 0}});
        }
        std::vector<float> out;
        host.SendMidi(on);
        auto held = host.Render(static_cast<int>(kRate * holdSeconds));
        host.SendMidi(off);
        auto released = host.Render(static_cast<int>(kRate * releaseSeconds));
        for (auto* part : {&held, &released})
            for (std::size_t i = 0; i < (*part)[0].size(); ++i) {
                out.push_back((*part)[0][i]);
                out.push_back((*part)[1][i]);
            }
        return out;
    }
    tv::test::TempHome home;
    TestHost host;
};

TEST_P(FactoryProgram, SoundsWithoutClippingAndInTune)
{
    const bankbuild::Patch& patch = GetParam();
    SCOPED_TRACE(patch.name);
    EXPECT_EQ(host.ProgramName(), patch.name);

    // Eight voices: a wide chord held, then released.
    const std::vector<float> chord = Play({36, 48, 55, 60, 64, 67, 72, 79}, 2.0, 1.5);
    bool finite = true;
    for (float x : chord)
        finite = finite && std::isfinite(x);
    EXPECT_TRUE(finite);
    const double peak = tv::test::Peak(chord);
    EXPECT_LT(peak, 1.0) << "eight voices clip";
    EXPECT_GT(peak, 0.01) << "no sound";

    if (!patch.pitched)
        return;
    // Note 69 alone: its fundamental after the attack, in the sum of both
    // channels (a program detuned flat on one side and sharp on the other is
    // in tune as a whole).
    const std::vector<float> note = Play({69}, 1.5, 0.1);
    std::vector<float> sum;
    for (std::size_t i = static_cast<std::size_t>(kRate * 0.5) * 2; i < static_cast<std::size_t>(kRate * 1.5) * 2;
         i += 2)
        sum.push_back(note[i] + note[i + 1]);
    const double f = tv::test::EstimateFundamental(sum, kRate, 30.0, 2000.0);
    // A program may sound whole octaves away (a bass): A at that octave.
    const double octave = f > 0.0 ? std::exp2(std::round(std::log2(f / 440.0))) : 1.0;
    EXPECT_NEAR(f / octave, 440.0, 0.5) << f << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Designed, FactoryProgram, ::testing::ValuesIn(DesignedPrograms()),
                         [](const ::testing::TestParamInfo<bankbuild::Patch>& info) {
                             std::string id = "P" + std::to_string(info.param.program) + "_";
                             for (char c : info.param.name)
                                 id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return id;
                         });

} // namespace
