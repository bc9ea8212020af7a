// Every built module type through the robustness sweep.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "modules/ModuleRegistry.h"
#include "tests/modules/RobustnessSweep.h"

namespace {

class Robustness : public ::testing::TestWithParam<int> {};

TEST_P(Robustness, Sweep)
{
    tv::test::RunRobustnessSweep(GetParam());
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
