// Every built module type through the robustness sweep, the silence check
// and the fresh-instance check.
#include <gtest/gtest.h>

#include <cctype>
#include <span>
#include <string>
#include <string_view>

#include "modules/ModuleRegistry.h"
#include "tests/modules/RobustnessSweep.h"

namespace {

class Robustness : public ::testing::TestWithParam<int> {};

TEST_P(Robustness, Sweep)
{
    tv::test::RunRobustnessSweep(GetParam());
}

// Types that sound without input, by display name, and why.
struct Exemption {
    const char* type;
    const char* reason;
};
// Not silent from silence at all.
constexpr Exemption kNotSilent[] = {
    {"LFO", "a modulation source"},
    {"Dual LFO", "a modulation source"},
    {"Bit Reducer", "its quantiser has no zero level: 0 comes out as half a step"},
};
// Silent audio, but control outputs that are a source of their own.
constexpr Exemption kControlSources[] = {
    {"Phaser", "its control outputs are its LFO"},
};
// Instances share a process-wide random sequence, so a second one goes on
// where the first left it: not compared at all, or only with the default
// settings, which draw nothing.
constexpr Exemption kSharedRandom[] = {
    {"LFO", "random waveform"},
    {"Dual LFO", "random waveforms"},
    {"Sample + Hold", "noise"},
    {"Dual Noise", "noise"},
};
constexpr Exemption kSharedRandomSettings[] = {
    {"Oscillator", "noise waveform"},
    {"Dual Oscillator", "noise waveforms"},
};

const char* ExemptionFor(int type, std::span<const Exemption> table)
{
    for (const Exemption& e : table)
        if (std::string_view(ModuleRegistry().Name(type)) == e.type)
            return e.reason;
    return nullptr;
}

TEST(RobustnessExemptions, NameExistingTypes)
{
    for (auto table : {std::span<const Exemption>(kNotSilent), std::span<const Exemption>(kControlSources),
                       std::span<const Exemption>(kSharedRandom), std::span<const Exemption>(kSharedRandomSettings)})
        for (const Exemption& e : table) {
            bool found = false;
            for (int t = 1; t < kNumModuleTypes; ++t)
                found = found || std::string_view(ModuleRegistry().Name(t)) == e.type;
            EXPECT_TRUE(found) << e.type;
        }
}

TEST_P(Robustness, SilenceInGivesSilenceOut)
{
    const int type = GetParam();
    if (ModuleRegistry().Category(type) == kCategoryOscillators)
        GTEST_SKIP() << "an oscillator: a source";
    if (const char* reason = ExemptionFor(type, kNotSilent))
        GTEST_SKIP() << reason;
    tv::test::CheckSilenceGivesSilence(type, ExemptionFor(type, kControlSources) == nullptr);
}

TEST_P(Robustness, FreshInstancesRenderAlike)
{
    const int type = GetParam();
    if (const char* reason = ExemptionFor(type, kSharedRandom))
        GTEST_SKIP() << reason << " from a process-wide random sequence";
    tv::test::CheckFreshInstancesRenderAlike(type, ExemptionFor(type, kSharedRandomSettings) == nullptr);
}

// Every type whose DSP class exists.
std::vector<int> BuiltTypes()
{
    std::vector<int> types;
    for (int t = 1; t < kNumModuleTypes; ++t)
        if (ModuleRegistry().Type(t)->create)
            types.push_back(t);
    return types;
}

INSTANTIATE_TEST_SUITE_P(AllTypes, Robustness, ::testing::ValuesIn(BuiltTypes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = ModuleRegistry().Name(info.param);
                             std::string id = "T" + std::to_string(info.param) + "_";
                             for (char c : name)
                                 id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return id;
                         });

} // namespace
