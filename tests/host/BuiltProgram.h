// The shell command that starts one of the build's programs: through the
// emulator a cross build's tests run under (TARNVALE_EMULATOR, see
// tests/CMakeLists.txt), where there is one.
#pragma once

#include <cstdlib>
#include <string>

namespace tv::test {

inline std::string BuiltProgramCommand(const std::string& program)
{
    const char* emulator = std::getenv("TARNVALE_EMULATOR");
    return emulator && *emulator ? std::string(emulator) + " " + program : program;
}

} // namespace tv::test
