// tarnvale-editorshot run as a program: bad arguments are refused with a
// message before anything is drawn or written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Result {
    int code = -1;
    std::string output;
};

Result RunTool(const std::string& args)
{
    const std::string command = std::string(TV_EDITORSHOT_TOOL) + " " + args + " 2>&1";
    Result r;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buffer[1024];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(EditorShotTool, RefusesBadArguments)
{
    const std::string out = (std::filesystem::temp_directory_path() / "tv-editorshot-refused.png").string();
    std::filesystem::remove(out);
    struct Case {
        std::string args;
        const char* message;
    };
    const Case cases[] = {
        {"--program 64 -o " + out, "bad program number '64' (0 to 63)"},
        {"--program -1 -o " + out, "bad program number '-1'"},
        {"--program two -o " + out, "bad program number 'two'"},
        {"--program 3x -o " + out, "bad program number '3x'"},
        {"--program 3", "usage:"},
        {"--scale 2 -o " + out, "usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = RunTool(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
