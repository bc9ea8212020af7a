// The VST 2.4 binary interface checked against a plug-in built elsewhere
// (amsynth's VST build, from its Debian package), driven through the test host.
#include "framework/vst/VstAbi.h"
#include "tests/host/Analysis.h"
#include "tools/host/TestHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using tv::test::TestHost;

constexpr const char* kPluginPath = "/usr/lib/vst/amsynth_vst.so";
constexpr double kRate = 48000.0;

// Compares the offsets of the VST record fields with fixed numbers for this build's pointer size,
// so a layout mismatch fails here without any plug-in being loaded.
TEST(VstAbi, RecordLayout)
{
    EXPECT_EQ(vst::kEffectMagic, 0x56737450); // 'VstP'
    // Picks the column to compare against: a 32-bit build uses expected32.
    constexpr bool k64 = sizeof(void*) == 8;
    struct Field {
        const char* name;
        std::size_t offset, expected64, expected32;
    };
    // Each row holds a field's offset on 64-bit and on 32-bit builds. Where both columns hold the
    // same number, as for MidiEvent::deltaFrames at 8, the offset must not depend on pointer size.
    const Field fields[] = {
        {"Effect::dispatcher", offsetof(vst::Effect, dispatcher), 8, 4},
        {"Effect::setParameter", offsetof(vst::Effect, setParameter), 24, 12},
        {"Effect::getParameter", offsetof(vst::Effect, getParameter), 32, 16},
        {"Effect::numParams", offsetof(vst::Effect, numParams), 44, 24},
        {"Effect::numOutputs", offsetof(vst::Effect, numOutputs), 52, 32},
        {"Effect::initialDelay", offsetof(vst::Effect, initialDelay), 80, 48},
        {"Effect::ioRatio", offsetof(vst::Effect, ioRatio), 92, 60},
        {"Effect::user", offsetof(vst::Effect, user), 104, 68},
        {"Effect::version", offsetof(vst::Effect, version), 116, 76},
        {"Effect::future", offsetof(vst::Effect, future), 136, 88},
        {"Events::events", offsetof(vst::Events, events), 16, 8},
        {"MidiEvent::deltaFrames", offsetof(vst::MidiEvent, deltaFrames), 8, 8},
        {"MidiEvent::midiData", offsetof(vst::MidiEvent, midiData), 24, 24},
        {"MidiEvent::noteOffVelocity", offsetof(vst::MidiEvent, noteOffVelocity), 29, 29},
        {"SysExEvent::dumpBytes", offsetof(vst::SysExEvent, dumpBytes), 16, 16},
        {"SysExEvent::sysexDump", offsetof(vst::SysExEvent, sysexDump), 32, 24},
        {"TimeInfo::flags", offsetof(vst::TimeInfo, flags), 84, 84},
        {"PinProperties::flags", offsetof(vst::PinProperties, flags), 64, 64},
        {"PinProperties::shortLabel", offsetof(vst::PinProperties, shortLabel), 72, 72},
    };
    // The field name goes into the failure message, so a mismatch names its field instead of
    // showing just two numbers.
    for (const Field& f : fields)
        EXPECT_EQ(f.offset, k64 ? f.expected64 : f.expected32) << f.name;
}

// The test host's side of the callback, against a minimal plug-in.
TEST(VstAbi, HostCallbackReachesTheTestHost)
{
    TestHost host;
    host.SetVendorString("Callback Check");
    // Stops here with the host's error text if loading fails, because every later call needs a
    // loaded effect.
    ASSERT_TRUE(host.Load(TV_FAKE_PLUGIN)) << host.Error();
    host.Open();
    host.SetSampleRate(44100.0);
    host.SetBlockSize(64);
    // The streamed message expects the product string to have been asked for during creation, so
    // the vendor string has to be set before Load.
    EXPECT_EQ(host.Product(), "Callback Check") << "vendor asked for while the effect was being created";
    EXPECT_EQ(host.ParamName(0), std::string(40, 'n'));
    // The expected extent of 41 is one more than the 40-character name just read.
    EXPECT_EQ(host.LastStringExtent(), 41u);

    // Events: more than the record's two inline slots, echoed back and copied.
    std::vector<tv::test::MidiMessage> midi;
    // Five note-ons at deltas 0, 3, 6, 9, 12 with pitches 60 to 64, then a controller at 20 and a
    // system exclusive message at 21, making seven events in all.
    for (int i = 0; i < 5; ++i)
        midi.push_back({i * 3, {0x90, static_cast<std::uint8_t>(60 + i), 100}});
    midi.push_back({20, {0xB0, 7, 127}});
    midi.push_back({21, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}});
    EXPECT_EQ(host.SendMidi(midi), 1);
    const auto sent = host.SentEvents();
    // Every event sent must come back, in the order it was sent.
    ASSERT_EQ(sent.size(), midi.size());
    // The first six are short messages, so each comparison covers only that message's bytes, from
    // the start of the echoed bytes.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sent[i].type, vst::kEventMidi);
        EXPECT_EQ(sent[i].delta, midi[i].delta);
        EXPECT_TRUE(std::equal(midi[i].bytes.begin(), midi[i].bytes.end(), sent[i].bytes.begin()));
    }
    // The seventh, which starts with 0xF0, must come back as a system exclusive event with all of
    // its bytes equal.
    EXPECT_EQ(sent[6].type, vst::kEventSysEx);
    EXPECT_EQ(sent[6].bytes, midi[6].bytes);

    const auto automations = host.Automations();
    // Exactly one automation is expected, bracketed by one begin and one end edit on the same
    // index, 7.
    ASSERT_EQ(automations.size(), 1u);
    EXPECT_EQ(automations[0].index, 7);
    EXPECT_FLOAT_EQ(automations[0].value, 1.0f);
    EXPECT_EQ(host.BeginEdits(), std::vector<int>{7});
    EXPECT_EQ(host.EndEdits(), std::vector<int>{7});
    EXPECT_EQ(host.UpdateDisplayCount(), 1);

    // Input streams across calls; time information on request or none.
    host.SetInput(0, {1.0f, 2.0f, 3.0f});
    host.TimeInfo().tempo = 93.0;
    host.Process(2);
    // Inputs 1 and 2 come out as 2 and 4 in the first two frames.
    EXPECT_EQ(host.Output(0), (std::vector<float>{2.0f, 4.0f}));
    EXPECT_EQ(host.Output(1)[0], 93.0f);
    EXPECT_EQ(host.LastTimeRequestFlags(), vst::kTempoValid);
    host.SetNoTimeInfo(true);
    host.Process(2);
    // Only the 3 is left of the input, so the next call gives 6 and then 0. The input carries over
    // between calls and reads as silence once it runs out.
    EXPECT_EQ(host.Output(0), (std::vector<float>{6.0f, 0.0f}));
    // With time info turned off, the second output's first sample is expected to be -1 instead of
    // the tempo.
    EXPECT_EQ(host.Output(1)[0], -1.0f);
    host.SetInput(0, {0.5f});
    host.ProcessDouble(1);
    EXPECT_EQ(host.OutputDouble(0), std::vector<double>{1.5});
}

// Whether the library exists and is built for this process's word size.
bool PluginUsable(std::string& why)
{
    // The file is opened only to read its identification bytes; a failed open is reported as not
    // installed.
    std::FILE* f = std::fopen(kPluginPath, "rb");
    if (!f) {
        why = std::string(kPluginPath) + " is not installed";
        return false;
    }
    unsigned char ident[5] = {};
    // A file shorter than five bytes counts as unusable.
    const bool read = std::fread(ident, 1, sizeof ident, f) == sizeof ident;
    std::fclose(f);
    // Byte 4 of the ELF identification holds the class: 1 for 32-bit, 2 for 64-bit.
    const unsigned char wanted = sizeof(void*) == 8 ? 2 : 1; // ELF class
    if (!read || ident[4] != wanted) {
        why = std::string(kPluginPath) + " is not built for this word size";
        return false;
    }
    return true;
}

class ThirdPartyPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once before any test of the fixture. SetUp reads mUsable, so every test skips with
        // the same reason.
        mUsable = PluginUsable(mSkipReason);
        if (!mUsable)
            return;
        // The plug-in keeps its presets under $HOME: give it a private one.
        char pattern[] = "/tmp/tv-vst-abi-XXXXXX";
        // mkdtemp fills in the X's of pattern in place; if it fails, HOME is left unchanged.
        if (const char* dir = mkdtemp(pattern)) {
            mHome = dir;
            std::filesystem::create_directories(mHome / ".local/share");
            setenv("HOME", dir, 1);
            // With these unset, data and config paths follow the default under the new HOME.
            unsetenv("XDG_DATA_HOME");
            unsetenv("XDG_CONFIG_HOME");
        }
        // Keep the library mapped to the end so leak reports can name it.
        dlopen(kPluginPath, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }

    static void TearDownTestSuite()
    {
        // Using the error_code overload keeps remove_all from throwing, so a failed cleanup is
        // ignored.
        std::error_code ec;
        if (!mHome.empty())
            std::filesystem::remove_all(mHome, ec);
    }

    void SetUp() override
    {
        // A skip in SetUp also skips the test body.
        if (!mUsable)
            GTEST_SKIP() << mSkipReason;
        ASSERT_TRUE(host.Load(kPluginPath)) << host.Error();
        host.Open();
        host.SetSampleRate(kRate);
        host.SetBlockSize(256);
    }

    // Reads every parameter by index, so whole parameter sets can be compared across program and
    // chunk changes.
    std::vector<float> Parameters()
    {
        std::vector<float> values;
        for (int i = 0; i < host.NumParams(); ++i)
            values.push_back(host.GetParameter(i));
        return values;
    }

    TestHost host;

    // Shared by all tests of the fixture and set once in SetUpTestSuite.
    static inline bool mUsable = false;
    static inline std::string mSkipReason;
    static inline std::filesystem::path mHome;
};

TEST_F(ThirdPartyPlugin, EffectRecordLooksRight)
{
    const vst::Effect* e = host.GetEffect();
    EXPECT_EQ(e->magic, vst::kEffectMagic);
    EXPECT_EQ(e->uniqueId, vst::FourCC('a', 'm', 's', 'y'));
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_GT(e->numParams, 10);
    EXPECT_LT(e->numParams, 1000);
    EXPECT_GE(e->numPrograms, 1);
    EXPECT_TRUE(e->flags & vst::kFlagIsSynth);
    EXPECT_TRUE(e->flags & vst::kFlagCanReplacing);
    EXPECT_TRUE(e->flags & vst::kFlagProgramChunks);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_NE(e->setParameter, nullptr);
    EXPECT_NE(e->getParameter, nullptr);
    EXPECT_NE(e->object, nullptr);

    // 2400 stands for version 2.4.
    EXPECT_EQ(host.Dispatch(vst::kGetVstVersion), 2400);
    EXPECT_EQ(host.Dispatch(vst::kGetPlugCategory), vst::kCategorySynth);
    EXPECT_EQ(host.CanDo("receiveVstMidiEvent"), 1);
}

TEST_F(ThirdPartyPlugin, AnswersNameAndParameterQueries)
{
    EXPECT_EQ(host.EffectName(), "amsynth");
    // The extent is checked after each string query, against that query's length limit.
    EXPECT_LE(host.LastStringExtent(), static_cast<std::size_t>(vst::kMaxEffectNameLength));
    EXPECT_FALSE(host.Vendor().empty());
    EXPECT_LE(host.LastStringExtent(), static_cast<std::size_t>(vst::kMaxVendorStringLength));

    std::set<std::string> names;
    for (int i = 0; i < host.NumParams(); ++i) {
        const std::string name = host.ParamName(i);
        EXPECT_FALSE(name.empty()) << "parameter " << i;
        EXPECT_LE(host.LastStringExtent(), static_cast<std::size_t>(vst::kMaxParamStringLength)) << name;
        names.insert(name);
        EXPECT_FALSE(host.ParamDisplay(i).empty()) << name;
        const float value = host.GetParameter(i);
        EXPECT_GE(value, 0.0f) << name;
        EXPECT_LE(value, 1.0f) << name;
    }
    // A set the same size as the parameter count means no two parameters share a name.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(host.NumParams()));

    // A parameter set through the record reads back and shows a new text.
    host.SetParameter(0, 0.0f);
    const std::string low = host.ParamDisplay(0);
    host.SetParameter(0, 0.75f);
    // The tolerance allows for the plug-in storing the value with some loss.
    EXPECT_NEAR(host.GetParameter(0), 0.75f, 1e-3);
    EXPECT_NE(host.ParamDisplay(0), low);
}

TEST_F(ThirdPartyPlugin, ProgramChunkRestoresParameters)
{
    // Program 5's parameters become the reference. The ASSERT_NE below makes sure program 0
    // differs, so that a restore can be seen.
    host.SetProgram(5);
    const std::vector<float> fifth = Parameters();
    const std::vector<std::uint8_t> chunk = host.GetChunk(true);
    ASSERT_FALSE(chunk.empty());
    host.SetProgram(0);
    ASSERT_NE(Parameters(), fifth);

    // This plug-in reads the chunk as a C string, which its own chunks do not
    // end with (the sanitizer build sees it read past the data otherwise).
    std::vector<std::uint8_t> terminated = chunk;
    terminated.push_back(0);
    host.SetChunk(terminated, true);
    const std::vector<float> restored = Parameters();
    ASSERT_EQ(restored.size(), fifth.size());
    // Each parameter must come back within 1e-5, and a mismatch names the parameter.
    for (std::size_t i = 0; i < fifth.size(); ++i)
        EXPECT_NEAR(restored[i], fifth[i], 1e-5) << host.ParamName(static_cast<int>(i));
}

// A note sounds from its sample offset at its equal-tempered pitch, and stops
// after its note-off.
TEST_F(ThirdPartyPlugin, RendersNotesAtEqualTemperedPitch)
{
    host.Resume();
    for (int note : {57, 69, 76}) {
        SCOPED_TRACE(note);
        constexpr int kDelta = 100;
        // Note-on at frame 100, velocity 100.
        host.SendMidi({{kDelta, {0x90, static_cast<std::uint8_t>(note), 100}}});
        // One second at kRate is 48000 frames.
        const auto on = host.Render(static_cast<int>(kRate));
        const std::span<const float> left(on[0]);
        // The first 100 frames must be silent, and the 64 frames that follow must not be.
        EXPECT_EQ(tv::test::Peak(left.first(kDelta)), 0.0) << "sound before the note's offset";
        EXPECT_GT(tv::test::Peak(left.subspan(kDelta, 64)), 0.0) << "no sound right after the note's offset";
        EXPECT_GT(tv::test::Rms(std::span<const float>(on[1])), 0.01);

        // The slice starts half a second in, at frame 24000, and ends at 40384, inside the
        // one-second render, after the attack.
        const auto steady = left.subspan(static_cast<std::size_t>(kRate / 2), 16384);
        const double f0 = tv::test::EstimateFundamental(steady, kRate);
        // The pitch must fall within 5 cents, a twentieth of a semitone.
        EXPECT_NEAR(tv::test::Cents(f0, tv::test::NoteFrequency(note)), 0.0, 5.0) << f0 << " Hz";

        // The note-off goes at frame 0 of the next render.
        host.SendMidi({{0, {0x80, static_cast<std::uint8_t>(note), 0}}});
        const auto off = host.Render(static_cast<int>(kRate / 2));
        // By the last 4096 frames of the half second after the note-off, the peak must have fallen
        // below 1e-4.
        EXPECT_LT(tv::test::Peak(std::span<const float>(off[0]).last(4096)), 1e-4);
    }
}

} // namespace
