// Answers about the current program when the host selects another program
// while the menu or dialog is open: the options and tuning menus' commands,
// the program's name and the MIDI sources act on the program they asked
// about (Save Program) or on nothing, with a box saying so; never on the
// program the host selected. MIDI learn ends unlearnt.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "editor/menus/MenuControls.h"
#include "framework/StateChunk.h"
#include "tests/editor/menus/MenuFixture.h"

namespace {

using platform::MessageButton;

constexpr int kAsked = 0; // the program live when the question is asked
constexpr int kOther = 3; // the one the host selects before the answer

class ProgramAnswersTest : public tv::test::MenuFixture {
protected:
    ProgramAnswersTest()
    {
        // In the editor's order: the program display lies under the options button.
        Attach(editor::MakePresetMenu(gui, engine, IRECT(40, 58, 64, 74), IRECT(16, 98, 240, 114)));
        Attach(editor::MakeOptionMenu(gui, engine, -308, IRECT(136, 55, 184, 75)));
        Attach(editor::MakeOptionMenu(gui, engine, -310, IRECT(144, 167, 176, 181)));
        Attach(editor::MakeMidiSourcesControl(gui, engine, IRECT(207, 149, 241, 181)));
        scale = Write("wide.scl", "! wide\nWide\n1\n2400.0\n");
        // Two programs that differ in every part an answer could change.
        struct Start {
            int program;
            const char* name;
            double volume;
        };
        for (const Start& p : {Start{kOther, "Other", 0.75}, Start{kAsked, "Asked", 0.25}}) {
            HostSelects(p.program);
            engine.SetParam(kParamVolume, p.volume);
            engine.RenameProgram(p.name);
        }
        HostSelects(kOther);
        Load(scale);
        engine.SetMidiSourceController(0, 20);
        HostSelects(kAsked);
        Settle();
        script->boxes.clear();
    }

    void HostSelects(int program)
    {
        vst::Effect* e = plug->GetEffect();
        e->dispatcher(e, vst::kSetProgram, 0, program, nullptr, 0.0f);
    }
    void Load(const std::string& tuning)
    {
        script->menuAnswers.push_back(std::vector<int>{0});
        script->fileAnswers.push_back(tuning);
        Click(160, 170);
        Settle();
    }
    std::string Name(int program) { return plug->GetPresetName(program); }
    // What the live program is, as far as any answer could change it.
    std::string LiveState()
    {
        IMutexLock lock(plug->Mutex());
        return Name(plug->GetCurrentPresetIdx()) + " volume " +
               std::to_string(plug->GetParamEx(kParamVolume)->GetNormalized()) + " tuning " + plug->TuningName() +
               " on " + std::to_string(plug->GetParamEx(kParamCustomTuning)->Value()) + " source 1 cc " +
               std::to_string(engine.MidiSourceController(0));
    }

    std::string scale;
};

TEST_F(ProgramAnswersTest, AnswersAfterTheHostChangedTheProgramChangeNeitherProgram)
{
    // A program file to load: another name and volume.
    HostSelects(7);
    engine.SetParam(kParamVolume, 0.5);
    engine.RenameProgram("From File");
    ASSERT_TRUE(engine.SaveProgramFile(Path("file.fxp")));
    HostSelects(kAsked);
    script->boxes.clear();

    const std::string narrow = Write("narrow.scl", "! narrow\nNarrow\n1\n600.0\n");
    // The answers are scripted before the question; all but the last are
    // given before the host's change.
    struct Case {
        const char* what;
        std::function<void()> answers;
        std::function<void()> ask;
        int answersBefore;
    };
    const auto menu = [this](int x, int y, std::vector<int> item) {
        return [this, x, y, item] {
            script->menuAnswers.push_back(item);
            Click(x, y);
        };
    };
    const auto yes = [this] { script->boxAnswers.push_back(MessageButton::Yes); };
    const Case cases[] = {
        {"Copy Program", [] {}, menu(150, 60, {0}), 0},
        {"Paste Program", yes, menu(150, 60, {1}), 1},
        {"Init Program", yes, menu(150, 60, {2}), 1},
        {"Load Program", [this] { script->fileAnswers.push_back(Path("file.fxp")); }, menu(150, 60, {4}), 1},
        {"Load Tuning", [&] { script->fileAnswers.push_back(narrow); }, menu(160, 170, {0}), 1},
        {"Reset Tuning", yes, menu(160, 170, {1}), 1},
        {"Program name", [this] { script->textAnswers.push_back(std::string("Renamed")); }, [this] { Click(100, 105); },
         0},
        {"MIDI source", [] {}, menu(220, 155, {0, 1, 7}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Paste has a copy of program 7 to paste.
        HostSelects(7);
        engine.CopyProgram();
        HostSelects(kAsked);
        const std::string asked = LiveState();
        HostSelects(kOther);
        const std::string other = LiveState();
        HostSelects(kAsked);
        const bool copied = engine.HasCopiedProgram();

        c.answers();
        c.ask();
        for (int i = 0; i < c.answersBefore; ++i)
            gui.Idle();
        HostSelects(kOther);
        const std::size_t boxes = script->boxes.size();
        Settle();
        EXPECT_EQ(script->boxes.size(), boxes + 1);
        if (script->boxes.size() > boxes) {
            EXPECT_EQ(script->boxes.back().title, "Program Changed");
            EXPECT_EQ(script->boxes.back().text,
                      "The program was changed while this menu or dialog was open.\n\nNothing was changed.");
        }
        EXPECT_EQ(LiveState(), other);
        HostSelects(kAsked);
        EXPECT_EQ(LiveState(), asked);
        EXPECT_EQ(engine.HasCopiedProgram(), copied);
        if (std::string(c.what) == "Copy Program") {
            // The buffer still holds program 7, not program 3.
            HostSelects(7);
            engine.PasteProgram();
            EXPECT_NEAR(plug->GetParamEx(kParamVolume)->GetNormalized(), 0.5, 1e-9);
            HostSelects(kAsked);
        }
    }
}

TEST_F(ProgramAnswersTest, SaveProgramSavesTheProgramItNamedAfterTheHostChangedIt)
{
    // The live engine of the asked program holds an edit not yet captured.
    engine.SetParam(kParamVolume, 0.3);
    const std::size_t files = script->files.size();
    script->menuAnswers.push_back(std::vector<int>{5});
    script->fileAnswers.push_back(Path("saved.fxp"));
    Click(150, 60);
    gui.Idle();
    ASSERT_EQ(script->files.size(), files + 1);
    EXPECT_EQ(script->files.back().fileName, "Asked");
    // The host's change captures the edit into the asked program first.
    HostSelects(kOther);
    Settle();
    EXPECT_TRUE(script->boxes.empty());

    auto other = NewInstance();
    ASSERT_TRUE(other->LoadProgramFile(Path("saved.fxp").c_str()));
    EXPECT_STREQ(other->GetPresetName(other->GetCurrentPresetIdx()), "Asked");
    EXPECT_NEAR(other->GetParamEx(kParamVolume)->GetNormalized(), 0.3, 1e-9);
    EXPECT_EQ(Name(kOther), "Other");

    // Without a change the live engine is captured and saved, as always.
    engine.SetParam(kParamVolume, 0.6);
    script->menuAnswers.push_back(std::vector<int>{5});
    script->fileAnswers.push_back(Path("again.fxp"));
    Click(150, 60);
    Settle();
    ASSERT_TRUE(other->LoadProgramFile(Path("again.fxp").c_str()));
    EXPECT_STREQ(other->GetPresetName(other->GetCurrentPresetIdx()), "Other");
    EXPECT_NEAR(other->GetParamEx(kParamVolume)->GetNormalized(), 0.6, 1e-9);
}

TEST_F(ProgramAnswersTest, MidiLearnBegunOnAnotherProgramEndsUnlearnt)
{
    const auto cc = [this](int controller) {
        MidiMessage m;
        m.status = 0xB0;
        m.data1 = static_cast<std::uint8_t>(controller);
        m.data2 = 64;
        plug->ProcessMidiMsg(m);
    };
    // The controller first, or the parameter first.
    for (bool controllerFirst : {true, false}) {
        SCOPED_TRACE(controllerFirst);
        engine.ArmMidiLearn(true, false);
        if (controllerFirst)
            cc(21);
        HostSelects(kOther);
        if (!controllerFirst)
            cc(21);
        engine.SetParam(kParamVolume, 0.4);
        EXPECT_FALSE(engine.IsLearning());
        EXPECT_EQ(plug->MidiLearnTarget(21), -1);
        HostSelects(kAsked);
        EXPECT_EQ(plug->MidiLearnTarget(21), -1);
    }
    // On one program it learns as before.
    engine.ArmMidiLearn(true, false);
    cc(21);
    engine.SetParam(kParamVolume, 0.4);
    EXPECT_EQ(plug->MidiLearnTarget(21), kParamVolume);
}

} // namespace
