// The built library's editor in a real X server (Xvfb), driven with XTest
// while the host changes things under it: an info box replaced by a smaller
// one leaves nothing on screen; a close in the middle of a gesture leaves
// nothing for the reopened editor; the options menu's dialogs act on the
// program they asked about, however the host changed or loaded the program
// while they were open; a name typed with a letter of two bytes at its end is
// cut before that letter for the host and the saved file and shown whole. The
// desktop's file chooser is a script on PATH that answers when the test lets
// it. Skipped when no display with XTest can be opened.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "tests/core/StateTestUtil.h"
#include "tests/dsp/WavBuilder.h"
#include "tests/host/Utf8Check.h"
#include "modules/faces/ModuleTypeIds.h"

// Xlib after the engine's and editor's headers (its macros clash with them).
#include "tests/editor/EditorX11Fixture.h"

namespace {

namespace fs = std::filesystem;
using tv::test::HostLoadChunks;
using tv::test::kInitRow;
using tv::test::kLoadRow;
using tv::test::kSaveRow;
using tv::test::LoadedPlugin;

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The desktop's file chooser while it lives: a "zenity" first on PATH that
// notes its arguments and answers with the path given, at once or (held)
// once the test releases it.
class ScriptedChooser {
public:
    ScriptedChooser()
    {
        const std::string dir = folder.Path().string();
        const std::string script = dir + "/zenity";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir << "/args.tmp'\nmv '" << dir
                              << "/args.tmp' '" << dir << "/args'\nwhile [ -e '" << dir
                              << "/hold' ]; do sleep 0.02; done\ncat '" << dir << "/answer'\n";
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        mOldPath = path ? path : "";
        setenv("PATH", (dir + ":" + mOldPath).c_str(), 1);
    }
    ~ScriptedChooser()
    {
        Release();
        setenv("PATH", mOldPath.c_str(), 1);
    }
    void Answer(const std::string& path, bool held = false)
    {
        fs::remove(folder.Path() / "args");
        std::ofstream(folder.Path() / "answer") << path << "\n";
        if (held)
            std::ofstream(folder.Path() / "hold") << "";
    }
    void Release() { fs::remove(folder.Path() / "hold"); }
    // The arguments of the running or last chooser; none before it started.
    std::optional<std::string> Arguments() const
    {
        std::ifstream in(folder.Path() / "args");
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    tv::test::TempFolder folder;

private:
    std::string mOldPath;
};

class DialogsX11Test : public tv::test::EditorX11Test {
protected:
    // Pixels of two shots that differ outside a rectangle.
    static int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                         const IRECT& except = IRECT())
    {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kW + x;
                n += !except.Contains(x, y) && a[i] != b[i];
            }
        return n;
    }
    std::vector<float> Params(LoadedPlugin& p)
    {
        std::vector<float> v;
        for (int i = 0; i < kNumHostParams; ++i)
            v.push_back(p.host.GetParameter(i));
        return v;
    }
};

TEST_F(DialogsX11Test, ASmallerInfoBoxLeavesNothingOfTheLargerOneOnScreen)
{
    TV_REQUIRE_DISPLAY(xhost);
    ScriptedChooser chooser;
    const fs::path dir = chooser.folder.Path();
    {
        std::vector<std::int32_t> v(4801);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<std::int32_t>(i % 200) * 100 - 10000;
        WriteBytes(dir / "4801.wav", wavtest::SimpleWav(1, 1, 44100, 16, wavtest::IntegerSamples(v, 16)));
        std::vector<std::uint8_t> syx(410, 0);
        syx[0] = 0xF0;
        syx[1] = 0x3E;
        syx[2] = 0x13;
        syx[4] = 0x12;
        WriteBytes(dir / "one.syx", syx);
        syx.push_back(0);
        WriteBytes(dir / "odd.syx", syx);
    }
    LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    ASSERT_GT(plug.host.SetChunk(tv::test::SlotsChunk({kTypeOscWavetable}), true), 0);
    ASSERT_TRUE(Open(plug));
    if (xhost.Depth() < 24)
        GTEST_SKIP() << "screen depth below 24 bits";

    // The boxes open at (270, 66) under the field (270, 48, 334, 64); inside
    // their frame they are white. The large box of each file, then the right
    // click's one line about what the slot holds.
    struct Case {
        const char* file;
        const char* holds;
    };
    const Case cases[] = {
        {"4801.wav", "This is a wave table with 2 tables."},
        {"one.syx", "This is a single cycle wave."},
        {"odd.syx", "This is a single cycle wave."}, // refused: the slot keeps one table
    };
    const auto boxShown = [&] { return Pixel(276, 72) == 0xFFFFFF; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The panel with the file chosen and no box.
        chooser.Answer((dir / c.file).string());
        Click(plug, 280, 55);
        ASSERT_TRUE(plug.IdleUntil(boxShown, 5000));
        Click(plug, 276, 72); // a click on a box hides it
        Away(plug);
        ASSERT_TRUE(plug.IdleUntil([&] { return !boxShown(); }));
        plug.IdleFor(200);
        const std::vector<std::uint32_t> plain = Shot();

        chooser.Answer((dir / c.file).string());
        Click(plug, 280, 55);
        ASSERT_TRUE(plug.IdleUntil(boxShown, 5000));
        Click(plug, 280, 55, 3);
        Away(plug);
        plug.IdleFor(300);
        const std::vector<std::uint32_t> shown = Shot();
        // One line of m characters: 5 m + 16 wide, 32 high.
        const int m = static_cast<int>(std::string(c.holds).size());
        const IRECT small(270, 66, 270 + 5 * m + 16, 66 + 32);
        EXPECT_GT(Differing(shown, plain), 0) << "the small box is shown";
        EXPECT_EQ(Differing(shown, plain, small), 0);
        Click(plug, 276, 72);
        Away(plug);
        ASSERT_TRUE(plug.IdleUntil([&] { return !boxShown(); }));
    }
}

TEST_F(DialogsX11Test, ACloseInTheMiddleOfAGestureLeavesNothingForTheReopenedEditor)
{
    TV_REQUIRE_DISPLAY(xhost);
    LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    // "Filter (Ladder) 1" at position 0 (header 256..384 x 0..24).
    ASSERT_GT(plug.host.SetChunk(tv::test::SlotsChunk({kTypeLadder}), true), 0);
    ASSERT_TRUE(Open(plug));
    if (xhost.Depth() < 24)
        GTEST_SKIP() << "screen depth below 24 bits";
    Away(plug);
    plug.IdleFor(200);
    const std::vector<std::uint32_t> plain = Shot();
    const std::vector<std::uint8_t> chunk = plug.host.GetChunk(true);

    struct Gesture {
        const char* what;
        std::function<void()> begin;
        bool held; // the button is still down when the host closes the editor
    };
    const Gesture gestures[] = {
        {"a header dragged to (700, 300): its label follows",
         [&] {
             xhost.Move(320, 12);
             xhost.Button(1, true);
             for (int k = 1; k <= 10; ++k) {
                 xhost.Move(320 + 38 * k, 12 + 29 * k);
                 plug.host.EditorIdle();
             }
             plug.IdleFor(200);
             EXPECT_GT(Differing(Shot(), plain), 0) << "the drag label is shown";
         },
         true},
        {"the next-program button held down",
         [&] {
             xhost.Move(76, 62);
             plug.IdleFor(60);
             xhost.Button(1, true);
             plug.IdleFor(200);
         },
         true},
        {"the pointer resting on the Master Out Left selector: tooltip and Voices Sum frame",
         [&] {
             xhost.Move(220, 216);
             plug.IdleFor(900);
             EXPECT_FALSE(tv::test::MenuLevels(xhost).empty()) << "the tooltip is shown";
         },
         false},
        {"the options menu open",
         [&] {
             Click(plug, 150, 65);
             EXPECT_TRUE(plug.IdleUntil([&] { return tv::test::MenuLevels(xhost).size() == 1; }));
         },
         false},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        g.begin();
        plug.host.CloseEditor();
        if (g.held)
            xhost.Button(1, false);
        xhost.Move(600, 1000);
        ASSERT_TRUE(Open(plug));
        Away(plug);
        // A loaded machine may take a while to paint the reopened editor; a
        // remnant stays for good.
        plug.IdleUntil([&] { return Differing(Shot(), plain) == 0; });
        EXPECT_TRUE(tv::test::MenuLevels(xhost).empty());
        EXPECT_EQ(Differing(Shot(), plain), 0);
        // The release after the close did nothing: same program, same slots.
        EXPECT_EQ(plug.host.GetProgram(), kNumPrograms - 1);
        EXPECT_EQ(plug.host.GetChunk(true), chunk);
    }
}

constexpr int kOther = 3; // the program the host changes to

// What the host does while a question about program 0 is open: a change of
// program leaves program 0 as it was, a load replaces it.
struct HostChange {
    const char* what;
    bool replaces;
    std::function<void(LoadedPlugin&)> apply;
};
const HostChange kHostChanges[] = {
    {"effSetProgram", false, [](LoadedPlugin& p) { p.host.SetProgram(kOther); }},
    {"MIDI program change", false,
     [](LoadedPlugin& p) {
         p.host.SendMidi({{0, {0xC0, kOther}}});
         ASSERT_TRUE(p.IdleUntil([&] {
             p.host.Process(512); // the program's build is installed by a process call
             return p.host.GetProgram() == kOther;
         }));
     }},
    {"effSetChunk, bank", true, [](LoadedPlugin& p) { ASSERT_GT(p.host.SetChunk(HostLoadChunks().bank, false), 0); }},
    {"effSetChunk, bank of programs never stored", true,
     [](LoadedPlugin& p) { ASSERT_GT(p.host.SetChunk(HostLoadChunks().unstored, false), 0); }},
    {"effSetChunk, program", true,
     [](LoadedPlugin& p) { ASSERT_GT(p.host.SetChunk(HostLoadChunks().program, true), 0); }},
};

// What the host sees of the programs.
struct Seen {
    int program;
    std::string first, current; // the names of program 0 and the current one
    std::vector<float> params;
    bool operator==(const Seen&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Seen& s)
    {
        return out << "program " << s.program << " (\"" << s.current << "\"), program 0 \"" << s.first << "\", "
                   << testing::PrintToString(s.params);
    }
};

TEST_F(DialogsX11Test, InitAndLoadProgramAnsweredAfterTheHostChangedOrLoadedTheProgramChangeNothing)
{
    TV_REQUIRE_DISPLAY(xhost);
    ScriptedChooser chooser;
    const std::string file = (chooser.folder.Path() / "other.fxp").string();
    {
        auto maker = tv::test::NewPlugin();
        maker->ModifyCurrentPreset("From File");
        ASSERT_TRUE(maker->SaveProgramFile(file.c_str()));
    }
    std::optional<IRECT> box;
    struct Question {
        const char* what;
        std::function<bool(LoadedPlugin&)> ask; // true once it is open
        std::function<void(LoadedPlugin&)> answer;
    };
    const Question questions[] = {
        {"Init Program",
         [&](LoadedPlugin& plug) {
             ChooseOption(plug, kInitRow);
             return plug.IdleUntil([&] { return (box = Box("Initialize Program")).has_value(); });
         },
         [&](LoadedPlugin& plug) { ClickBox(plug, *box, 1); }}, // Yes
        {"Load Program",
         [&](LoadedPlugin& plug) {
             chooser.Answer(file, true);
             ChooseOption(plug, kLoadRow);
             return plug.IdleUntil([&] { return chooser.Arguments().has_value(); }, 5000);
         },
         [&](LoadedPlugin&) { chooser.Release(); }},
    };
    for (const Question& q : questions)
        for (const HostChange& change : kHostChanges) {
            SCOPED_TRACE(std::string(q.what) + " / " + change.what);
            LoadedPlugin plug(0);
            ASSERT_TRUE(plug.ok) << plug.host.Error();
            const auto seen = [&] {
                return Seen{plug.host.GetProgram(), plug.host.ProgramNameIndexed(0), plug.host.ProgramName(),
                            Params(plug)};
            };
            const Seen asked = seen();
            ASSERT_TRUE(Open(plug));

            ASSERT_TRUE(q.ask(plug));
            change.apply(plug); // the host, while the question is open
            const Seen changed = seen();
            plug.IdleFor(100);
            q.answer(plug);
            std::optional<IRECT> told;
            EXPECT_TRUE(plug.IdleUntil([&] { return (told = Box("Program Changed")).has_value(); }, 5000));
            EXPECT_EQ(seen(), changed);
            if (told)
                ClickBox(plug, *told, 0); // OK
            EXPECT_TRUE(plug.IdleUntil([&] { return !Box("Program Changed").has_value(); }));
            if (!change.replaces) {
                plug.host.SetProgram(0);
                EXPECT_EQ(seen(), asked);
            }
            plug.host.CloseEditor();
        }
}

TEST_F(DialogsX11Test, SaveProgramSavesTheProgramItNamedAfterAChangeOfProgramAndNothingAfterALoad)
{
    TV_REQUIRE_DISPLAY(xhost);
    ScriptedChooser chooser;
    const std::string file = (chooser.folder.Path() / "saved.fxp").string();
    for (const HostChange& change : kHostChanges) {
        SCOPED_TRACE(change.what);
        fs::remove(file);
        LoadedPlugin plug(0);
        ASSERT_TRUE(plug.ok) << plug.host.Error();
        const std::string asked = plug.host.ProgramNameIndexed(0);
        ASSERT_EQ(asked, "KY Warm Saw Keys");
        const std::vector<float> askedParams = Params(plug);
        ASSERT_TRUE(Open(plug));

        chooser.Answer(file, true);
        ChooseOption(plug, kSaveRow);
        ASSERT_TRUE(plug.IdleUntil([&] { return chooser.Arguments().has_value(); }, 5000));
        EXPECT_NE(chooser.Arguments()->find("/KY Warm Saw Keys\n"), std::string::npos) << *chooser.Arguments();
        change.apply(plug); // the host, while the dialog is open
        chooser.Release();
        if (change.replaces) {
            // The program it named is gone: nothing is saved, and a box says so.
            std::optional<IRECT> told;
            EXPECT_TRUE(plug.IdleUntil([&] { return (told = Box("Program Changed")).has_value(); }, 5000));
            EXPECT_FALSE(fs::exists(file));
            if (told)
                ClickBox(plug, *told, 0); // OK
            EXPECT_TRUE(plug.IdleUntil([&] { return !Box("Program Changed").has_value(); }));
        } else {
            ASSERT_TRUE(plug.IdleUntil([&] { return fs::exists(file) && fs::file_size(file) > 60; }, 5000));
            plug.IdleFor(200);
            EXPECT_FALSE(Box("Program Changed").has_value());
            EXPECT_FALSE(Box("Error").has_value());
            // The file holds the program the name was proposed from.
            auto reader = tv::test::NewPlugin();
            ASSERT_TRUE(reader->LoadProgramFile(file.c_str()));
            EXPECT_STREQ(reader->GetPresetName(reader->GetCurrentPresetIdx()), asked.c_str());
            for (int i = 0; i < kNumHostParams; ++i)
                EXPECT_NEAR(reader->GetParam(i)->GetNormalized(), askedParams[static_cast<std::size_t>(i)], 1e-6) << i;
        }
        plug.host.CloseEditor();
    }
}

TEST_F(DialogsX11Test, ANameTypedWithATwoByteLetterAtItsEndIsCutBeforeTheLetter)
{
    TV_REQUIRE_DISPLAY(xhost);
    ASSERT_NE(xhost.KeyOf(XK_adiaeresis), 0); // before the editor reads the keyboard map
    ScriptedChooser chooser;
    const std::string file = (chooser.folder.Path() / "typed.fxp").string();
    LoadedPlugin plug(0);
    ASSERT_TRUE(plug.ok) << plug.host.Error();
    ASSERT_TRUE(Open(plug));
    const IRECT nameField(16, 98, 240, 114);
    const auto fieldPixels = [&] {
        const std::vector<std::uint32_t> shot = Shot();
        std::vector<std::uint32_t> out;
        for (int y = nameField.T; y < nameField.B; ++y)
            for (int x = nameField.L; x < nameField.R; ++x)
                out.push_back(shot[static_cast<std::size_t>(y) * kW + x]);
        return out;
    };

    // 26 "a" and an "a" with umlaut: 27 characters, 28 bytes.
    const std::string typed = std::string(26, 'a') + "\xC3\xA4";
    Click(plug, 100, 105);
    plug.IdleFor(300); // the entry opens with the old name selected
    xhost.Type(std::string(26, 'a'));
    xhost.Key(XK_adiaeresis);
    xhost.Key(XK_Return);
    EXPECT_TRUE(plug.IdleUntil([&] { return plug.host.ProgramName() == std::string(23, 'a'); }))
        << tv::test::Escaped(plug.host.ProgramName());
    Away(plug);
    plug.IdleFor(200);
    const std::vector<std::uint32_t> shown = fieldPixels();

    chooser.Answer(file);
    ChooseOption(plug, kSaveRow);
    ASSERT_TRUE(plug.IdleUntil([&] { return fs::exists(file) && fs::file_size(file) > 60; }, 5000));
    const std::vector<std::uint8_t> saved = tv::test::ReadFile(file);
    const std::string field(saved.begin() + 28, saved.begin() + 56);
    EXPECT_EQ(field, std::string(26, 'a') + std::string(2, '\0')) << tv::test::Escaped(field);
    auto reader = tv::test::NewPlugin();
    ASSERT_TRUE(reader->LoadProgramFile(file.c_str()));
    EXPECT_EQ(reader->GetPresetName(reader->GetCurrentPresetIdx()), std::string(26, 'a'));

    // The field shows the letter typed, not the "A" with tilde of its first
    // byte read alone; the same name set by the host looks the same.
    Away(plug);
    plug.host.Dispatch(vst::kSetProgramName, 0, 0, const_cast<char*>((std::string(26, 'a') + "\xC3\x83").c_str()));
    plug.IdleFor(300);
    EXPECT_NE(fieldPixels(), shown);
    plug.host.Dispatch(vst::kSetProgramName, 0, 0, const_cast<char*>(typed.c_str()));
    plug.IdleFor(300);
    EXPECT_EQ(fieldPixels(), shown);
}

} // namespace
