// The Wavetable Osc. and Sample Player panels: their controls, the file
// fields with scripted dialog answers (check, info text, import, dropped
// answers), the names they show, the play meter and the loop editor.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PluginEditorFixture.h"
#include "core/ModuleDescriptor.h"
#include "tests/dsp/WavBuilder.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMInfoArea.h"
#include "editor/controls/IWMKeyControl.h"
#include "editor/controls/IWMKnobLoopControl.h"
#include "editor/controls/IWMLoadWAVControl.h"
#include "editor/controls/IWMLoadWavetableControl.h"
#include "editor/controls/IWMLoopEditControl.h"
#include "editor/controls/IWMPlayMeter.h"
#include "editor/controls/IWMPopUpMenuControl.h"
#include "editor/controls/IWMSourcesMenuControl.h"
#include "framework/graphics/ITextControl.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscROMplerFace.h"
#include "modules/faces/OscWavetableFace.h"

namespace {

namespace fs = std::filesystem;
using tv::test::PluginEditorTest;
using R = OscROMplerFace;
using W = OscWavetableFace;

// Indices below this are skipped by Controls, so the type searches see only the controls the slot
// panels add after it; the first test counts a panel's controls as everything from here on, minus
// one more.
constexpr int kFixed = 45;

// Parent folders are created first so that nested paths such as wav/Drums/Kick.wav can be written
// in one call.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary that is closed at the end of the statement, so the file is
    // complete on disk before any dialog answer or load reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A mono 16-bit WAV of `frames` frames of a ramp at 44.1 kHz.
std::string WriteWav(const fs::path& path, int frames)
{
    // A frame count of zero gives an empty sample vector.
    std::vector<std::int32_t> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = (i % 200) * 100 - 10000;
    WriteBytes(path, wavtest::SimpleWav(1, 1, 44100, 16, wavtest::IntegerSamples(v, 16)));
    // The path is returned as a string so a case can use the same value as the scripted dialog
    // answer and as the path it expects to be stored.
    return path.string();
}

// Adds typed lookups of panel controls, the slot's file data and a helper that loads a sample,
// plus a temporary folder for the test files.
class FilePanelsTest : public PluginEditorTest {
protected:
    template <class T>
    std::vector<T*> Controls()
    {
        std::vector<T*> out;
        // Controls are collected in index order, so .at(0) is the lowest-indexed control of that
        // type.
        for (int k = kFixed; k < Gui().NControls(); ++k)
            if (auto* c = dynamic_cast<T*>(Gui().GetControl(k)))
                out.push_back(c);
        return out;
    }
    template <class T>
    T* Only()
    {
        auto all = Controls<T>();
        // Null for no match and also for more than one, so ASSERT_NE on the result catches a
        // missing control as well as a duplicated one.
        return all.size() == 1 ? all[0] : nullptr;
    }
    // A hidden info box reads as an empty string, so one comparison covers both "no box" and the
    // text.
    std::string InfoText() { return editor->InfoArea()->IsHidden() ? std::string() : editor->InfoArea()->Text(); }
    // A live reference into the engine's descriptor, so each call sees the state left by the
    // latest answer or load.
    const SlotFileData& File(int slot = 0) { return engine->Descriptor(slot).fileData; }
    // The Sample Player in slot 0 with a sample of `frames` frames loaded.
    void LoadSample(int frames)
    {
        // Clears the WAV folder setting; the sample field test shows stored paths being resolved
        // against that folder when it is set.
        engine->GetSettings().SetWavFolder("");
        SlotFileData& f = engine->Descriptor(0).fileData;
        f.path = WriteWav(files.Path() / ("s" + std::to_string(frames) + ".wav"), frames);
        // Flagging the load as pending and then setting the load-sample parameter is what makes
        // the engine load the file; the assertion checks that this produced a sample.
        f.loadPending = true;
        tv::test::SetPlain(engine, ExtraParamIndex(0, R::kLoadSample), 0.0);
        ASSERT_NE(File().loadedSample, nullptr);
    }
    // Values here are fractions of the sample, as the loop editor cases show: with 1000 frames, a
    // step of 10 frames is 0.01.
    double Value(int block) { return engine->GetParam(block)->Value(); }

    tv::test::TempFolder files;
};

TEST_F(FilePanelsTest, PanelsHoldTheirControlsAtPositionsZeroAndEight)
{
    struct Row {
        int type;
        int controls; // background included, frames included
        int displays;
        int audioFrames, syncFrames;
    };
    // Per type: the panel's own controls, its display controls, and how many of its frames are
    // audio and sync frames.
    const Row rows[] = {
        {kTypeOscWavetable, 18, 1, 1, 1},
        {kTypeOscROMpler, 25, 5, 2, 0},
    };
    for (const Row& row : rows) {
        // Each type is checked at position 0, where the panel's origin is (256, 24), and at
        // position 8, where it is (0, 350).
        for (int position : {0, 8}) {
            SCOPED_TRACE("type " + std::to_string(row.type) + " at position " + std::to_string(position));
            engine->SetModuleType(0, row.type, false, true);
            if (position == 8)
                engine->MoveSlot(0, 8);
            Step();
            Step();
            // Slot 0's panel must be the one placed at the checked position before any geometry is
            // compared.
            ASSERT_EQ(engine->PanelOrder(position), 0);
            const int x = position == 0 ? 256 : 0, y = position == 0 ? 24 : 350;
            EXPECT_EQ(Gui().NControls() - kFixed - 1, row.controls);
            const SlotPanel& p = editor->Panel(0);
            ASSERT_EQ(p.Count(), row.displays);
            int audio = 0, sync = 0;
            for (int i = 0; i < p.FrameCount(); ++i) {
                audio += p.FrameKind(i) == kSignalAudio;
                sync += p.FrameKind(i) == kSignalSync;
                // Frames are inset by one pixel within a 128 x 300 panel; at position 8, for
                // example, this is (1, 351, 127, 649).
                EXPECT_EQ(p.Frame(i)->GetRECT(), IRECT(x + 1, y + 1, x + 127, y + 299));
            }
            EXPECT_EQ(audio, row.audioFrames);
            EXPECT_EQ(sync, row.syncFrames);
            if (row.type == kTypeOscWavetable) {
                auto* field = dynamic_cast<IWMLoadWavetableControl*>(p.DisplayControl(0));
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->GetRECT(), IRECT(x + 14, y + 24, x + 78, y + 40));
                EXPECT_EQ(field->ParamIdx(), W::kLoad);
                auto* mode = Controls<IWMPopUpMenuControl>().at(0);
                EXPECT_EQ(mode->GetRECT(), IRECT(x + 3, y + 212, x + 61, y + 224));
                EXPECT_EQ(mode->ParamIdx(), W::kMode);
            } else {
                EXPECT_NE(dynamic_cast<ITextControl*>(p.DisplayControl(R::kStereoLabel)), nullptr);
                EXPECT_TRUE(p.DisplayControl(R::kStereoLabel)->IsHidden());
                auto* key = dynamic_cast<IWMKeyControl*>(p.DisplayControl(R::kRootKeySelector));
                ASSERT_NE(key, nullptr);
                EXPECT_EQ(key->GetRECT(), IRECT(x + 9, y + 139, x + 43, y + 157));
                EXPECT_TRUE(p.DisplayControl(R::kTransposeKnob)->IsHidden());
                auto* meter = dynamic_cast<IWMPlayMeter*>(p.DisplayControl(R::kPlayMeter));
                ASSERT_NE(meter, nullptr);
                EXPECT_EQ(meter->GetRECT(), IRECT(x + 8, y + 172, x + 120, y + 173));
                auto* loop = dynamic_cast<IWMLoopEditControl*>(p.DisplayControl(R::kLoopEditor));
                ASSERT_NE(loop, nullptr);
                EXPECT_EQ(loop->GetRECT(), IRECT(x + 7, y + 117, x + 123, y + 233));
                EXPECT_TRUE(loop->IsHidden());
                auto* field = Only<IWMLoadWAVControl>();
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->GetRECT(), IRECT(x + 14, y + 24, x + 114, y + 40));
                EXPECT_EQ(field->ParamIdx(), ExtraParamIndex(0, R::kLoadSample));
                EXPECT_EQ(Controls<IWMKnobLoopControl>().size(), 4u);
            }
            // Slot 0 is moved back so that the next type's position 0 run starts from the usual
            // layout.
            if (position == 8)
                engine->MoveSlot(8, 0);
        }
    }
}

TEST_F(FilePanelsTest, WaveTableFileChecksExplainsAndImports)
{
    SetSlot(0, kTypeOscWavetable);
    auto* field = Only<IWMLoadWavetableControl>();
    ASSERT_NE(field, nullptr);
    // A 410-byte file with a fixed prefix that is accepted, and the same file one byte longer that
    // is rejected.
    std::vector<std::uint8_t> syx(410, 0);
    syx[0] = 0xF0;
    syx[1] = 0x3E;
    syx[2] = 0x13;
    syx[4] = 0x12;
    WriteBytes(files.Path() / "one.syx", syx);
    syx.push_back(0);
    WriteBytes(files.Path() / "odd.syx", syx);
    WriteBytes(files.Path() / "empty.syx", {});
    WriteBytes(files.Path() / "broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    const std::string invalid = "Invalid file format! Cannot load\n\"";
    const std::string notCorrect = "This file does not have the correct Tarnvale wave table format.\nHowever, it is "
                                   "treated as a wave table with ";
    struct Case {
        std::string file;
        std::string text;
        // Rejected files keep the previous count and path; broken.wav, for example, leaves the 64
        // * 2048 words from 140000.wav.
        int words; // the slot's word count after the answer (tables x 2048)
        bool accepted;
    };
    // 5000 frames are 2.44 tables of 2048, reported as 2 tables; 140000 frames are 68.4 tables,
    // reported as 64.
    const Case cases[] = {
        {WriteWav(files.Path() / "2048.wav", 2048), "This is a single cycle waveform file\nwith 2048 samples.", 2048,
         true},
        {WriteWav(files.Path() / "4096.wav", 4096),
         "This is assumed to be a wave table file\nwith 2 tables of 2048 samples.", 2 * 2048, true},
        {WriteWav(files.Path() / "5000.wav", 5000), notCorrect + "2 tables of 2048 samples.", 2 * 2048, true},
        {WriteWav(files.Path() / "140000.wav", 140000), notCorrect + "64 tables of 2048 samples.", 64 * 2048, true},
        {(files.Path() / "broken.wav").string(), invalid + "broken.wav\".", 64 * 2048, false},
        {(files.Path() / "one.syx").string(), "This is assumed to be a Blofield\nwave table file with 64 wave tables.",
         2048, true},
        {(files.Path() / "odd.syx").string(), invalid + "odd.syx\".", 2048, false},
        {(files.Path() / "empty.syx").string(), invalid + "empty.syx\".", 2048, false},
    };
    // Each accepted answer flips the field's value between 0 and 1, while a rejected one leaves
    // it, so the expected value is tracked alongside the cases.
    double trigger = field->GetValue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string before = File().path;
        script->fileAnswers.push_back(c.file);
        // At position 0 the file field spans x 270 to 334 and y 48 to 64, so this click hits it
        // and requests a dialog, which is recorded with its extensions; Answer then delivers the
        // queued answer.
        Click(280, 55);
        ASSERT_FALSE(script->files.empty());
        EXPECT_EQ(script->files.back().extensions, "wav syx");
        Answer();
        EXPECT_EQ(InfoText(), c.text);
        // The info box opens at the same place for every answer, whether it is accepted or
        // rejected.
        EXPECT_EQ(editor->InfoArea()->GetRECT().L, 270);
        EXPECT_EQ(editor->InfoArea()->GetRECT().T, 66);
        EXPECT_EQ(File().wordCount, c.words);
        EXPECT_EQ(File().path, c.accepted ? c.file : before);
        if (c.accepted)
            trigger = 1.0 - trigger;
        EXPECT_EQ(field->GetValue(), trigger);
    }
    // A right click describes what the slot holds: one table now.
    Click(280, 55, Right());
    EXPECT_EQ(InfoText(), "This is a single cycle wave.");
}

TEST_F(FilePanelsTest, ASmallerInfoBoxLeavesNothingOfTheLargerOneBehind)
{
    SetSlot(0, kTypeOscWavetable);
    std::vector<std::uint8_t> syx(410, 0);
    syx[0] = 0xF0;
    syx[1] = 0x3E;
    syx[2] = 0x13;
    syx[4] = 0x12;
    WriteBytes(files.Path() / "one.syx", syx);
    syx.push_back(0);
    WriteBytes(files.Path() / "odd.syx", syx);
    // Each leaves a large box, then a right click shows a small one in its place.
    const std::string cases[] = {WriteWav(files.Path() / "4801.wav", 4801), (files.Path() / "one.syx").string(),
                                 (files.Path() / "odd.syx").string()};
    // Reads the whole 1280 x 650 editor, row by row, so pixel (x, y) is at index y * 1280 + x.
    const auto backBuffer = [&] {
        std::vector<std::uint32_t> px;
        for (int y = 0; y < 650; ++y)
            for (int x = 0; x < 1280; ++x)
                px.push_back(Gui().PixelAt(x, y));
        return px;
    };
    for (const std::string& file : cases) {
        SCOPED_TRACE(file);
        // The panel with the file chosen and no box.
        script->fileAnswers.push_back(file);
        Click(280, 55);
        Answer();
        // Choosing the file shows the long description box, which is taken as the large one.
        const IRECT large = editor->InfoArea()->GetRECT();
        ASSERT_FALSE(editor->InfoArea()->IsHidden());
        Click(large.L + 4, large.T + 4); // a click on the box hides it
        ASSERT_TRUE(editor->InfoArea()->IsHidden());
        Gui().Draw();
        // The reference image has the file loaded and no box at all.
        const std::vector<std::uint32_t> plain = backBuffer();

        script->fileAnswers.push_back(file);
        Click(280, 55);
        Answer();
        Gui().Draw();
        // A right click replaces the large box with the short description of what the slot holds.
        Click(280, 55, Right());
        Gui().Draw();
        const IRECT small = editor->InfoArea()->GetRECT();
        // If the small box covered the whole large one, no pixel of the large box would lie
        // outside it to check; this asserts that some of it does.
        ASSERT_FALSE(large.Intersect(small) == large) << "the right click's box is the smaller one";
        const std::vector<std::uint32_t> shown = backBuffer();
        int differing = 0;
        for (int y = 0; y < 650; ++y)
            for (int x = 0; x < 1280; ++x)
                differing += !small.Contains(x, y) && shown[y * 1280u + x] != plain[y * 1280u + x];
        EXPECT_EQ(differing, 0);
        // Hides the small box so the next case starts with no box.
        Click(small.L + 4, small.T + 4);
    }
}

TEST_F(FilePanelsTest, AFileChosenAfterTheHostChangedTheProgramIsNotLoaded)
{
    // Both fields, each in slot 0 of program 0; the host selects program 1
    // while the dialog is open.
    const std::string table = WriteWav(files.Path() / "4096.wav", 4096);
    for (int type : {kTypeOscWavetable, kTypeOscROMpler}) {
        SCOPED_TRACE(type);
        // With the WAV folder cleared, the answer's absolute path is the one expected to be
        // stored.
        engine->GetSettings().SetWavFolder("");
        engine.Dispatch(vst::kSetProgram, 0, 0, nullptr);
        SetSlot(0, type);
        // Both programs get the same module type in slot 0, so only the program switch itself can
        // make the answer outdated.
        engine.Dispatch(vst::kSetProgram, 0, 1, nullptr);
        SetSlot(0, type);
        engine.Dispatch(vst::kSetProgram, 0, 0, nullptr);
        Step();
        script->fileAnswers.push_back(table);
        Click(280, 55);
        // The host switches program while the dialog is pending; the answer then belongs to a
        // program that is no longer current.
        engine.Dispatch(vst::kSetProgram, 0, 1, nullptr);
        const std::size_t boxes = script->boxes.size();
        Answer();
        EXPECT_TRUE(File().path.empty());
        ASSERT_EQ(script->boxes.size(), boxes + 1);
        // The dropped answer is reported in a message box with this title rather than applied to
        // the new program.
        EXPECT_EQ(script->boxes.back().title, "Program Changed");
        engine.Dispatch(vst::kSetProgram, 0, 0, nullptr);
        // Switching back shows that the answer was not stored into program 0 either.
        EXPECT_TRUE(File().path.empty());
        Step();
    }
}

TEST_F(FilePanelsTest, RightClickDescribesTheWaveDataAndNamesDropFolderAndExtension)
{
    SetSlot(0, kTypeOscWavetable);
    auto* field = Only<IWMLoadWavetableControl>();
    ASSERT_NE(field, nullptr);
    // Fewer than 2048 words, even 2047, count as no data; exactly 2048 is one cycle; 64 * 2048
    // words are 64 tables.
    const std::pair<int, std::string> words[] = {
        {0, "No wave data loaded!"},
        {2047, "No wave data loaded!"},
        {2048, "This is a single cycle wave."},
        {64 * 2048, "This is a wave table with 64 tables."},
    };
    for (const auto& [count, text] : words) {
        engine->Descriptor(0).fileData.wordCount = count;
        Click(280, 55, Right());
        EXPECT_EQ(InfoText(), text) << count;
    }
    // Right clicks only describe the data, so no file dialog was requested.
    EXPECT_TRUE(script->files.empty());

    // The shown name drops the folder at either kind of separator and drops the extension; a dot
    // in a folder name, as in dir.v2, is not taken as an extension.
    const std::pair<std::string, std::string> names[] = {
        {"/home/u/tables/Saw.wav", "Saw"},
        {"C:\\tables\\Saw.wav", "Saw"},
        {"noext", "noext"},
        {"dir.v2/noext", "noext"},
        {"", ""},
    };
    for (const auto& [path, shown] : names) {
        engine->Descriptor(0).fileData.path = path;
        // The field's name is taken from the draw state, so it must be refreshed after the path
        // changes.
        field->TakeDrawState();
        EXPECT_EQ(field->ShownName(), shown) << path;
    }
}

TEST_F(FilePanelsTest, CancelledOrOutdatedAnswersChangeNothing)
{
    SetSlot(0, kTypeOscWavetable);
    const std::string table = WriteWav(files.Path() / "4096.wav", 4096);
    // Cancelled: no box, nothing imported.
    Click(280, 55);
    Answer();
    EXPECT_TRUE(editor->InfoArea()->IsHidden());
    EXPECT_EQ(File().wordCount, 0);
    EXPECT_TRUE(File().path.empty());

    // The slot is retyped while the dialog is open: the answer is dropped.
    script->fileAnswers.push_back(table);
    Click(280, 55);
    // The slot is set to the same type again while the dialog is open, which is still enough to
    // drop the pending answer.
    engine->SetModuleType(0, kTypeOscWavetable, true, true); // master now
    Answer();
    EXPECT_TRUE(editor->InfoArea()->IsHidden());
    EXPECT_EQ(File().wordCount, 0);
    EXPECT_TRUE(File().path.empty());

    // The same for the Sample Player's field.
    Step();
    SetSlot(0, kTypeOscROMpler);
    script->fileAnswers.push_back(table);
    // At position 0 the sample field spans x 270 to 370, so x = 300 hits it.
    Click(300, 55);
    engine->SetModuleType(0, kTypeOscROMpler, true, true);
    Answer();
    EXPECT_TRUE(File().path.empty());
    EXPECT_EQ(File().loadedSample, nullptr);
}

TEST_F(FilePanelsTest, SampleFieldShowsTheNameWhiteOrRedWithItsTooltip)
{
    const fs::path folder = files.Path() / "wav";
    // The sample lies in a subfolder of the WAV folder, and the cases store it relative to that
    // folder.
    const std::string kick = WriteWav(folder / "Drums" / "Kick.wav", 500);
    engine->GetSettings().SetWavFolder(folder.string());
    SetSlot(0, kTypeOscROMpler);
    auto* field = Only<IWMLoadWAVControl>();
    ASSERT_NE(field, nullptr);
    struct Case {
        std::string stored;
        std::string shown;
        bool missing;
        std::string tooltip;
    };
    // Backslash and slash separators both resolve to the same file, whose full path is the
    // tooltip; a file that does not exist still shows its name, drawn in the missing colour, with
    // an error tooltip.
    const Case cases[] = {
        {"Drums\\Kick.wav", "Kick", false, kick},
        {"Drums/Kick.wav", "Kick", false, kick},
        {"Gone/Snare.wav", "Snare", true, "Could not load \"Gone/Snare.wav\"!"},
    };
    for (const Case& c : cases) {
        SlotFileData& f = engine->Descriptor(0).fileData;
        f.path = c.stored;
        f.loadPending = true;
        tv::test::SetPlain(engine, ExtraParamIndex(0, R::kLoadSample), 0.0);
        field->TakeDrawState();
        EXPECT_EQ(field->ShownName(), c.shown) << c.stored;
        EXPECT_EQ(field->Missing(), c.missing) << c.stored;
        EXPECT_EQ(field->ShownStyle().color, c.missing ? IWMLoadWAVControl::kMissingColor : IColor(192, 255, 255, 255));
        EXPECT_EQ(field->GetTooltip(), c.tooltip) << c.stored;
    }
}

TEST_F(FilePanelsTest, ChosenSampleLoadsAndTheFieldHidesTheLoopEditor)
{
    SetSlot(0, kTypeOscROMpler);
    const std::string stereo = files.Path() / "st.wav";
    {
        // 600 values written as two channels, giving a stereo sample of 300 frames.
        std::vector<std::int32_t> v(2 * 300, 1000);
        WriteBytes(stereo, wavtest::SimpleWav(1, 2, 44100, 16, wavtest::IntegerSamples(v, 16)));
    }
    script->fileAnswers.push_back(stereo);
    Click(300, 55);
    // The sample field offers only WAV files, unlike the wave table field's "wav syx".
    EXPECT_EQ(script->files.back().extensions, "wav");
    Answer();
    ASSERT_NE(File().loadedSample, nullptr);
    EXPECT_FALSE(File().loadPending);
    Step(); // the display refresh shows "STEREO" and, keyed, the root key
    const SlotPanel& p = editor->Panel(0);
    EXPECT_FALSE(p.DisplayControl(R::kStereoLabel)->IsHidden());
    EXPECT_FALSE(p.DisplayControl(R::kRootKeySelector)->IsHidden());
    EXPECT_TRUE(p.DisplayControl(R::kTransposeKnob)->IsHidden());
    // In the fixed pitch mode the root key selector is hidden and the transpose knob is shown in
    // its place.
    tv::test::SetPlain(engine, R::kPitchMode, 1); // fixed: the transpose knob instead
    Step();
    EXPECT_TRUE(p.DisplayControl(R::kRootKeySelector)->IsHidden());
    EXPECT_FALSE(p.DisplayControl(R::kTransposeKnob)->IsHidden());

    // The loop editor open, then the field clicked and the dialog cancelled.
    auto* loop = dynamic_cast<IWMLoopEditControl*>(editor->Panel(0).DisplayControl(R::kLoopEditor));
    // A right click on a loop knob opens the loop editor over the panel.
    Click(315, 110, Right()); // the start knob
    ASSERT_FALSE(loop->IsHidden());
    Click(300, 55);
    EXPECT_TRUE(loop->IsHidden());
    // The second dialog starts in the folder of the sample that is already loaded.
    EXPECT_EQ(script->files.back().folder, files.Path().string()); // the dialog opens at the sample
    Answer();
    // With no queued answer the dialog is cancelled, and the loaded sample is kept.
    EXPECT_NE(File().loadedSample, nullptr);
}

TEST_F(FilePanelsTest, PlayMeterDrawsRangeAndColoursInsideItsRow)
{
    SetSlot(0, kTypeOscROMpler);
    // The meter lies at y + 172 within the panel, so at position 8 its one-pixel row is 350 + 172
    // = 522.
    engine->MoveSlot(0, 8); // panel at (0, 350): the meter's row is 522
    Step();
    LoadSample(1000);
    auto* meter = Only<IWMPlayMeter>();
    ASSERT_NE(meter, nullptr);
    // The meter is shown explicitly so that it draws before the loop editor would normally reveal
    // it.
    meter->Hide(false);
    const int row = 522;
    auto set = [&](double start, double end) {
        tv::test::SetPlain(engine, R::kStart, start);
        tv::test::SetPlain(engine, R::kEnd, end);
        tv::test::SetPlain(engine, R::kLoopStart, 0.0);
        tv::test::SetPlain(engine, R::kLoopEnd, 0.0);
        meter->MarkDirty();
        Gui().Draw();
    };
    // A channel of `color` at its alpha over the pixel below.
    auto over = [](const IColor& c, std::uint32_t below, int shift, int channel) {
        const double a = c.A / 255.0;
        // Standard alpha blending of one channel; for example, alpha 128 with channel 255 over 0
        // gives lround(255 * 0.502) = 128.
        return static_cast<int>(std::lround(channel * a + ((below >> shift) & 0xFF) * (1.0 - a)));
    };
    struct Case {
        double start, end;
        IColor color;
    };
    const Case cases[] = {{0.25, 0.75, IWMPlayMeter::kRangeColor}, {0.75, 0.25, IWMPlayMeter::kReversedRangeColor}};
    for (const Case& c : cases) {
        set(c.start, c.end);
        // The meter spans x 8 to 120, so a fraction maps to 112 * f + 8: 0.25 gives 36 and 0.75
        // gives 92.
        EXPECT_DOUBLE_EQ(meter->StartX(), 112 * c.start + 8);
        EXPECT_DOUBLE_EQ(meter->EndX(), 112 * c.end + 8);
        const std::uint32_t background = Gui().PixelAt(30, row);
        // Points at the range's two ends and in its middle must show the range colour blended over
        // the background, taken from x = 30, outside the range.
        for (int x : {36, 60, 92}) {
            const std::uint32_t p = Gui().PixelAt(x, row);
            EXPECT_NEAR((p >> 16) & 0xFF, over(c.color, background, 16, c.color.R), 2) << x;
            EXPECT_NEAR((p >> 8) & 0xFF, over(c.color, background, 8, c.color.G), 2) << x;
            EXPECT_NEAR(p & 0xFF, over(c.color, background, 0, c.color.B), 2) << x;
        }
        // Pixels just outside the range, at 35 and 93, keep the background colour.
        EXPECT_EQ(Gui().PixelAt(35, row), background);
        EXPECT_EQ(Gui().PixelAt(93, row), background);
    }

    // A one-frame sample with every point at the end: nothing outside the meter.
    LoadSample(1);
    // Records the rows above and below the meter, and x = 120, the first column to the right of
    // it, before everything is moved to the end.
    std::vector<std::uint32_t> around;
    for (int x = 0; x < 128; ++x)
        for (int y : {row - 1, row + 1})
            around.push_back(Gui().PixelAt(x, y));
    around.push_back(Gui().PixelAt(120, row));
    meter->SetValueFromPlug(1.0);
    set(1.0, 1.0);
    Step();
    meter->Hide(false);
    Gui().Draw();
    std::size_t i = 0;
    // With every point at 1.0 in a one-frame sample, drawing must not reach beyond the meter's row
    // or its right edge.
    for (int x = 0; x < 128; ++x)
        for (int y : {row - 1, row + 1})
            EXPECT_EQ(Gui().PixelAt(x, y), around[i++]) << x << ", " << y;
    EXPECT_EQ(Gui().PixelAt(120, row), around[i]);
}

TEST_F(FilePanelsTest, LoopEditorOpensOnThePointAndNudgesIt)
{
    SetSlot(0, kTypeOscROMpler);
    LoadSample(1001); // n = 1000 at the host rate
    auto* loop = dynamic_cast<IWMLoopEditControl*>(editor->Panel(0).DisplayControl(R::kLoopEditor));
    ASSERT_NE(loop, nullptr);

    // Start view at (263, 141); the loop view 64 pixels higher.
    Click(315, 110, Right()); // start knob at (308, 104)
    EXPECT_FALSE(loop->IsHidden());
    EXPECT_EQ(loop->View(), IWMLoopEditControl::kStartView);
    // The editor sits at the panel's offset (7, 117): 256 + 7 = 263 and 24 + 117 = 141.
    EXPECT_EQ(loop->GetRECT(), IRECT(263, 141, 379, 257));
    EXPECT_EQ(loop->CloseBox(), IRECT(366, 143, 376, 153));
    EXPECT_EQ(loop->Button(1, 3), IRECT(366, 244, 376, 254));
    // While the start view is open it covers the loop end knob, so this right click reaches the
    // editor and the view stays unchanged.
    Click(353, 218, Right()); // the start view covers the loop end knob at (346, 212)
    EXPECT_EQ(loop->View(), IWMLoopEditControl::kStartView);
    Click(370, 146); // close box
    EXPECT_TRUE(loop->IsHidden());
    // After closing, the same right click reaches the knob and opens the loop view 64 pixels
    // higher, at y = 141 - 64 = 77.
    Click(353, 218, Right());
    EXPECT_EQ(loop->View(), IWMLoopEditControl::kLoopView);
    EXPECT_EQ(loop->GetRECT(), IRECT(263, 77, 379, 193));
    Click(370, 80); // its close box
    EXPECT_TRUE(loop->IsHidden());

    struct Case {
        const char* what;
        int view;
        double loopStart, loopEnd; // before
        int window, button;        // button 0..3: -10, -1, +1, +10
        int block;                 // the point that moves
        double expected;
    };
    // The cases run in order and the start carries over between them: +10 frames of 1000 gives
    // 0.01, and another +10 from the left window gives 0.02.
    const Case cases[] = {
        {"start +10 (right window)", 0, 0.0, 1.0, 1, 3, R::kStart, 0.01},
        {"start +10 (left window)", 0, 0.0, 1.0, 0, 3, R::kStart, 0.02},
        {"start -10 clamps at 0", 0, 0.0, 1.0, 0, 0, R::kStart, 0.01},
        {"end +1 clamps at 1", 1, 0.0, 1.0, 1, 2, R::kEnd, 1.0},
        {"loop: left +1 moves the end", 2, 0.2, 0.8, 0, 2, R::kLoopEnd, 0.801},
        {"loop: right +1 moves the start", 2, 0.2, 0.8, 1, 2, R::kLoopStart, 0.201},
        {"reversed loop: left +1 moves the start back", 2, 0.8, 0.2, 0, 2, R::kLoopStart, 0.799},
        {"reversed loop: right +10 moves the end back", 2, 0.8, 0.2, 1, 3, R::kLoopEnd, 0.19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tv::test::SetPlain(engine, R::kLoopStart, c.loopStart);
        tv::test::SetPlain(engine, R::kLoopEnd, c.loopEnd);
        loop->SetView(c.view);
        {
            // Layout is always called with the engine's mutex held here, so it reads the points'
            // new values consistently.
            IMutexLock lock(engine->Mutex());
            loop->Layout();
        }
        const IRECT b = loop->Button(c.window, c.button);
        Click(b.L + 2, b.T + 2);
        // In the loop view the left window moves the loop end and the right window the start, with
        // directions reversed when start is past end: 0.2 - 10 / 1000 = 0.19.
        EXPECT_NEAR(Value(c.block), c.expected, 1e-12);
    }
    // The start view's texts: file frames of the points.
    loop->SetView(IWMLoopEditControl::kStartView);
    {
        IMutexLock lock(engine->Mutex());
        loop->Layout();
        loop->TakeDrawState();
    }
    EXPECT_EQ(loop->LeftName(), "START");
    // The start is at 0.01 of 1000 frames, which is frame 10; the end at 1.0 is frame 1000.
    EXPECT_EQ(loop->LeftValue(), "10");
    EXPECT_EQ(loop->RightValue(), "1000");
    EXPECT_EQ(loop->WindowStart(1), 10);
    // The left window starts 56 frames before the right one, at -46.
    EXPECT_EQ(loop->WindowStart(0), 10 - 56);
    // The wheel up over the right half moves the start back by 10.
    Gui().OnMouseWheel(370, 200, IMouseMod{}, 1);
    // The wheel steps by 10 frames like the outer buttons: 0.01 - 0.01 = 0.
    EXPECT_NEAR(Value(R::kStart), 0.0, 1e-12);

    // A one-frame sample: the buttons change nothing.
    LoadSample(1);
    {
        IMutexLock lock(engine->Mutex());
        loop->Layout();
    }
    const double before = Value(R::kStart);
    // With one frame there are no steps to take, so +10 must leave the start unchanged and not
    // turn it into NaN.
    const IRECT plus = loop->Button(1, 3);
    Click(plus.L + 2, plus.T + 2);
    EXPECT_EQ(Value(R::kStart), before);
    EXPECT_FALSE(std::isnan(Value(R::kStart)));
}

TEST_F(FilePanelsTest, LoopEditorWithoutSampleIsInertAndOnceClosedLetsClicksThrough)
{
    SetSlot(0, kTypeOscROMpler);
    auto* loop = dynamic_cast<IWMLoopEditControl*>(editor->Panel(0).DisplayControl(R::kLoopEditor));
    Click(315, 110, Right());
    ASSERT_FALSE(loop->IsHidden());
    // With no sample only the editor's background is drawn.
    Gui().Draw(); // background alone, no crash
    const double start = Value(R::kStart);
    const IRECT plus = loop->Button(1, 3);
    Click(plus.L + 2, plus.T + 2);
    EXPECT_EQ(Value(R::kStart), start);
    Click(loop->CloseBox().L + 2, loop->CloseBox().T + 2);
    ASSERT_TRUE(loop->IsHidden());
    // The loop menu at (266, 209) lies under the editor's place: it opens.
    Click(280, 215);
    ASSERT_EQ(script->menus.size(), 1u);
}

} // namespace
