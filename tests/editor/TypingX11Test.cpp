// Typing into the built library's editor in a real X server (Xvfb), as a
// host runs it: with the process's locale as a host sets it (none, C.UTF-8,
// de_DE.UTF-8) and German, Greek and Russian keyboard layouts (dead keys
// included), loaded while the editor is open, into each kind of text field:
// the program name, and the name fields of the editor's own file dialog for
// Save Program, Load Tuning and the WAV folder. Every letter is stored whole.
// Prints the table of what each field stored. Skipped when no display with
// XTest can be opened.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "core/Constants.h"

// Xlib after the engine's and editor's headers (its macros clash with them).
#include "tests/editor/EditorX11Fixture.h"

namespace {

namespace fs = std::filesystem;
using tv::test::kSaveRow;
using tv::test::kWavFolderRow;
using tv::test::LoadedPlugin;

struct Layout {
    const char* name;
    const char* symbols;
    std::vector<KeySym> keys;
    std::string text; // what the keys type
};

const std::vector<Layout>& Layouts()
{
    static const std::vector<Layout> layouts = {
        {"German",
         "pc+de",
         {XK_G, XK_r, XK_odiaeresis, XK_ssharp, XK_e, XK_space, XK_F, XK_l, XK_adiaeresis, XK_c, XK_h, XK_e, XK_space,
          XK_C, XK_a, XK_f, XK_dead_acute, XK_e},
         "Gr\xC3\xB6\xC3\x9F"
         "e Fl\xC3\xA4"
         "che Caf\xC3\xA9"},
        {"Greek",
         "pc+gr",
         {XK_dead_acute, XK_Greek_ETA, XK_Greek_chi, XK_Greek_omicron, XK_Greek_finalsmallsigma, XK_space,
          XK_Greek_lamda, XK_dead_acute, XK_Greek_upsilon, XK_Greek_rho, XK_Greek_alpha, XK_Greek_finalsmallsigma},
         "\xCE\x89\xCF\x87\xCE\xBF\xCF\x82 \xCE\xBB\xCF\x8D\xCF\x81\xCE\xB1\xCF\x82"},
        {"Russian",
         "pc+ru",
         {XK_Cyrillic_TE, XK_Cyrillic_io, XK_Cyrillic_pe, XK_Cyrillic_el, XK_Cyrillic_yeru, XK_Cyrillic_shorti,
          XK_space, XK_Cyrillic_ze, XK_Cyrillic_ve, XK_Cyrillic_u, XK_Cyrillic_ka},
         "\xD0\xA2\xD1\x91\xD0\xBF\xD0\xBB\xD1\x8B\xD0\xB9 \xD0\xB7\xD0\xB2\xD1\x83\xD0\xBA"},
    };
    return layouts;
}

// The process's locale as a host leaves it: "C" is a host that never sets one.
const char* const kLocales[] = {"C", "C.UTF-8", "de_DE.UTF-8"};

class TypingX11Test : public tv::test::EditorX11Test {
protected:
    ~TypingX11Test() override { std::setlocale(LC_ALL, "C"); }

    bool Type(const Layout& layout)
    {
        for (KeySym sym : layout.keys)
            if (!xhost.Press(sym))
                return false;
        return true;
    }
    // Waits for the editor's file dialog, types into its name field, and
    // closes it with Return.
    bool TypeInDialog(LoadedPlugin& plug, const char* title, const std::function<void()>& keys)
    {
        if (!plug.IdleUntil([&] { return Box(title).has_value(); }))
            return false;
        plug.IdleFor(150);
        keys();
        plug.IdleFor(150);
        return true;
    }
    // Closes whatever a cell left open (a dialog that found no file, an
    // error box).
    void CloseDialogs(LoadedPlugin& plug)
    {
        for (int i = 0; i < 5 && (Box("Open File") || Box("Save File") || Box("Error")); ++i) {
            xhost.Press(XK_Escape);
            plug.IdleFor(200);
        }
    }

    tv::test::OwnFileDialogs ownDialogs;
    tv::test::PluginCopy plugin;
};

struct Row {
    std::string locale, layout, field, stored;
};

std::string ReadWavFolder(const fs::path& ini)
{
    std::ifstream in(ini);
    const std::string key = "Path to WAV Files=";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size());
    return std::string();
}

TEST_F(TypingX11Test, EveryLetterOfEachLayoutIsStoredWholeInEveryFieldWhateverTheLocale)
{
    TV_REQUIRE_DISPLAY(xhost);
    ASSERT_FALSE(plugin.path.empty());
    const fs::path plugFolder = plugin.folder.Path();
    // A folder named by each text and "1" with a tuning in it (one named by
    // the text alone would be entered by Save Program), and WAV folders
    // named by each text in each other, three deep, so that the next WAV
    // folder is found wherever the last choice left the dialog.
    const fs::path wav = home.Path() / "wav";
    std::vector<fs::path> level{wav};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<fs::path> next;
        for (const fs::path& f : level)
            for (const Layout& l : Layouts())
                next.push_back(f / l.text);
        for (const fs::path& f : next)
            fs::create_directories(f);
        level = next;
    }
    for (const Layout& l : Layouts()) {
        fs::create_directories(plugFolder / (l.text + "1"));
        std::ofstream(plugFolder / (l.text + "1") / "a.scl")
            << "! a.scl\nFive\n 5\n!\n240.0\n480.0\n720.0\n960.0\n2/1\n";
    }
    const fs::path ini = home.Path() / ".local/share/Wendmoor/tarnvale.ini";

    std::vector<Row> rows;
    for (const char* locale : kLocales) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << "locale " << locale << " (scripts/install-deps.sh)";
        fs::create_directories(ini.parent_path());
        std::ofstream(ini) << "[Global]\nPath to WAV Files=" << wav.string() << "\n";
        LoadedPlugin plug(0, plugin.path.c_str());
        ASSERT_TRUE(plug.ok) << plug.host.Error();
        ASSERT_TRUE(Open(plug));
        for (const Layout& layout : Layouts()) {
            SCOPED_TRACE(layout.name);
            ASSERT_TRUE(xhost.SetLayout(layout.symbols));
            plug.IdleFor(100);
            const auto row = [&](const char* field, const std::string& stored) {
                rows.push_back({locale, layout.name, field, stored});
                return stored;
            };

            // The program name: the entry opens with the old name selected.
            plug.host.Dispatch(vst::kSetProgramName, 0, 0, const_cast<char*>("-"));
            Click(plug, 100, 105);
            EXPECT_TRUE(plug.IdleUntil([&] { return xhost.Children(tv::test::EditorWindow(xhost)) == 1; }));
            plug.IdleFor(100);
            EXPECT_TRUE(Type(layout));
            xhost.Press(XK_Return);
            plug.IdleUntil([&] { return plug.host.ProgramName() != "-"; }, 3000);
            EXPECT_EQ(row("program name", plug.host.ProgramName()), layout.text);
            Away(plug);

            // Save Program: the proposed name is selected; typing replaces it.
            for (const auto& e : fs::directory_iterator(plugFolder))
                if (e.path().extension() == ".fxp")
                    fs::remove(e.path());
            ChooseOption(plug, kSaveRow);
            EXPECT_TRUE(TypeInDialog(plug, "Save File", [&] {
                EXPECT_TRUE(Type(layout));
                xhost.Press(XK_Return);
            }));
            std::string saved;
            plug.IdleUntil(
                [&] {
                    for (const auto& e : fs::directory_iterator(plugFolder))
                        if (e.path().extension() == ".fxp")
                            saved = e.path().stem().string();
                    return !saved.empty();
                },
                3000);
            EXPECT_EQ(row("Save Program", saved), layout.text);
            CloseDialogs(plug);

            // Load Tuning: the folder typed is entered; its tuning is chosen.
            plug.host.SetParameter(kParamCustomTuning, 0.0f);
            ChooseOption(plug, 0, 160, 174);
            EXPECT_TRUE(TypeInDialog(plug, "Open File", [&] {
                EXPECT_TRUE(Type(layout));
                xhost.Press(XK_1);
                xhost.Press(XK_Return);
                plug.IdleFor(150);
                xhost.Press(XK_Down); // ".."
                xhost.Press(XK_Down); // a.scl
                xhost.Press(XK_Return);
            }));
            const bool tuned = plug.IdleUntil([&] { return plug.host.GetParameter(kParamCustomTuning) > 0.5f; }, 3000);
            row("Load Tuning", tuned ? layout.text + "1/a.scl loaded" : "(nothing loaded)");
            EXPECT_TRUE(tuned);
            CloseDialogs(plug);

            // The WAV folder: the folder typed is entered; the name given
            // there is ignored.
            const std::string before = ReadWavFolder(ini);
            ChooseOption(plug, kWavFolderRow);
            EXPECT_TRUE(TypeInDialog(plug, "Save File", [&] {
                EXPECT_TRUE(Type(layout));
                xhost.Press(XK_Return);
                plug.IdleFor(150);
                xhost.Press(layout.keys.back());
                xhost.Press(XK_Return);
            }));
            plug.IdleUntil([&] { return ReadWavFolder(ini) != before; }, 3000);
            EXPECT_EQ(row("WAV folder", fs::path(ReadWavFolder(ini)).filename().string()), layout.text);
            CloseDialogs(plug);
        }
        plug.host.CloseEditor();
    }

    std::printf("%-12s %-8s %-13s %s\n", "locale", "layout", "field", "stored");
    for (const Row& r : rows)
        std::printf("%-12s %-8s %-13s \"%s\"\n", r.locale.c_str(), r.layout.c_str(), r.field.c_str(), r.stored.c_str());
}

} // namespace
