// tarnvale-editorshot run as a program: bad arguments are refused with a
// message before anything is drawn or written, and the editor's pixels do not
// depend on the fonts the machine has.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/graphics/PngDecoder.h"
#include "tests/host/BuiltProgram.h"

namespace {

struct Result {
    int code = -1;
    std::string output;
};

Result RunTool(const std::string& args)
{
    const std::string command = tv::test::BuiltProgramCommand(TV_EDITORSHOT_TOOL) + " " + args + " 2>&1";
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
        {"--note 128 -o " + out, "bad key '128' (0 to 127)"},
        {"--note C3 -o " + out, "bad key 'C3'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = RunTool(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    // A state file that cannot be read.
    const Result missing = RunTool("--state /nonexistent/bank.fxb -o " + out);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("cannot load /nonexistent/bank.fxb"), std::string::npos) << missing.output;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A fontconfig configuration that sees only the fonts of `dirs`, with its
// cache in the test's own folder.
std::string FontConfig(const std::filesystem::path& folder, const std::string& name,
                       const std::vector<std::string>& dirs)
{
    const std::filesystem::path file = folder / (name + ".conf");
    std::ofstream out(file);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    for (const std::string& d : dirs)
        out << "  <dir>" << d << "</dir>\n";
    out << "  <cachedir>" << (folder / "cache").string() << "</cachedir>\n</fontconfig>\n";
    return file.string();
}

// The editor with a factory program, drawn by the tool into png.
std::shared_ptr<const BitmapPixels> Shot(const std::filesystem::path& png)
{
    const Result r = RunTool("--program 2 -o " + png.string());
    if (r.code != 0)
        return nullptr;
    std::ifstream in(png, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return gfx::DecodePng(bytes.data(), bytes.size());
}

TEST(EditorShotTool, TheEditorLooksTheSameWhateverFontsTheMachineHas)
{
    // A folder of this run's own: two runs of the suite at once do not meet.
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-editorshot-fonts-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const auto reference = Shot(folder / "installed.png");
    ASSERT_NE(reference, nullptr);

    // A machine whose only face is DejaVu (where installed), and one without any.
    std::vector<std::pair<std::string, std::string>> machines;
    if (std::filesystem::exists("/usr/share/fonts/truetype/dejavu"))
        machines.emplace_back("dejavu", FontConfig(folder, "dejavu", {"/usr/share/fonts/truetype/dejavu"}));
    machines.emplace_back("none", FontConfig(folder, "none", {}));
    for (const auto& [name, config] : machines) {
        SCOPED_TRACE(name);
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        const auto shot = Shot(folder / (name + ".png"));
        unsetenv("FONTCONFIG_FILE");
        ASSERT_NE(shot, nullptr);
        ASSERT_EQ(shot->argb.size(), reference->argb.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < shot->argb.size(); ++i)
            differing += shot->argb[i] != reference->argb[i];
        EXPECT_EQ(differing, 0u);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
